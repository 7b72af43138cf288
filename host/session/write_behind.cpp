/* Write-back started as the page is written, through a descriptor of our own. */
#include "write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include "hdrtrim/scan_file.h"

namespace host {

void WriteBehind::follow(const std::string& path) {
    stop();
    // Read-only is enough: write-back works on the file, not on the descriptor.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    pageBytes_ = 0;
}

void WriteBehind::nudge() {
    if (fd_ < 0) return;
    if (pageBytes_ == 0) {
        uint8_t header[scanfile::FileHeaderBytes];
        if (pread(fd_, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
            scanfile::getWord(header, scanfile::BfTypeOffset) != scanfile::BitmapSignature)
            return;   // not written yet
        pageBytes_ = scanfile::getDword(header, scanfile::BfSizeOffset);
        if (pageBytes_ == 0) return;   // a length of 0 would mean the whole file to the kernel
    }
    // Only starts I/O on dirty pages not yet under write-back; a failure here
    // is seen again, and reported, by the fsync that makes the page durable.
    sync_file_range(fd_, 0, static_cast<off_t>(pageBytes_), SYNC_FILE_RANGE_WRITE);
}

void WriteBehind::stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace host
