/*
 * Reading a scan file for the writers.  The layout is judged by the same
 * rule the converter uses (hdrtrim/scan_file.h); on top of it the reader
 * needs the parameter copy's image type to agree with the bit count, and
 * takes the page's resolution from the copy (resolution x zoom / 100).
 * Rows are read from the end of the file backwards in groups, so a page of
 * any size costs a fixed buffer.
 */
#include "scan_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "failure.h"
#include "hdrtrim/scan_file.h"
#include "image_types.h"

namespace host::output {

namespace {

// ScanParams fields read here (offsets into the 64-byte copy).
constexpr uint32_t DataTypeOffset = 0x00;
constexpr uint32_t ResolutionXOffset = 0x04;
constexpr uint32_t ResolutionYOffset = 0x06;
// The zoom words start at odd offsets, so a naturally aligned struct would not match this layout.
constexpr uint32_t ZoomXOffset = 0x09;
constexpr uint32_t ZoomYOffset = 0x0b;

// The reader's buffer: as many rows as fit here, at least one.
constexpr size_t BufferBytes = 64 * 1024;

// Ties an image type to the bit count its rows must have in the file and to the pixel form the
// writers receive.
struct TypeShape {
    uint16_t dataType;
    uint16_t bitCount;
    PixelKind kind;
};
// The 4-bit types map to kinds with one byte per pixel; convertRow does the widening.
constexpr TypeShape TypeShapes[] = {
    {ImageType::Mono, 1, PixelKind::Mono1},          {ImageType::Grey4, 4, PixelKind::Grey8},
    {ImageType::Grey16, 4, PixelKind::Grey8},        {ImageType::Grey256, 8, PixelKind::Grey8},
    {ImageType::Colours8, 4, PixelKind::Palette8},   {ImageType::Colours64, 8, PixelKind::Palette8},
    {ImageType::Colours256, 8, PixelKind::Palette8}, {ImageType::FullColour, 24, PixelKind::Rgb24},
};

const TypeShape* shapeOf(uint16_t dataType) {
    for (const TypeShape& shape : TypeShapes)
        if (shape.dataType == dataType) return &shape;
    return nullptr;
}

// Four digits, highest first, zeros kept: 0x1A gives "0x001A".
std::string hex4(uint16_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
    return text;
}

// Loops because pread may return fewer bytes than asked or be interrupted by a signal. A return of
// zero means the file ended before count bytes arrived, which has no errno and so gets its own
// message.
bool readAt(int fd, uint8_t* buffer, size_t count, uint64_t offset, std::string& why) {
    while (count > 0) {
        const ssize_t n = pread(fd, buffer, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return host::fail(why, std::strerror(errno));
        if (n == 0) return host::fail(why, "the file ends early");
        buffer += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 + 500) / 1000 =
// 76, white stays 255.
uint8_t luminance(const Rgb& c) { return static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000); }

}   // namespace

ScanFileReader::~ScanFileReader() { close(); }

// The assignment closes the current descriptor first, so the class's default fd_ must be negative.
ScanFileReader::ScanFileReader(ScanFileReader&& other) noexcept { *this = std::move(other); }

ScanFileReader& ScanFileReader::operator=(ScanFileReader&& other) noexcept {
    if (this != &other) {
        close();
        // The source is left with -1, so its destructor cannot close the descriptor that now
        // belongs here.
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        info_ = std::move(other.info_);
        bitCount_ = other.bitCount_;
        pixelOffset_ = other.pixelOffset_;
        fileRowBytes_ = other.fileRowBytes_;
        invertMono_ = other.invertMono_;
        greyLevels_ = std::move(other.greyLevels_);
        buffer_ = std::move(other.buffer_);
        bufferTop_ = other.bufferTop_;
        bufferedRows_ = other.bufferedRows_;
        rowsRead_ = other.rowsRead_;
    }
    return *this;
}

void ScanFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Checks the headers first, then the layout, then the colour table and parameter block, and only
// then sizes the row buffer. On failure the descriptor is closed, but fields already filled in
// keep their values.
bool ScanFileReader::open(const std::string& path, std::string& error) {
    // A reused reader must return to its defaults: the palette and greyLevels_ grow by push_back,
    // and rowsRead_ still counts the previous page's rows.
    close();
    *this = ScanFileReader();
    path_ = path;
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        close();
        return false;
    };
    // Not blocking: a FIFO named by mistake must be refused, not waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (fstat(fd_, &st) != 0) return fail(std::strerror(errno));
    // The checks below rely on st_size and on reads at arbitrary offsets, which pipes and devices
    // need not support.
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");

    uint8_t headers[scanfile::HeaderBytes];
    std::string why;
    if (st.st_size < static_cast<off_t>(sizeof headers)) return fail("too short for a scan file's headers");
    if (!readAt(fd_, headers, sizeof headers, 0, why)) return fail(why);
    if (scanfile::getWord(headers, scanfile::BfTypeOffset) != scanfile::BitmapSignature)
        return fail("not a bitmap file (no \"BM\" signature)");
    if (scanfile::getDword(headers, scanfile::BiSizeOffset) != scanfile::InfoHeaderBytes)
        return fail("its information header is not the 40-byte one a scan file has");
    bitCount_ = scanfile::getWord(headers, scanfile::BiBitCountOffset);
    if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 24)
        return fail("its bit count " + std::to_string(bitCount_) + " is not one a scan file has");
    if (scanfile::getWord(headers, scanfile::BiPlanesOffset) != 1 ||
        scanfile::getDword(headers, scanfile::BiCompressionOffset) != 0)
        return fail("its rows are compressed or not in one plane");
    // Read as signed, so a stored width with its top bit set turns negative and is refused before
    // the unsigned casts below.
    const int32_t width = static_cast<int32_t>(scanfile::getDword(headers, scanfile::BiWidthOffset));
    if (width <= 0) return fail("its width is zero or negative");

    // Rows starting directly behind the colour table leave no room for a parameter block. Testing
    // this before judgeScanFile gives a plain bitmap its own message.
    const int64_t declaredColours = scanfile::colourCount(headers);
    if (scanfile::getDword(headers, scanfile::BfOffBitsOffset) == scanfile::HeaderBytes + 4 * declaredColours)
        return fail("no parameter block between its colour table and its rows (a plain bitmap, not a scan file)");

    scanfile::Layout layout{};
    const scanfile::Verdict verdict = scanfile::judgeScanFile(headers, static_cast<uint64_t>(st.st_size), &layout);
    if (verdict != scanfile::Verdict::Copyable) return fail(scanfile::verdictText(verdict));
    if (!scanfile::hasScanFileMarks(headers, layout))
        return fail("its pixel offset does not follow its parameter block");
    // Bitmap rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, 16 bytes. The 64-bit product keeps large widths from wrapping.
    const uint64_t expectedRowBytes = (static_cast<uint64_t>(bitCount_) * static_cast<uint32_t>(width) + 31) / 32 * 4;
    if (layout.rowBytes != expectedRowBytes) return fail("its image size does not match its width");
    // Each entry takes four bytes. The minimum of two also guarantees the palette[0] and
    // palette[1] that the monochrome test below reads.
    const uint32_t colours = layout.tableBytes / 4;
    if (bitCount_ < 24 && (colours < 2 || colours > (1u << bitCount_)))
        return fail("its colour table of " + std::to_string(colours) + " entries does not suit " +
                    std::to_string(bitCount_) + " bits per pixel");

    // The parameter block directly follows the colour table, so one read fetches both.
    std::vector<uint8_t> table(layout.tableBytes + scanfile::ParamsBlockBytes);
    if (!readAt(fd_, table.data(), table.size(), scanfile::HeaderBytes, why)) return fail(why);
    const uint8_t* params = table.data() + layout.tableBytes;
    info_.dataType = scanfile::getWord(params, DataTypeOffset);
    const TypeShape* shape = shapeOf(info_.dataType);
    if (!shape) return fail("its parameter block names an unknown image type " + hex4(info_.dataType));
    // convertRow picks its loop by kind, while the buffer is laid out by bit count. A full-colour
    // type over 8-bit rows would make it read three bytes per pixel and run past the row.
    if (shape->bitCount != bitCount_)
        return fail("its parameter block's image type " + hex4(info_.dataType) + " has " +
                    std::to_string(shape->bitCount) + " bits per pixel, its rows " + std::to_string(bitCount_));

    info_.width = static_cast<uint32_t>(width);
    info_.height = static_cast<uint32_t>(scanfile::getDword(headers, scanfile::BiHeightOffset));
    info_.kind = shape->kind;
    // Entries are stored blue, green, red and a fourth byte that is skipped, hence the reversed
    // indices.
    for (uint32_t i = 0; i < colours; ++i)
        info_.palette.push_back(Rgb{table[4 * i + 2], table[4 * i + 1], table[4 * i]});
    // Resolution 300 at zoom 50 gives 150; fractions are dropped. Even 65535 x 65535 fits in 32
    // bits, so the product cannot wrap before the division.
    info_.xDpi = uint32_t{scanfile::getWord(params, ResolutionXOffset)} * scanfile::getWord(params, ZoomXOffset) / 100;
    info_.yDpi = uint32_t{scanfile::getWord(params, ResolutionYOffset)} * scanfile::getWord(params, ZoomYOffset) / 100;

    // Monochrome rows are handed out with 1 as the darker colour. With black as entry 0 and white
    // as entry 1, 0 <= 255 holds and the bits are inverted.
    if (info_.kind == PixelKind::Mono1) invertMono_ = luminance(info_.palette[0]) <= luminance(info_.palette[1]);
    if (info_.kind == PixelKind::Grey8)
        for (const Rgb& entry : info_.palette) greyLevels_.push_back(luminance(entry));

    pixelOffset_ = scanfile::getDword(headers, scanfile::BfOffBitsOffset);
    fileRowBytes_ = layout.rowBytes;
    // A full-colour row 2480 pixels wide takes 7440 bytes, so 8 rows fit in 64 KB. A row larger
    // than the buffer size still gets room for one, and a short page gets no more than its height.
    const size_t bufferRows = std::max<size_t>(1, std::min<size_t>(BufferBytes / fileRowBytes_, info_.height));
    buffer_.resize(bufferRows * fileRowBytes_);
    return true;
}

// Reads the next group of rows below the ones handed out.  The file holds
// the bottom row first, so the group (top-down rows bufferTop_ ..) sits in
// the file lowest row first and the buffer keeps that order.
bool ScanFileReader::fillBuffer(std::string& error) {
    const uint32_t capacity = static_cast<uint32_t>(buffer_.size() / fileRowBytes_);
    bufferTop_ = rowsRead_;
    bufferedRows_ = std::min(capacity, info_.height - rowsRead_);
    // With 10 rows and room for 4, the first group starts at file row 10 - 0 - 4 = 6; the last, at
    // rowsRead_ 8, holds 2 rows and starts at file row 0.
    const uint64_t lowestFileRow = info_.height - bufferTop_ - bufferedRows_;
    std::string why;
    if (!readAt(fd_, buffer_.data(), bufferedRows_ * fileRowBytes_, pixelOffset_ + lowestFileRow * fileRowBytes_,
                why)) {
        // Marks the buffer as empty, so another nextRow call reads again instead of handing out
        // partly filled rows.
        bufferedRows_ = 0;
        error = path_ + ": row " + std::to_string(rowsRead_ + 1) + ": " + why;
        return false;
    }
    return true;
}

// False means either the end of the page or a failure; error is empty only at the end, so callers
// must look at it.
bool ScanFileReader::nextRow(std::vector<uint8_t>& row, std::string& error) {
    error.clear();
    if (fd_ < 0) return host::fail(error, "no scan file is open");
    if (rowsRead_ >= info_.height) return false;
    if (rowsRead_ >= bufferTop_ + bufferedRows_ && !fillBuffer(error)) return false;
    // The buffer runs bottom to top, so the index counts down: with bufferTop_ 4 and 4 buffered
    // rows, row 5 is at 4 - 1 - 1 = 2.
    const uint32_t inBuffer = bufferedRows_ - 1 - (rowsRead_ - bufferTop_);
    if (!convertRow(buffer_.data() + inBuffer * fileRowBytes_, row, error)) return false;
    // Advances only after a successful conversion, because convertRow's messages take rowsRead_ +
    // 1 as the current row.
    ++rowsRead_;
    return true;
}

bool ScanFileReader::convertRow(const uint8_t* in, std::vector<uint8_t>& row, std::string& error) const {
    const uint32_t width = info_.width;
    row.resize(rowBytesOf(info_));
    uint8_t* out = row.data();
    switch (info_.kind) {
    case PixelKind::Mono1: {
        const size_t bytes = row.size();
        for (size_t i = 0; i < bytes; ++i) out[i] = invertMono_ ? static_cast<uint8_t>(~in[i]) : in[i];
        // Clears the unused bits of the last byte, which inversion may have set. At width 10,
        // 0xFF00 >> 2 has the low byte 0xC0, keeping the top two bits.
        if (width % 8) out[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
        return true;
    }
    case PixelKind::Rgb24:
        for (uint32_t x = 0; x < width; ++x) {
            // The file stores blue first; the writers expect red first.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
        return true;
    case PixelKind::Grey8:
    case PixelKind::Palette8: break;
    }
    const uint32_t colours = static_cast<uint32_t>(info_.palette.size());
    for (uint32_t x = 0; x < width; ++x) {
        // Two 4-bit pixels share a byte, the left one in the high half: 0x3A yields 3, then 10.
        const uint8_t index = bitCount_ == 8 ? in[x] : (x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4);
        // A table may have fewer entries than the bit count can address, such as 8 at 4 bits. The
        // check protects the greyLevels_ lookup here and palette lookups in the writers. On
        // failure, row is left partly converted.
        if (index >= colours) {
            error = path_ + ": row " + std::to_string(rowsRead_ + 1) + ", column " + std::to_string(x + 1) +
                    ": colour index " + std::to_string(index) + " is beyond its colour table of " +
                    std::to_string(colours) + " entries";
            return false;
        }
        out[x] = info_.kind == PixelKind::Grey8 ? greyLevels_[index] : index;
    }
    return true;
}

}   // namespace host::output
