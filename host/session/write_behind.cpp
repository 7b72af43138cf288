/* Write-back started as the page is written, through a descriptor of our own. */
#include "write_behind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hdrtrim/scan_file.h"
#include "signal_free_thread.h"

namespace host {

namespace {

// The progress panel changes about a hundred times a page: the thread is
// woken every few of them (a wake is a system call on the scan's side, and
// a hundred a page cost a small page more than the early write-back saves
// it), and the disk is made to hold what it has every sixth of a page or so.
constexpr uint64_t NudgesPerWake = 4;
constexpr uint64_t NudgesPerDataSync = 16;

}   // namespace

void WriteBehind::follow(const std::string& path) {
    end();
    // Read-only is enough: write-back works on the file, not on the descriptor.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return;
    pageBytes_ = nudges_ = syncedNudges_ = 0;
    finishing_ = false;
    thread_ = signalFreeThread([this] { writeBack(); });
}

void WriteBehind::nudge() {
    if (!thread_.joinable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (++nudges_ % NudgesPerWake == 0) asked_.notify_one();
}

void WriteBehind::finish() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
    }
    asked_.notify_one();
}

void WriteBehind::end() {
    finish();
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void WriteBehind::writeBack() {
    uint64_t handled = 0;   // the nudges answered so far
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return nudges_ - handled >= NudgesPerWake || finishing_; });
        if (finishing_) return;
        handled = nudges_;
        lock.unlock();
        writeBackOnce(handled);
        lock.lock();
    }
}

// Failures here are seen again, and reported, by the fsync that makes the
// page durable; this only moves the work earlier.
void WriteBehind::writeBackOnce(uint64_t nudges) {
    if (pageBytes_ == 0) {
        uint8_t header[scanfile::FileHeaderBytes];
        if (pread(fd_, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
            scanfile::getWord(header, scanfile::BfTypeOffset) != scanfile::BitmapSignature)
            return;   // not written yet
        pageBytes_ = scanfile::getDword(header, scanfile::BfSizeOffset);
        if (pageBytes_ == 0) return;   // a length of 0 would mean the whole file to the kernel
    }
    sync_file_range(fd_, 0, static_cast<off_t>(pageBytes_), SYNC_FILE_RANGE_WRITE);
    if (nudges - syncedNudges_ < NudgesPerDataSync) return;
    syncedNudges_ = nudges;
    // fdatasync takes the whole file: not while it holds more than the page
    // (a 256-colour page's full-colour lines, which are to be cut away).
    struct stat info;
    if (fstat(fd_, &info) == 0 && static_cast<uint64_t>(info.st_size) <= pageBytes_) fdatasync(fd_);
}

}   // namespace host
