/* Scan file to PNG through libpng. */
#include "png_export.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace host {

namespace {

// Rows read from the file at a time.
constexpr uint32_t RowsPerRead = 32;

// Turns an uncompressed bitmap scan file into a PNG. exportPng opens both files, readLayout checks
// the headers and fills a ScanLayout, and encode sets up libpng and has writeRows feed it the
// pixels in groups of rows. The layout must be complete before encode runs, since buffer sizes,
// PNG header and file offsets all come from it. Errors inside libpng come back to encode by
// longjmp, which shapes where buffers may live. The two byte readers here assemble little-endian
// values whatever the host's byte order.
uint32_t dword(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct ScanLayout {
    uint32_t pixelOffset, width, height, bitCount, colours, rowBytes;
    std::vector<png_color> palette;
};

// pread takes its own offset, so the descriptor's position plays no part. Short reads are
// continued; a read error or the end of the file before count bytes gives false.
bool readFully(int fd, void* buffer, size_t count, off_t offset) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = pread(fd, p, count, offset);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool readLayout(int fd, ScanLayout& layout, std::string& error) {
    uint8_t headers[54];
    if (!readFully(fd, headers, sizeof headers, 0) || word(headers) != 0x4D42 || dword(headers + 14) != 40)
        return error = "it is not a bitmap file", false;
    layout.pixelOffset = dword(headers + 10);
    // Read as signed, so a bitmap stored top first, which has a negative height, is refused below;
    // writeRows counts on the bottom row coming first.
    const int32_t width = static_cast<int32_t>(dword(headers + 18)), height = static_cast<int32_t>(dword(headers + 22));
    layout.bitCount = word(headers + 28);
    if (width <= 0 || height <= 0 || dword(headers + 30) != 0 ||
        (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24))
        return error = "its pixel format is not one a scan file has", false;
    layout.width = static_cast<uint32_t>(width);
    layout.height = static_cast<uint32_t>(height);
    // Rows are padded to 4 bytes: 101 pixels of 24 bits are 2424 bits, (2424 + 31) / 32 = 76, and
    // 76 * 4 = 304 bytes for 303 of pixels.
    layout.rowBytes = (layout.bitCount * layout.width + 31) / 32 * 4;
    const uint32_t used = dword(headers + 46);
    // A count of 0 stands for the full table, so 4 bits give 16 colours; 24-bit pixels carry their
    // colour themselves and need no table.
    layout.colours = layout.bitCount == 24 ? 0 : used ? used : 1u << layout.bitCount;
    // Checked before the table is allocated, so a damaged count cannot ask for a huge buffer.
    if (layout.colours > 256) return error = "its colour table is too large", false;
    std::vector<uint8_t> table(4 * layout.colours);
    if (!table.empty() && !readFully(fd, table.data(), table.size(), 54)) return error = "its colour table is cut short", false;
    // Table entries are four bytes, blue first, while png_color takes red first; the fourth byte
    // is dropped.
    for (uint32_t i = 0; i < layout.colours; ++i)
        layout.palette.push_back(png_color{table[4 * i + 2], table[4 * i + 1], table[4 * i]});
    return true;
}

// Must not return to libpng, hence the jump. The message lands in the error string that encode
// registered.
void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither print nor reach the error string.
void onPngWarning(png_structp, png_const_charp) {}

// Writes the rows top first; the file holds them bottom first.
// The buffers belong to the caller: libpng leaves by longjmp on an error,
// which would skip their destructors here.
bool writeRows(png_structp png, int fd, const ScanLayout& layout, std::vector<uint8_t>& group,
               std::vector<uint8_t>& rgb, std::string& error) {
    for (uint32_t top = 0; top < layout.height; top += RowsPerRead) {
        const uint32_t rows = layout.height - top < RowsPerRead ? layout.height - top : RowsPerRead;
        // File rows (height - 1 - top - rows + 1) .. (height - 1 - top), lowest first.
        const uint64_t firstFileRow = layout.height - top - rows;
        // With 100 rows, the first group starts at file row 68 and covers 68 to 99; the last has
        // top at 96, 4 rows, and starts at file row 0.
        const off_t offset = static_cast<off_t>(layout.pixelOffset + firstFileRow * layout.rowBytes);
        if (!readFully(fd, group.data(), static_cast<size_t>(layout.rowBytes) * rows, offset))
            return error = "the scan file's rows are cut short", false;
        for (uint32_t i = 0; i < rows; ++i) {
            // The group is in file order, so it is walked backwards: i = 0 takes its last row, the
            // topmost in the picture.
            uint8_t* row = group.data() + static_cast<size_t>(rows - 1 - i) * layout.rowBytes;
            if (layout.bitCount == 24) {
                for (uint32_t x = 0; x < layout.width; ++x) {
                    // The file holds blue, green, red; PNG wants red, green, blue. Palette rows
                    // skip this and go to libpng as they were read.
                    rgb[3 * x] = row[3 * x + 2];
                    rgb[3 * x + 1] = row[3 * x + 1];
                    rgb[3 * x + 2] = row[3 * x];
                }
                row = rgb.data();
            }
            png_write_row(png, row);
        }
    }
    return true;
}

bool encode(int fd, FILE* out, const ScanLayout& layout, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png) return error = "no memory for the PNG encoder", false;
    png_infop info = png_create_info_struct(png);
    // Both buffers are made before setjmp and outlive any jump back to it, so they are freed
    // normally on return.
    std::vector<uint8_t> group(static_cast<size_t>(layout.rowBytes) * RowsPerRead);
    std::vector<uint8_t> rgb(layout.bitCount == 24 ? 3 * static_cast<size_t>(layout.width) : 0);
    volatile bool ok = false;
    // An error in the libpng calls below returns here with a nonzero value and goes on to the
    // cleanup.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        // Speed over size: a scan is large and compresses well enough at level 1.
        png_set_compression_level(png, 1);
        const bool palette = layout.bitCount != 24;
        png_set_IHDR(png, info, layout.width, layout.height, palette ? static_cast<int>(layout.bitCount) : 8,
                     palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (palette) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
        png_write_info(png, info);
        ok = writeRows(png, fd, layout, group, rgb, error);
        if (ok) png_write_end(png, info);
    } else if (!info) {
        error = "no memory for the PNG encoder";
    }
    // Frees the write struct and, if it was made, the info struct too.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

}  // namespace

bool exportPng(const std::string& scanFile, const std::string& destination, std::string& error) {
    int fd = open(scanFile.c_str(), O_RDONLY);
    if (fd < 0) return error = "cannot read " + scanFile, false;
    ScanLayout layout;
    bool ok = readLayout(fd, layout, error);
    if (!ok) error = scanFile + ": " + error;
    // Opened only once the layout is accepted, because "wb" empties an existing file; a refused
    // scan file leaves the destination as it was.
    FILE* out = ok ? fopen(destination.c_str(), "wb") : nullptr;
    if (ok && !out) {
        error = "cannot create " + destination;
        ok = false;
    }
    if (out) {
        ok = encode(fd, out, layout, error);
        // fclose writes out what is still buffered, so a full disk may show only here.
        if (fclose(out) != 0 && ok) {
            error = "cannot finish writing " + destination;
            ok = false;
        }
        // Removes the partial PNG; a file that stood under this name before is already lost by
        // then.
        if (!ok) unlink(destination.c_str());
    }
    close(fd);
    return ok;
}

}  // namespace host
