/*
 * The pages the web page has scanned, kept as the driver's scan files in
 * the server's scratch directory until they are deleted or the server ends,
 * and the documents made from them on request by host/output's writers:
 * one page as PNG or JPEG, or pages in a chosen order as one PDF.  The
 * latest preview is kept the same way.  Requests name pages by number only.
 */
#ifndef HOST_SERVE_PAGE_STORE_H
#define HOST_SERVE_PAGE_STORE_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "format.h"
#include "scanner_backend.h"

namespace serve {

constexpr size_t MaxKeptPages = 200;

struct KeptPage {
    unsigned id = 0;
    std::string path;
    unsigned width = 0, height = 0, xDpi = 0, yDpi = 0;
    unsigned dataType = 0;
};

class PageStore {
public:
    explicit PageStore(std::string directory) : directory_(std::move(directory)) {}
    ~PageStore();

    // Takes a finished scan file (an open descriptor, closed here); false with why.
    bool keep(int fd, KeptPage& page, std::string& error);
    bool keepPreview(int fd, KeptPage& page, std::string& error);
    std::vector<KeptPage> pages() const;
    bool remove(unsigned id);
    // The pages in this order as one document, as an open unlinked file; false with why.
    bool render(const std::vector<unsigned>& ids, host::output::Format format, ScannedPage& document,
                std::string& error) const;
    bool renderPreview(ScannedPage& picture, std::string& error) const;

    // Edits of the kept pages (web_page_edits.h).  A file that replaces a
    // page's own, its size read from it; false when the page is gone.
    bool replaceFile(unsigned id, const std::string& file, KeptPage& page, std::string& error);
    // The pages in this order; false unless ids name every kept page once.
    bool reorder(const std::vector<unsigned>& ids);
    // Takes a page out of the list with its file, which becomes the caller's, and puts one back.
    bool detach(unsigned id, KeptPage& page, size_t& position);
    bool reattach(const KeptPage& page, size_t position, std::string& error);

private:
    bool store(int fd, const std::string& path, KeptPage& page, std::string& error);
    bool renderPages(const std::vector<KeptPage>& pages, host::output::Format format, ScannedPage& document,
                     std::string& error) const;

    std::string directory_;
    mutable std::mutex mutex_;
    std::vector<KeptPage> pages_;
    KeptPage preview_;
    unsigned nextId_ = 1;
    mutable unsigned renders_ = 0;
};

}   // namespace serve

#endif
