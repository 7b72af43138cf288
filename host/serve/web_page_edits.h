/*
 * What the scan page does to its kept pages besides keeping them, under
 * /kdscan/pages/: a quarter turn either way (…/ID/rotate, turn=right|left),
 * a crop (…/ID/crop, left, top, width and height in the page's pixels), a
 * new order of all pages (…/order, pages=ID,ID,…), and a delete that can be
 * undone (…/ID/remove, then …/ID/restore): the last page removed is held
 * aside, with its place, until the next removal.  Every one is a POST, so
 * the request guard checks it as it checks a scan.
 *
 * It also names the downloads as the page shows them: by the scanner's name
 * and the page's position in the list.
 */
#ifndef HOST_SERVE_WEB_PAGE_EDITS_H
#define HOST_SERVE_WEB_PAGE_EDITS_H

#include <map>
#include <mutex>
#include <string>

#include "escl_service.h"
#include "http_server.h"
#include "page_store.h"
#include "scan_file_edit.h"

namespace serve {

class WebPageEdits {
public:
    WebPageEdits(PageStore& pages, std::string scannerName) : pages_(pages), name_(std::move(scannerName)) {}
    ~WebPageEdits();
    WebPageEdits(const WebPageEdits&) = delete;
    WebPageEdits& operator=(const WebPageEdits&) = delete;

    static bool owns(const std::string& path);
    HttpResponse handle(const HttpRequest& request);

    // "Office scanner page 2.png": the page's place in the list, counted from 1.
    std::string pageFileName(uint64_t id, const std::string& extension) const;
    // "Office scanner.pdf"
    std::string documentName() const;

private:
    HttpResponse rotate(uint64_t id, const std::map<std::string, std::string>& form);
    HttpResponse crop(uint64_t id, const std::map<std::string, std::string>& form);
    HttpResponse edit(uint64_t id, const ScanFileEdit& change);
    HttpResponse reorder(const std::map<std::string, std::string>& form);
    HttpResponse remove(uint64_t id);
    HttpResponse restore(uint64_t id);

    PageStore& pages_;
    const std::string name_;
    std::mutex editing_;   // one edit at a time: two turns of one page must both count
    std::mutex holding_;
    KeptPage held_;   // the page removed last, its file kept for an undo
    size_t heldPosition_ = 0;
};

// A Content-Disposition value that names the file in plain ASCII and, for
// any other name, in UTF-8 as well.
std::string contentDisposition(const std::string& fileName);

}   // namespace serve

#endif
