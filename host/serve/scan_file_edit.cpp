/* Turning and cropping a scan file into a new one. */
#include "scan_file_edit.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "failure.h"
#include "fd_output.h"
#include "hdrtrim/scan_file.h"
#include "host_blocks.h"

namespace serve {

namespace {

// Output rows gathered before they are written: a band of about this size.
constexpr size_t BandBytes = 1 << 20;

// A read-only mapping of the whole source file, unmapped on every path.
struct Mapping {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (bytes) munmap(const_cast<uint8_t*>(bytes), size);
    }
};

// An output file that is removed unless the edit completes.
struct Output {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~Output() {
        if (fd >= 0) close(fd);
        if (!kept && !path.empty()) unlink(path.c_str());
    }
};

// Heights and widths are in pixels; rowBytes includes the padding at the end of a row, and
// tableBytes is the size of the colour table between the headers and the parameter copy.
struct Geometry {
    uint16_t bitCount = 0;
    uint32_t width = 0, height = 0, rowBytes = 0, tableBytes = 0;
};

uint32_t rowBytesOf(uint16_t bitCount, uint32_t width) {
    // Rounds the row's bits up to whole groups of 32, four bytes each: 100 pixels of 1 bit give
    // 131 / 32 = 4 groups, 16 bytes. The product is taken in 64 bits so that a large width cannot
    // overflow it.
    return static_cast<uint32_t>((uint64_t{bitCount} * width + 31) / 32 * 4);
}

// One pixel of a row as a number, for every bit count a scan file has.
template <unsigned Bits>
uint32_t pixelAt(const uint8_t* row, uint32_t x) {
    // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by 5.
    if constexpr (Bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    // Two pixels share a byte, the even x in the upper half and the odd x in the lower.
    if constexpr (Bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    if constexpr (Bits == 8) return row[x];
    if constexpr (Bits == 24) return row[3 * x] | (row[3 * x + 1] << 8) | (uint32_t{row[3 * x + 2]} << 16);
}

// Sets a pixel of a row that was zero before.
template <unsigned Bits>
void setPixel(uint8_t* row, uint32_t x, uint32_t value) {
    // The value is ORed in beside its neighbours in the same byte, so bits left from an earlier
    // band would show through. editScanFile() zeroes the band before each fill for this reason.
    if constexpr (Bits == 1) row[x >> 3] |= static_cast<uint8_t>(value << (7 - (x & 7)));
    if constexpr (Bits == 4) row[x >> 1] |= static_cast<uint8_t>(value << ((x & 1) ? 0 : 4));
    if constexpr (Bits == 8) row[x] = static_cast<uint8_t>(value);
    if constexpr (Bits == 24) {
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
    }
}

// Fills the band of output image rows [firstRow, firstRow + rows), stored
// bottom-up as the file stores them.  A turn reads each source row once per
// band (the band's columns of it lie side by side); a crop reads row by row.
template <unsigned Bits>
void fillBand(const uint8_t* pixels, const Geometry& in, const Geometry& out, const ScanFileEdit& edit,
              uint32_t firstRow, uint32_t rows, uint8_t* band) {
    // Both lambdas take y counted from the top of the picture and turn it into a bottom-up row.
    // For a source 100 rows high, y = 0 is stored row 99.
    auto sourceRow = [&](uint32_t y) { return pixels + uint64_t{in.height - 1 - y} * in.rowBytes; };
    // The band has its own bottom-up order: with firstRow 90 and 10 rows, y = 99 lands at the
    // start of the buffer and y = 90 in its last row.
    auto bandRow = [&](uint32_t y) { return band + uint64_t{firstRow + rows - 1 - y} * out.rowBytes; };
    switch (edit.kind) {
    // A source row becomes an output column, so the outer loop runs over x and keeps one source
    // row in hand. In a source 3 wide and 2 high, output (0, 0) comes from (0, 1), the bottom left
    // corner.
    case ScanFileEdit::Kind::TurnRight:   // output (x, y) is source (y, height - 1 - x)
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint8_t* from = sourceRow(in.height - 1 - x);
            for (uint32_t y = firstRow; y < firstRow + rows; ++y) setPixel<Bits>(bandRow(y), x, pixelAt<Bits>(from, y));
        }
        break;
    // The mirror case: output (0, 0) comes from (width - 1, 0), the top right corner, and output
    // column x is source row x read from right to left.
    case ScanFileEdit::Kind::TurnLeft:   // output (x, y) is source (width - 1 - y, x)
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint8_t* from = sourceRow(x);
            for (uint32_t y = firstRow; y < firstRow + rows; ++y)
                setPixel<Bits>(bandRow(y), x, pixelAt<Bits>(from, in.width - 1 - y));
        }
        break;
    case ScanFileEdit::Kind::Crop:
        for (uint32_t y = firstRow; y < firstRow + rows; ++y) {
            // No bounds are checked here; shapeOutput() has already made sure that the rectangle
            // lies within the source.
            const uint8_t* from = sourceRow(edit.top + y);
            uint8_t* to = bandRow(y);
            for (uint32_t x = 0; x < out.width; ++x) setPixel<Bits>(to, x, pixelAt<Bits>(from, edit.left + x));
        }
        break;
    }
}

void fillBandOf(uint16_t bitCount, const uint8_t* pixels, const Geometry& in, const Geometry& out,
                const ScanFileEdit& edit, uint32_t firstRow, uint32_t rows, uint8_t* band) {
    // The bit count is chosen once per band, so the pixel loops run on code made for a fixed depth
    // and need no test per pixel.
    switch (bitCount) {
    case 1: fillBand<1>(pixels, in, out, edit, firstRow, rows, band); break;
    case 4: fillBand<4>(pixels, in, out, edit, firstRow, rows, band); break;
    case 8: fillBand<8>(pixels, in, out, edit, firstRow, rows, band); break;
    default: fillBand<24>(pixels, in, out, edit, firstRow, rows, band); break;
    }
}

bool mapSource(const std::string& path, Mapping& map, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host::fail(error, std::strerror(errno));
    struct stat status = {};
    // The size is tested before mapping because mmap refuses a length of zero, and an empty file
    // should get its own message.
    const bool sized = fstat(fd, &status) == 0 && status.st_size > 0;
    void* bytes = sized ? mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    // The mapping outlives its descriptor, so this close serves the failing paths and the good one
    // alike.
    close(fd);
    if (!sized) return host::fail(error, "the page's file is empty or cannot be read");
    if (bytes == MAP_FAILED) return host::fail(error, std::strerror(errno));
    map.bytes = static_cast<const uint8_t*>(bytes);
    map.size = static_cast<size_t>(status.st_size);
    return true;
}

bool readGeometry(const Mapping& map, Geometry& in, std::string& error) {
    scanfile::Layout layout{};
    // The order matters: the length is known to cover the headers before they are judged, and the
    // layout filled in by the judging is what the marks check uses. The fields below are read
    // after all three have passed.
    if (map.size < scanfile::HeaderBytes ||
        scanfile::judgeScanFile(map.bytes, map.size, &layout) != scanfile::Verdict::Copyable ||
        !scanfile::hasScanFileMarks(map.bytes, layout))
        return host::fail(error, "the page's file is not a whole scan file");
    in.bitCount = scanfile::getWord(map.bytes, scanfile::BiBitCountOffset);
    in.width = scanfile::getDword(map.bytes, scanfile::BiWidthOffset);
    in.height = scanfile::getDword(map.bytes, scanfile::BiHeightOffset);
    in.rowBytes = layout.rowBytes;
    in.tableBytes = layout.tableBytes;
    // Both sides must fit 16 bits because outputFront() stores them as words, and a turn swaps
    // them. The row size is worked out again because pixelAt() finds pixels by bit count and width
    // while sourceRow() steps by rowBytes; the two must agree.
    if (in.width == 0 || in.width > 0xFFFF || in.height > 0xFFFF || in.rowBytes != rowBytesOf(in.bitCount, in.width))
        return host::fail(error, "the page's file has a size no scan has");
    return true;
}

bool shapeOutput(const Geometry& in, const ScanFileEdit& edit, Geometry& out, std::string& error) {
    out.bitCount = in.bitCount;
    out.tableBytes = in.tableBytes;
    if (edit.kind == ScanFileEdit::Kind::Crop) {
        // The corner is tested first so that the subtractions cannot go below zero. Comparing with
        // what remains, not with left + width, also keeps huge values from wrapping round: in a
        // page 1000 wide, left = 900 allows a width of up to 100.
        if (edit.width == 0 || edit.height == 0 || edit.left >= in.width || edit.top >= in.height ||
            edit.width > in.width - edit.left || edit.height > in.height - edit.top)
            return host::fail(error, "the crop must lie within the page's " + std::to_string(in.width) + " x " +
                                         std::to_string(in.height) + " pixels and keep at least one");
        out.width = edit.width;
        out.height = edit.height;
    } else {
        // A quarter turn swaps the sides; the edit's rectangle is not looked at.
        out.width = in.height;
        out.height = in.width;
    }
    out.rowBytes = rowBytesOf(out.bitCount, out.width);
    return true;
}

// The headers, colour table and parameter copy of the edited page.
std::vector<uint8_t> outputFront(const uint8_t* source, const Geometry& in, const Geometry& out, bool turned) {
    // The front is copied whole and then patched, so fields not named below keep the scan's
    // values. It is as long as the source's own front, which editScanFile() relies on to find the
    // source pixels.
    std::vector<uint8_t> front(source, source + scanfile::HeaderBytes + in.tableBytes + scanfile::ParamsBlockBytes);
    const uint32_t imageBytes = out.rowBytes * out.height;
    scanfile::putDword(front.data(), scanfile::BfSizeOffset, static_cast<uint32_t>(front.size()) + imageBytes);
    scanfile::putDword(front.data(), scanfile::BiWidthOffset, out.width);
    scanfile::putDword(front.data(), scanfile::BiHeightOffset, out.height);
    scanfile::putDword(front.data(), scanfile::BiSizeImageOffset, imageBytes);
    uint8_t* params = front.data() + scanfile::HeaderBytes + in.tableBytes;
    // After a quarter turn the horizontal and vertical scales trade places: a page of 200 x 300
    // dpi becomes 300 x 200. A crop keeps them as they are.
    if (turned) {
        const uint32_t xPels = scanfile::getDword(source, scanfile::BiXPelsPerMeterOffset);
        scanfile::putDword(front.data(), scanfile::BiXPelsPerMeterOffset,
                           scanfile::getDword(source, scanfile::BiYPelsPerMeterOffset));
        scanfile::putDword(front.data(), scanfile::BiYPelsPerMeterOffset, xPels);
        // The values are read from the source, not from the copy being patched; otherwise the
        // second write of each pair would pick up the first one's result.
        const uint8_t* from = source + scanfile::HeaderBytes + in.tableBytes;
        scanfile::putWord(params, host::params::ResolutionX, scanfile::getWord(from, host::params::ResolutionY));
        scanfile::putWord(params, host::params::ResolutionY, scanfile::getWord(from, host::params::ResolutionX));
        scanfile::putWord(params, host::params::ZoomX, scanfile::getWord(from, host::params::ZoomY));
        scanfile::putWord(params, host::params::ZoomY, scanfile::getWord(from, host::params::ZoomX));
    }
    // The copy's area size is the page's size; its place on the glass stays the scan's.
    scanfile::putWord(params, host::params::AreaWidth, out.width);
    scanfile::putWord(params, host::params::AreaHeight, out.height);
    return front;
}

}   // namespace

bool editScanFile(const std::string& source, const std::string& destination, const ScanFileEdit& edit,
                  std::string& error) {
    Mapping map;
    Geometry in, out;
    // Each step needs the result of the one before, and all of them run before the destination is
    // created, so a refused edit touches no file.
    if (!mapSource(source, map, error) || !readGeometry(map, in, error) || !shapeOutput(in, edit, out, error))
        return false;
    const bool turned = edit.kind != ScanFileEdit::Kind::Crop;
    const std::vector<uint8_t> front = outputFront(map.bytes, in, out, turned);

    Output file;
    // O_EXCL makes the open fail if the destination exists, instead of overwriting it.
    file.fd = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file.fd < 0) return host::fail(error, "cannot make the edited page: " + std::string(std::strerror(errno)));
    // The path is set after the open has succeeded. Set earlier, it would make the destructor
    // delete a file that was already there when O_EXCL refused it.
    file.path = destination;
    if (!host::output::writeAllTo(file.fd, front.data(), front.size(), error)) return false;

    // The source's pixels start at the same offset as the output's, since both fronts have the
    // same length.
    const uint8_t* pixels = map.bytes + front.size();
    // Rows of 1000 bytes give bands of 1048 rows. The lower bound keeps one row where a single row
    // exceeds BandBytes, and the upper one avoids a buffer larger than the picture.
    const uint32_t bandRows = static_cast<uint32_t>(std::clamp<size_t>(BandBytes / out.rowBytes, 1, out.height));
    std::vector<uint8_t> band;
    // The file holds the bottom row first: bands go from the bottom of the picture up.
    for (uint32_t end = out.height; end > 0;) {
        // With 2500 rows in bands of 1048, the passes cover rows 1452 to 2499, then 404 to 1451,
        // then the remaining 0 to 403.
        const uint32_t rows = std::min(bandRows, end);
        const uint32_t firstRow = end - rows;
        // Refilling with zeros prepares the band for setPixel() and also leaves the padding at the
        // row ends zero.
        band.assign(size_t{rows} * out.rowBytes, 0);
        fillBandOf(out.bitCount, pixels, in, out, edit, firstRow, rows, band.data());
        if (!host::output::writeAllTo(file.fd, band.data(), band.size(), error)) return false;
        end = firstRow;
    }
    // The descriptor is taken from the Output first so that its destructor does not close it a
    // second time. A failing close counts as a failed edit: kept is still false, so the file is
    // removed.
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0) return host::fail(error, std::strerror(errno));
    file.kept = true;
    return true;
}

}   // namespace serve
