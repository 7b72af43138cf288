/*
 * Buffered writing to a file descriptor for the writers whose libraries
 * hand out bytes in order.  The first failure is kept with its cause
 * (strerror of the write), later writes are refused, and flush() reports it.
 */
#ifndef HOST_OUTPUT_FD_OUTPUT_H
#define HOST_OUTPUT_FD_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::output {

class FdOutput {
public:
    explicit FdOutput(int fd, size_t bufferBytes = 64 * 1024);
    bool write(const void* data, size_t count);
    bool flush();
    // Refuses every later write and drops what is buffered: for a document
    // given up, whose library still writes its end when it is released.
    void discard();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    bool writeAll(const uint8_t* data, size_t count);

    int fd_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    std::string error_;
};

// Writes all of data to fd, again after EINTR and short writes; false with
// strerror(errno) in why.
bool writeAllTo(int fd, const uint8_t* data, size_t count, std::string& why);

}   // namespace host::output

#endif
