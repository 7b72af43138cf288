/* Buffered, failure-keeping writes to a file descriptor. */
#include "fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

namespace host::output {

// Small writes gather in a buffer that goes to the descriptor when the next write would not fit or
// flush is called. A non-empty error_ is the failed state: write and flush then refuse at once.
// Destruction does not flush, so the owner must call flush last.
bool writeAllTo(int fd, const uint8_t* data, size_t count, std::string& why) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return host::fail(why, std::strerror(errno));
        if (n == 0) return host::fail(why, "the file takes no more bytes");
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

FdOutput::FdOutput(int fd, size_t bufferBytes) : fd_(fd), buffer_(bufferBytes) {}

bool FdOutput::writeAll(const uint8_t* data, size_t count) {
    std::string why;
    if (!writeAllTo(fd_, data, count, why)) error_ = why;
    return error_.empty();
}

bool FdOutput::write(const void* data, size_t count) {
    if (failed()) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Flushing first keeps the bytes in order; data as large as the whole buffer then skips it and
    // is written directly.
    if (used_ + count > buffer_.size()) {
        if (!flush()) return false;
        if (count >= buffer_.size()) return writeAll(bytes, count);
    }
    std::memcpy(buffer_.data() + used_, bytes, count);
    used_ += count;
    return true;
}

void FdOutput::discard() {
    used_ = 0;
    if (error_.empty()) error_ = "the document was given up";
}

bool FdOutput::flush() {
    if (failed()) return false;
    const size_t count = used_;
    // Reset before the write, so bytes of a failed flush are not offered again.
    used_ = 0;
    return writeAll(buffer_.data(), count);
}

}   // namespace host::output
