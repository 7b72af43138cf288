/*
 * The small text formats of the web page's endpoints: form bodies in
 * (application/x-www-form-urlencoded, bounded by the request limits) and
 * JSON out.
 */
#ifndef HOST_SERVE_WEB_TEXT_H
#define HOST_SERVE_WEB_TEXT_H

#include <map>
#include <string>
#include <vector>

namespace serve {

// False for a body that is not a well-formed form (a bad escape, a repeated field).
bool parseForm(const std::string& body, std::map<std::string, std::string>& fields);

// A JSON string literal with its quotes.
std::string jsonString(const std::string& text);
// A JSON array of the given JSON values.
std::string jsonArray(const std::vector<std::string>& values);

}   // namespace serve

#endif
