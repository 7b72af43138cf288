/* Write-back started as the page is written, through a descriptor of our own. */
#include "write_behind.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

void WriteBehind::follow(const std::string& path) {
    stop();
    // Read-only is enough: write-back works on the file, not on the descriptor.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

void WriteBehind::nudge() const {
    // Only starts I/O on dirty pages not yet under write-back; a failure here
    // is seen again, and reported, by the fsync that makes the page durable.
    if (fd_ >= 0) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void WriteBehind::stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace host
