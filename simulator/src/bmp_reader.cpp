// A reader of uncompressed Windows bitmap files at 1, 4, 8 and 24 bits per
// pixel, bottom-up or top-down, as documents for the virtual scanner.  The
// header and colour table are checked against the file's length when it is
// opened; the rows are then read in bands as the scan reaches them.
#include <unistd.h>

#include <cmath>

#include "open_reader.h"
#include "row_band.h"
#include "simulator/image_rows.h"

namespace simulator {

namespace {

// Checks a bitmap's headers, colour table and pixel extent against the file's length, then serves
// its rows one at a time. open must succeed before a row is decoded, because it sets the size, the
// palette and the RowBand that decodeRow takes its bytes from. Indexed rows are expanded through
// the palette into the row buffer; 24-bit rows are passed on straight from the band, with order_
// marking them as blue first.
constexpr size_t FileHeaderBytes = 14;
constexpr size_t InfoHeaderBytes = 40;

// Built byte by byte, so neither the host's byte order nor the alignment of b matters.
uint32_t le16(const uint8_t* b) { return uint32_t(b[0] | (b[1] << 8)); }
uint32_t le32(const uint8_t* b) { return le16(b) | (le16(b + 2) << 16); }

// A short read counts as a failure, so callers never go on with a partly filled buffer.
bool readAt(int fd, uint8_t* out, size_t count, uint64_t at) {
    return pread(fd, out, count, off_t(at)) == ssize_t(count);
}

class BmpRows : public ImageRows {
public:
    ~BmpRows() override {
        if (fd_ >= 0) close(fd_);
    }

    bool open(const std::string& path) {
        uint64_t fileBytes = 0;
        fd_ = openPictureFile(path, &fileBytes);
        if (fd_ < 0) return fail("cannot open " + path);
        uint8_t h[FileHeaderBytes + InfoHeaderBytes];
        if (fileBytes < sizeof h || !readAt(fd_, h, sizeof h, 0) || h[0] != 'B' || h[1] != 'M')
            return fail("not a bitmap file");
        const uint32_t infoSize = le32(h + 14);
        if (infoSize < InfoHeaderBytes)
            return fail("unsupported bitmap header (size " + std::to_string(infoSize) + ")");
        const uint32_t pixelOffset = le32(h + 10);
        const uint32_t width = le32(h + 18);
        const int32_t height = int32_t(le32(h + 22));
        const bool topDown = height < 0;
        // Widened before negating: a height of -2147483648 has no positive 32-bit counterpart, and
        // becomes 2147483648 here.
        const uint32_t rows = uint32_t(topDown ? -int64_t(height) : height);
        bits_ = le16(h + 28);
        if (le32(h + 30) != 0) return fail("compressed bitmaps are not supported");
        uint32_t colours = le32(h + 46);
        if (bits_ != 1 && bits_ != 4 && bits_ != 8 && bits_ != 24)
            return fail("unsupported bits per pixel: " + std::to_string(bits_));
        if (width == 0 || rows == 0 || width > MaxPictureSide || rows > MaxPictureSide)
            return fail("unsupported bitmap size");
        // A count of zero or one too large means the full table, so 0 at 4 bits becomes 16. This
        // also keeps the read below within the 256 entries of table.
        if (bits_ <= 8 && (colours == 0 || colours > (1u << bits_))) colours = 1u << bits_;
        // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 +
        // 31) / 32 = 4 words, 16 bytes.
        const uint64_t stride = (uint64_t(width) * bits_ + 31) / 32 * 4;
        if (uint64_t(pixelOffset) + stride * rows > fileBytes) return fail("bitmap file is truncated");
        if (bits_ <= 8) {
            const uint64_t tableOffset = FileHeaderBytes + infoSize;
            if (tableOffset + 4ull * colours > fileBytes) return fail("bitmap colour table is truncated");
            uint8_t table[4 * 256];
            if (!readAt(fd_, table, 4 * colours, tableOffset)) return fail("cannot read " + path);
            // an index beyond the table reads as entry 0
            for (uint32_t i = 0; i < 256; ++i) {
                const uint8_t* bgr = &table[4 * (i < colours ? i : 0)];
                palette_[i * 3] = bgr[2], palette_[i * 3 + 1] = bgr[1], palette_[i * 3 + 2] = bgr[0];
            }
        }
        width_ = width;
        height_ = rows;
        if (bits_ == 24) order_ = PixelOrder::Bgr;
        // The header counts pixels per metre: 2835 gives 72 dpi. Zero stays zero, which Document
        // takes as no resolution given.
        dpiX_ = std::round(le32(h + 38) * 0.0254);
        dpiY_ = std::round(le32(h + 42) * 0.0254);
        band_ = std::make_unique<RowBand>(fd_, pixelOffset, size_t(stride), rows, !topDown);
        return true;
    }

protected:
    const uint8_t* decodeRow() override {
        const uint8_t* row = band_->row(rowsRead());
        if (!row) return fail("cannot read the bitmap's rows"), nullptr;
        if (bits_ == 24) return row;   // read in place, blue green red
        uint8_t* rgb = rowBuffer();
        const uint8_t* first = rgb;
        const uint32_t perByte = 8 / bits_, mask = (1u << bits_) - 1;
        for (uint32_t x = 0; x < width_; ++x, rgb += 3) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const uint32_t shift = 8 - bits_ * (x % perByte + 1);
            const uint8_t* colour = &palette_[3 * ((row[x / perByte] >> shift) & mask)];
            rgb[0] = colour[0], rgb[1] = colour[1], rgb[2] = colour[2];
        }
        return first;
    }

    // Nothing to do, since decodeRow finds its row by rowsRead() and not by a file position.
    bool skipRow() override { return true; }

private:
    int fd_ = -1;
    uint32_t bits_ = 0;
    uint8_t palette_[3 * 256] = {};
    std::unique_ptr<RowBand> band_;
};

}   // namespace

std::unique_ptr<ImageRows> openBmpRows(const std::string& path, std::string* error) {
    return openReader<BmpRows>(path, error);
}

}   // namespace simulator
