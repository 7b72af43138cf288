/*
 * The pages the web page has scanned, kept as the driver's scan files in
 * the server's scratch directory until they are deleted or the server ends,
 * and the documents made from them on request by host/output's writers:
 * one page as PNG or JPEG, or pages in a chosen order as one PDF.  The
 * latest preview is kept the same way.  Requests name pages by number only,
 * a random one, so that no page can be named without being listed first.
 * What is kept is bounded by a count, by bytes, and by the free space the
 * scratch directory must keep.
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
constexpr uint64_t DefaultKeptBytes = uint64_t(2) << 30;        // all kept pages together
constexpr uint64_t MinScratchFreeBytes = uint64_t(256) << 20;   // left free in the scratch directory
constexpr uint64_t LargestPageId = (uint64_t(1) << 53) - 1;     // exact in the page's JSON numbers

struct KeptPage {
    uint64_t id = 0;
    uint64_t bytes = 0;   // of its scan file
    std::string path;
    unsigned width = 0, height = 0, xDpi = 0, yDpi = 0;
    unsigned dataType = 0;
};

class PageStore {
public:
    explicit PageStore(std::string directory, uint64_t byteLimit = DefaultKeptBytes)
        : directory_(std::move(directory)), byteLimit_(byteLimit) {}
    ~PageStore();

    // Takes a finished scan file (an open descriptor, closed here); false with why.
    bool keep(int fd, KeptPage& page, std::string& error);
    bool keepPreview(int fd, KeptPage& page, std::string& error);
    std::vector<KeptPage> pages() const;
    bool remove(uint64_t id);
    // The pages in this order as one document, as an open unlinked file; false with why.
    // textLanguages: a PDF with a text layer read in them ("eng+jpn"), "" for none.
    bool render(const std::vector<uint64_t>& ids, host::output::Format format, ScannedPage& document,
                std::string& error, const std::string& textLanguages = "") const;
    bool renderPreview(ScannedPage& picture, std::string& error) const;

    // Edits of the kept pages (web_page_edits.h).  A file that replaces a
    // page's own, its size read from it; false when the page is gone.
    bool replaceFile(uint64_t id, const std::string& file, KeptPage& page, std::string& error);
    // The pages in this order; false unless ids name every kept page once.
    bool reorder(const std::vector<uint64_t>& ids);
    // Takes a page out of the list with its file, which becomes the caller's
    // (still counted among the kept bytes), puts one back, or removes its file.
    bool detach(uint64_t id, KeptPage& page, size_t& position);
    void discard(const KeptPage& page);
    bool reattach(const KeptPage& page, size_t position, std::string& error);

private:
    bool store(int fd, const std::string& path, uint64_t replaced, KeptPage& page, std::string& error);
    bool roomFor(uint64_t bytes, uint64_t replaced, std::string& error) const;
    uint64_t newId() const;
    bool renderPages(const std::vector<KeptPage>& pages, host::output::Format format, ScannedPage& document,
                     std::string& error, const std::string& textLanguages = "") const;

    std::string directory_;
    const uint64_t byteLimit_;
    mutable std::mutex mutex_;
    std::vector<KeptPage> pages_;
    uint64_t keptBytes_ = 0;
    KeptPage preview_;
    mutable unsigned renders_ = 0;
};

}   // namespace serve

#endif
