/* Keeping scan files and rendering documents from them. */
#include "page_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "document_writer.h"
#include "failure.h"
#include "scan_file_reader.h"

namespace serve {

namespace {

// Keeps scan files in one directory with a list in memory, and renders documents from them.
// Incoming descriptors pass through store, which checks the room, copies the data and opens the
// copy as a scan file before the page is listed. mutex_ guards the list and keptBytes_, the total
// the size limit is checked against. A page taken out with detach still counts there, until
// discard deletes its file or reattach lists it again. Rendering copies the chosen entries under
// the lock, then reads their files without it.
bool copyAll(int from, int to, std::string& error) {
    char buffer[1 << 16];
    // The descriptor may have been read before, so the copy starts from the beginning whatever its
    // offset.
    if (lseek(from, 0, SEEK_SET) != 0) return host::fail(error, std::strerror(errno));
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) return host::fail(error, std::strerror(errno));
        // write may take fewer bytes than asked, so the rest of the buffer is offered again from
        // where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) return host::fail(error, std::strerror(errno));
            done += w;
        }
    }
}

}   // namespace

uint64_t PageStore::newId() const {
    std::random_device random;
    for (;;) {
        const uint64_t id = ((uint64_t(random()) << 32) | random()) & LargestPageId;
        // 0 is never given out as an id; it is drawn again, like one already in the list.
        bool taken = id == 0;
        for (const KeptPage& page : pages_) taken = taken || page.id == id;
        if (!taken) return id;
    }
}

// With the lock held: whether a file of `bytes` fits beside what is kept
// (less `replaced`, the file it takes the place of).
bool PageStore::roomFor(uint64_t bytes, uint64_t replaced, std::string& error) const {
    // Both sides are sums because an unsigned subtraction could wrap. With 90 kept, a limit of 100
    // and 30 replaced, 35 new bytes fit: 125 is not above 130.
    if (keptBytes_ + bytes > byteLimit_ + replaced)
        return host::fail(error, "the kept pages would pass the scanner's " + std::to_string(byteLimit_ >> 20) +
                                     " MB for them; delete some first");
    struct statvfs space = {};
    // The new file must fit in full and still leave MinScratchFreeBytes free. If the file system
    // cannot be asked, this check is skipped.
    if (statvfs(directory_.c_str(), &space) == 0 &&
        uint64_t(space.f_bavail) * space.f_frsize < bytes + MinScratchFreeBytes)
        return host::fail(error, "the scanner's disk is nearly full (" + directory_ + "); delete some pages first");
    return true;
}

PageStore::~PageStore() {
    // The list lives only in memory, so the files are deleted along with it.
    for (const KeptPage& page : pages_) unlink(page.path.c_str());
    if (!preview_.path.empty()) unlink(preview_.path.c_str());
}

// With the lock held. Takes over fd and closes it on every path. Fills in all it knows of the page
// but neither lists it nor adds its bytes; the callers do that after success.
bool PageStore::store(int fd, const std::string& path, uint64_t replaced, KeptPage& page, std::string& error) {
    struct stat incoming = {};
    if (fstat(fd, &incoming) != 0) {
        close(fd);
        return host::fail(error, std::string("the page could not be kept: ") + std::strerror(errno));
    }
    if (!roomFor(uint64_t(incoming.st_size), replaced, error)) {
        close(fd);
        return false;
    }
    page.bytes = uint64_t(incoming.st_size);
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0 && copyAll(fd, out, error);
    if (out < 0) error = std::strerror(errno);
    // close can report a write error that came late, so it counts as a failure too; an earlier
    // error text is kept.
    if (out >= 0 && close(out) != 0 && ok) ok = false, error = std::strerror(errno);
    close(fd);
    host::output::ScanFileReader reader;
    // Reading the copy back as a scan file proves it usable before it is listed, and supplies the
    // geometry below.
    if (ok && !reader.open(path, error)) ok = false;
    if (!ok) {
        unlink(path.c_str());
        error = "the page could not be kept: " + error;
        return false;
    }
    const host::output::PageInfo& info = reader.info();
    page.path = path;
    page.width = info.width;
    page.height = info.height;
    page.xDpi = info.xDpi;
    page.yDpi = info.yDpi;
    page.dataType = info.dataType;
    return true;
}

bool PageStore::keep(int fd, KeptPage& page, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pages_.size() >= MaxKeptPages) {
        // fd was handed over with the call, so it is closed even though store is not reached.
        close(fd);
        return host::fail(error,
                          "the scanner keeps at most " + std::to_string(MaxKeptPages) + " pages; delete some first");
    }
    page.id = newId();
    if (!store(fd, directory_ + "/kept-" + std::to_string(page.id) + ".scan", 0, page, error)) return false;
    pages_.push_back(page);
    keptBytes_ += page.bytes;
    return true;
}

bool PageStore::keepPreview(int fd, KeptPage& page, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The preview has one fixed path, so the old one's bytes are passed as replaced and do not
    // count against the new one.
    if (!store(fd, directory_ + "/preview.scan", preview_.bytes, page, error)) return false;
    keptBytes_ = keptBytes_ - preview_.bytes + page.bytes;
    preview_ = page;
    return true;
}

std::vector<KeptPage> PageStore::pages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pages_;
}

bool PageStore::remove(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->id != id) continue;
        unlink(it->path.c_str());
        keptBytes_ -= it->bytes;
        pages_.erase(it);
        return true;
    }
    return false;
}

// Takes over file: it is renamed into place on success and deleted on failure. The page keeps its
// id, path and position.
bool PageStore::replaceFile(uint64_t id, const std::string& file, KeptPage& page, std::string& error) {
    host::output::ScanFileReader reader;
    // Checked before the lock is taken, so a file that cannot be read never touches the kept page.
    if (!reader.open(file, error)) return unlink(file.c_str()), false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (KeptPage& kept : pages_) {
        if (kept.id != id) continue;
        // rename swaps the file in one step, so a reader that has the old one open goes on reading
        // the old content.
        if (rename(file.c_str(), kept.path.c_str()) != 0) {
            unlink(file.c_str());
            return host::fail(error, std::string("the edited page could not be kept: ") + std::strerror(errno));
        }
        struct stat edited = {};
        if (stat(kept.path.c_str(), &edited) == 0) {
            keptBytes_ = keptBytes_ - kept.bytes + uint64_t(edited.st_size);
            kept.bytes = uint64_t(edited.st_size);
        }
        kept.width = reader.info().width;
        kept.height = reader.info().height;
        kept.xDpi = reader.info().xDpi;
        kept.yDpi = reader.info().yDpi;
        page = kept;
        return true;
    }
    unlink(file.c_str());
    return host::fail(error, "there is no page " + std::to_string(id));
}

// Accepts only a permutation of the kept ids. With pages 3, 5 and 7, the list 3, 3, 5 fails at the
// second 3; equal length and no repeats together mean that no page is left out. pages_ changes
// only at the end, so a refusal leaves the order as it was.
bool PageStore::reorder(const std::vector<uint64_t>& ids) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ids.size() != pages_.size()) return false;
    std::vector<KeptPage> ordered;
    std::vector<bool> taken(pages_.size(), false);
    for (uint64_t id : ids) {
        auto it = std::find_if(pages_.begin(), pages_.end(), [id](const KeptPage& page) { return page.id == id; });
        if (it == pages_.end() || taken[static_cast<size_t>(it - pages_.begin())]) return false;
        taken[static_cast<size_t>(it - pages_.begin())] = true;
        ordered.push_back(*it);
    }
    pages_ = std::move(ordered);
    return true;
}

// Only the list entry goes; the file and its share of keptBytes_ stay, so reattach can bring the
// page back without a new check for room.
bool PageStore::detach(uint64_t id, KeptPage& page, size_t& position) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].id != id) continue;
        page = pages_[i];
        position = i;
        pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// For a page already taken out with detach; remove does the same for one still listed.
void PageStore::discard(const KeptPage& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    unlink(page.path.c_str());
    keptBytes_ -= page.bytes;
}

bool PageStore::reattach(const KeptPage& page, size_t position, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pages_.size() >= MaxKeptPages)
        return host::fail(error,
                          "the scanner keeps at most " + std::to_string(MaxKeptPages) + " pages; delete some first");
    // The list may have shrunk since detach, so the position is capped: 4 in a list of 2 puts the
    // page at the end.
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(std::min(position, pages_.size())), page);
    return true;
}

bool PageStore::render(const std::vector<uint64_t>& ids, host::output::Format format, ScannedPage& document,
                       std::string& error, const std::string& textLanguages) const {
    std::vector<KeptPage> chosen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint64_t id : ids) {
            bool found = false;
            // Pages follow the order of ids, and an id given twice puts its page in the document
            // twice.
            for (const KeptPage& page : pages_)
                if (page.id == id) chosen.push_back(page), found = true;
            if (!found) return host::fail(error, "there is no page " + std::to_string(id));
        }
    }
    if (chosen.empty()) return host::fail(error, "no pages were chosen");
    // The lock is released by now, as it must be: renderPages takes it again for its counter.
    return renderPages(chosen, format, document, error, textLanguages);
}

bool PageStore::renderPreview(ScannedPage& picture, std::string& error) const {
    KeptPage preview;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        preview = preview_;
    }
    if (preview.path.empty()) return host::fail(error, "there is no preview yet");
    return renderPages({preview}, host::output::Format::Png, picture, error);
}

// pages must not be empty, since the first one gives the document's geometry; both callers see to
// that.
bool PageStore::renderPages(const std::vector<KeptPage>& pages, host::output::Format format, ScannedPage& document,
                            std::string& error, const std::string& textLanguages) const {
    // Every page is checked before a file is made, so one page the format cannot hold refuses the
    // whole document early.
    for (const KeptPage& page : pages) {
        const std::string refusal = host::output::formatRefusal(format, static_cast<uint16_t>(page.dataType));
        if (!refusal.empty()) return host::fail(error, refusal);
    }
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = directory_ + "/render-" + std::to_string(++renders_);
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return host::fail(error, std::string("cannot make the document: ") + std::strerror(errno));
    // The name goes at once and the data lives on through fd, so closing it is all the cleanup a
    // document needs.
    unlink(path.c_str());
    host::output::WriteOptions options;
    options.title = "Scanned pages";
    options.created = std::time(nullptr);
    options.textLanguages = textLanguages;
    auto writer = host::output::openDocumentWriter(format, fd, options, error);
    bool ok = writer != nullptr;
    for (const KeptPage& page : pages) {
        if (!ok) break;
        host::output::ScanFileReader reader;
        ok = reader.open(page.path, error) && writer->addPage(reader, error);
    }
    ok = ok && writer->finish(error);
    struct stat status = {};
    // The writer leaves the offset wherever it finished; rewinding lets the receiver read from the
    // start.
    if (!ok || fstat(fd, &status) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        if (error.empty()) error = std::strerror(errno);
        return false;
    }
    // The caller now owns fd and must close it. Width and height are those of the first page,
    // whatever the others measure.
    document = {fd, static_cast<uint64_t>(status.st_size), pages[0].width, pages[0].height, 0};
    return true;
}

}   // namespace serve
