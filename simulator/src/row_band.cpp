// Band reads of an uncompressed raster.
#include "row_band.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace simulator {

namespace {

// Large enough that a read costs little per row, small enough to keep the
// reader's memory flat.
constexpr size_t BandBytes = size_t(256) << 10;

bool readFully(int fd, uint8_t* out, size_t count, uint64_t at) {
    while (count) {
        const ssize_t n = pread(fd, out, count, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        at += uint64_t(n);
        count -= size_t(n);
    }
    return true;
}

}   // namespace

int openPictureFile(const std::string& path, uint64_t* bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return -1;
    }
    *bytes = uint64_t(info.st_size);
    return fd;
}

RowBand::RowBand(int fd, uint64_t rasterOffset, size_t stride, uint32_t rows, bool bottomUp)
    : fd_(fd),
      offset_(rasterOffset),
      stride_(stride),
      rows_(rows),
      bottomUp_(bottomUp),
      bandRows_(uint32_t(std::max<size_t>(1, BandBytes / std::max<size_t>(1, stride)))) {}

const uint8_t* RowBand::row(uint32_t y) {
    if (y >= rows_) return nullptr;
    if (held_ == 0 || y < first_ || y >= first_ + held_) {
        first_ = y;
        held_ = std::min(bandRows_, rows_ - y);
        band_.resize(size_t(held_) * stride_);
        // on disk the band's rows are contiguous: top-down from first_,
        // bottom-up from the band's last picture row
        const uint64_t diskRow = bottomUp_ ? uint64_t(rows_) - (first_ + held_) : first_;
        if (!readFully(fd_, band_.data(), band_.size(), offset_ + diskRow * stride_)) {
            held_ = 0;
            return nullptr;
        }
    }
    const uint32_t inBand = y - first_;
    return &band_[size_t(bottomUp_ ? held_ - 1 - inBand : inBand) * stride_];
}

}   // namespace simulator
