/*
 * The JSON answers of the scan page's endpoints, shared by the page's
 * service and its page edits: a JSON body, a failure (with a driver's code,
 * the person's message in both languages from the one table), a kept page,
 * and the page numbers requests name.
 */
#ifndef HOST_SERVE_WEB_ANSWERS_H
#define HOST_SERVE_WEB_ANSWERS_H

#include <cstdint>
#include <string>

#include "http_server.h"
#include "page_store.h"

namespace serve {

HttpResponse jsonResponse(int status, const std::string& body);
HttpResponse jsonError(int status, const std::string& reason, unsigned code = 0);
// {"id":…,"width":…,"height":…,"xDpi":…,"yDpi":…,"type":"grey256"}
std::string pageJson(const KeptPage& page);
// A page's number as a request names it: decimal digits, at most 16.
bool readPageId(const std::string& text, uint64_t& id);

}   // namespace serve

#endif
