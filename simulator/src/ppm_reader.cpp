// A reader of binary portable pixmaps (P6, colour) and greymaps (P5) as
// documents for the virtual scanner.  Samples of one or two bytes (maxval
// above 255, most significant byte first) are scaled to 8 bits.  The format
// carries no resolution, so the document's dpi comes from elsewhere.  The
// header is parsed and the raster's length checked when the file is opened;
// the rows are then read in bands as the scan reaches them.
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "open_reader.h"
#include "row_band.h"
#include "simulator/image_rows.h"

namespace simulator {

namespace {

// Reads a header a byte at a time from the start of the file.
class HeaderBytes {
public:
    explicit HeaderBytes(int fd) : fd_(fd) {}
    int peek() {
        if (at_ == held_) {
            const ssize_t n = pread(fd_, chunk_, sizeof chunk_, off_t(offset_ + held_));
            if (n <= 0) return -1;
            offset_ += held_;
            at_ = 0;
            held_ = size_t(n);
        }
        return chunk_[at_];
    }
    void next() { ++at_; }
    uint64_t position() const { return offset_ + at_; }

private:
    int fd_;
    uint8_t chunk_[512];
    size_t at_ = 0, held_ = 0;
    uint64_t offset_ = 0;
};

// One decimal header field, after whitespace and # comments.
bool headerNumber(HeaderBytes& in, uint32_t& value) {
    for (;;) {
        while (in.peek() >= 0 && std::isspace(in.peek())) in.next();
        if (in.peek() != '#') break;
        while (in.peek() >= 0 && in.peek() != '\n' && in.peek() != '\r') in.next();
    }
    if (in.peek() < 0 || !std::isdigit(in.peek())) return false;
    uint64_t v = 0;
    while (in.peek() >= 0 && std::isdigit(in.peek()) && v <= 0xFFFFFFFF) {
        v = v * 10 + uint64_t(in.peek() - '0');
        in.next();
    }
    if (v > 0xFFFFFFFF) return false;
    value = uint32_t(v);
    return true;
}

class PnmRows : public ImageRows {
public:
    ~PnmRows() override {
        if (fd_ >= 0) close(fd_);
    }

    bool open(const std::string& path) {
        uint64_t fileBytes = 0;
        fd_ = openPictureFile(path, &fileBytes);
        if (fd_ < 0) return fail("cannot open " + path);
        HeaderBytes in(fd_);
        const int p = in.peek();
        in.next();
        const int kind = in.peek();
        in.next();
        if (p != 'P' || (kind != '5' && kind != '6')) return fail(path + ": not a binary PPM or PGM file");
        channels_ = kind == '6' ? 3 : 1;
        uint32_t width = 0, height = 0;
        if (!headerNumber(in, width) || !headerNumber(in, height) || !headerNumber(in, maxval_) || in.peek() < 0 ||
            !std::isspace(in.peek()))
            return fail(path + ": damaged PPM header");
        in.next();   // the single whitespace byte before the raster
        if (width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
            return fail(path + ": unsupported PPM size");
        if (maxval_ == 0 || maxval_ > 65535) return fail(path + ": unsupported PPM maxval");
        sampleBytes_ = maxval_ > 255 ? 2 : 1;
        const size_t stride = size_t(width) * channels_ * sampleBytes_;
        if (in.position() + uint64_t(stride) * height > fileBytes) return fail(path + ": PPM file is truncated");
        width_ = width;
        height_ = height;
        for (uint32_t v = 0; v < 256; ++v) scale8_[v] = uint8_t((std::min(v, maxval_) * 255 + maxval_ / 2) / maxval_);
        band_ = std::make_unique<RowBand>(fd_, in.position(), stride, height, false);
        return true;
    }

protected:
    const uint8_t* decodeRow() override {
        const uint8_t* row = band_->row(rowsRead());
        if (!row) return fail("cannot read the PPM's rows"), nullptr;
        if (channels_ == 3 && sampleBytes_ == 1 && maxval_ == 255) return row;   // read in place
        uint8_t* rgb = rowBuffer();
        const uint8_t* first = rgb;
        for (uint32_t x = 0; x < width_; ++x, rgb += 3) {
            for (unsigned c = 0; c < 3; ++c) {
                const size_t sample = size_t(x) * channels_ + (channels_ == 3 ? c : 0);
                const uint8_t* s = row + sample * sampleBytes_;
                rgb[c] = sampleBytes_ == 1 ? scale8_[s[0]] : scale16(uint32_t(s[0] << 8 | s[1]));
            }
        }
        return first;
    }

    bool skipRow() override { return true; }

private:
    uint8_t scale16(uint32_t v) const { return uint8_t((std::min(v, maxval_) * 255 + maxval_ / 2) / maxval_); }

    int fd_ = -1;
    unsigned channels_ = 3, sampleBytes_ = 1;
    uint32_t maxval_ = 255;
    uint8_t scale8_[256] = {};
    std::unique_ptr<RowBand> band_;
};

}   // namespace

std::unique_ptr<ImageRows> openPnmRows(const std::string& path, std::string* error) {
    return openReader<PnmRows>(path, error);
}

}   // namespace simulator
