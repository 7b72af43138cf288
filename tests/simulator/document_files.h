// Document files made by the tests themselves: bitmap, PNG and PNM files of
// any layout the virtual scanner reads, written into the build tree.
#ifndef TESTS_SIMULATOR_DOCUMENT_FILES_H
#define TESTS_SIMULATOR_DOCUMENT_FILES_H

#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace simtest {

using FileBytes = std::vector<uint8_t>;

inline std::string tempPath(const std::string& name) { return std::string(KD_BINARY_DIR) + "/simulator_test_" + name; }

inline void putLe(FileBytes& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap file of width x height (negative height: top-down) at `bits` per
// pixel with the given raw rows (file order, stride included) and colour
// table (blue, green, red, 0 entries).
inline FileBytes bitmapFile(int32_t width, int32_t height, uint16_t bits, const FileBytes& table, const FileBytes& rows,
                            uint32_t pixelsPerMeter) {
    FileBytes b(54 + table.size());
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 10, uint32_t(b.size()), 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, uint32_t(width), 4);
    putLe(b, 22, uint32_t(height), 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, bits, 2);
    putLe(b, 38, pixelsPerMeter, 4);
    putLe(b, 46, uint32_t(table.size() / 4), 4);
    putLe(b, 42, pixelsPerMeter, 4);
    std::copy(table.begin(), table.end(), b.begin() + 54);
    b.insert(b.end(), rows.begin(), rows.end());
    putLe(b, 2, uint32_t(b.size()), 4);
    return b;
}

inline void writeFile(const std::string& path, const FileBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

struct PngLayout {
    uint32_t width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    uint32_t pixelsPerMeter = 0;   // 0: no pHYs chunk
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;   // tRNS of a palette image
};

// rows: height rows of png_get_rowbytes bytes each, as libpng takes them
// (16-bit samples most significant byte first).
inline void writePngFile(const std::string& path, const PngLayout& l, const FileBytes& rows) {
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, l.width, l.height, l.bitDepth, l.colourType,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (l.pixelsPerMeter) png_set_pHYs(png, info, l.pixelsPerMeter, l.pixelsPerMeter, PNG_RESOLUTION_METER);
    if (!l.palette.empty()) png_set_PLTE(png, info, l.palette.data(), int(l.palette.size()));
    if (!l.paletteAlpha.empty()) png_set_tRNS(png, info, l.paletteAlpha.data(), int(l.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = rows.size() / l.height;
    std::vector<png_bytep> pointers(l.height);
    for (uint32_t y = 0; y < l.height; ++y) pointers[y] = const_cast<png_bytep>(&rows[y * rowBytes]);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}   // namespace simtest

#endif
