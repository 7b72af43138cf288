/*
 * Scan files for the output tests, on the tests' one scan-file builder
 * (scan_file_bytes.h), and the colour every pixel of them must show.  Pixels follow a fixed pattern that uses every
 * table entry and changes along both axes, so a flipped, shifted or swapped row shows.
 */
#ifndef TESTS_HOST_OUTPUT_SCAN_PAGE_BUILDER_H
#define TESTS_HOST_OUTPUT_SCAN_PAGE_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "scan_file_bytes.h"

namespace outputtest {

using scanfiles::Bytes;
using scanfiles::Colour;
using scanfiles::put16;
using scanfiles::put32;

struct PageRecipe {
    uint16_t dataType = 0x0108;
    uint32_t width = 16, height = 8;
    uint16_t resolutionX = 300, resolutionY = 300;
    uint16_t zoomX = 100, zoomY = 100;
};

// Every image type a driver writes, with its bits per pixel.
struct TypeCase {
    const char* name;
    uint16_t dataType;
    uint16_t bitCount;
};
inline const std::vector<TypeCase>& everyType() {
    static const std::vector<TypeCase> types = {
        {"mono", 0x0001, 1},    {"grey4", 0x0002, 4},    {"grey16", 0x0004, 4},    {"grey256", 0x0008, 8},
        {"colour8", 0x0101, 4}, {"colour64", 0x0102, 8}, {"colour256", 0x0104, 8}, {"full", 0x0108, 24},
    };
    return types;
}

inline uint16_t bitCountOf(uint16_t dataType) {
    for (const TypeCase& t : everyType())
        if (t.dataType == dataType) return t.bitCount;
    return 0;
}

inline bool isGrey(uint16_t dataType) { return dataType == 0x0002 || dataType == 0x0004 || dataType == 0x0008; }

// The colour table a driver writes for the type (the 8 and 64 colours from
// levels 0, 0x55, 0xAA, 0xFF; a made-up palette for 256 colours).
inline std::vector<Colour> makeTable(uint16_t dataType) {
    std::vector<Colour> table;
    auto grey = [&table](int count, int step) {
        for (int i = 0; i < count; ++i) table.push_back({uint8_t(i * step), uint8_t(i * step), uint8_t(i * step)});
    };
    switch (dataType) {
    case 0x0001: grey(2, 255); break;
    case 0x0002: grey(4, 85); break;
    case 0x0004: grey(16, 17); break;
    case 0x0008: grey(256, 1); break;
    case 0x0101:
        table = {{0, 0, 0},   {255, 255, 255}, {0, 0, 255},   {0, 255, 0},
                 {255, 0, 0}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};
        break;
    case 0x0102:
        for (int r = 0; r < 4; ++r)
            for (int g = 0; g < 4; ++g)
                for (int b = 0; b < 4; ++b) table.push_back({uint8_t(r * 85), uint8_t(g * 85), uint8_t(b * 85)});
        break;
    case 0x0104:
        for (int i = 0; i < 256; ++i) table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        break;
    default: break;
    }
    return table;
}

inline const std::vector<Colour>& tableOf(uint16_t dataType) {
    static std::vector<std::vector<Colour>> tables(everyType().size());
    for (size_t i = 0; i < everyType().size(); ++i)
        if (everyType()[i].dataType == dataType) {
            if (tables[i].empty()) tables[i] = makeTable(dataType);
            return tables[i];
        }
    static const std::vector<Colour> none;
    return none;
}

// The table index of pixel (x, y), y counted from the top.
inline uint32_t indexAt(const PageRecipe& s, uint32_t x, uint32_t y) {
    const uint32_t colours = static_cast<uint32_t>(tableOf(s.dataType).size());
    if (colours == 2) return (x / 3 + y / 2) % 2;
    return (x * 7 + y * 13 + (x * y) % 5) % colours;
}

inline Colour colourAt(const PageRecipe& s, uint32_t x, uint32_t y) {
    if (s.dataType == 0x0108) return {uint8_t(x * 5 + y), uint8_t(y * 3), uint8_t(x ^ y)};
    return tableOf(s.dataType)[indexAt(s, x, y)];
}

inline uint32_t rowBytesOf(const PageRecipe& s) { return (bitCountOf(s.dataType) * s.width + 31) / 32 * 4; }
inline uint32_t tableBytesOf(const PageRecipe& s) { return 4 * static_cast<uint32_t>(tableOf(s.dataType).size()); }
// Offset of the first stored row (the page's bottom row).
inline uint32_t pixelOffsetOf(const PageRecipe& s) { return 118 + tableBytesOf(s); }

inline Bytes buildScanFile(const PageRecipe& s) {
    scanfiles::ScanFileLayout layout;
    layout.bitCount = bitCountOf(s.dataType);
    layout.width = s.width;
    layout.height = s.height;
    layout.table = tableOf(s.dataType);
    // biClrUsed as a driver sets it: only where the table is shorter than the bit count's.
    if (s.dataType == 0x0002 || s.dataType == 0x0101 || s.dataType == 0x0102)
        layout.clrUsed = static_cast<uint32_t>(layout.table.size());
    layout.pelsPerMetreX = s.resolutionX * 10000u / 254;
    layout.pelsPerMetreY = s.resolutionY * 10000u / 254;
    Bytes& params = layout.params;
    put16(params, 0x00, s.dataType);
    params[0x03] = 1;
    put16(params, 0x04, s.resolutionX);
    put16(params, 0x06, s.resolutionY);
    put16(params, 0x09, s.zoomX);
    put16(params, 0x0b, s.zoomY);
    put16(params, 0x11, s.width);
    put16(params, 0x13, s.height);
    params[0x20] = 1;
    return scanfiles::buildScanFile(layout, [&s](uint32_t x, uint32_t y) -> uint32_t {
        if (bitCountOf(s.dataType) == 24) {
            const Colour c = colourAt(s, x, y);
            return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
        return indexAt(s, x, y);
    });
}

inline void writeBytes(const std::string& path, const Bytes& bytes) { scanfiles::writeFile(path, bytes); }
inline Bytes readBytes(const std::string& path) { return scanfiles::readFile(path); }

}   // namespace outputtest

#endif
