/*
 * The converter's scan files: every image type a driver writes, on the
 * tests' one scan-file builder (scan_file_bytes.h), independently of the
 * converter's own reading of them.
 */
#ifndef TESTS_CONVERTER_SCAN_FILE_BUILDER_H
#define TESTS_CONVERTER_SCAN_FILE_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "scan_file_bytes.h"

namespace testfiles {

using scanfiles::Bytes;
using scanfiles::get32;
using scanfiles::put16;
using scanfiles::put32;
using scanfiles::readFile;
using scanfiles::writeFile;

struct ScanFileShape {
    uint16_t bitCount;
    uint32_t clrUsed;
    int32_t width;
    int32_t height;
};

inline uint32_t tableEntries(const ScanFileShape& s) {
    if (s.clrUsed != 0) return s.clrUsed;
    return s.bitCount == 1 ? 2 : s.bitCount == 4 ? 16 : s.bitCount == 8 ? 256 : 0;
}
inline uint32_t rowBytesOf(const ScanFileShape& s) { return scanfiles::rowBytesFor(s.bitCount, s.width); }

// Pixels are a fixed pseudo-random pattern of valid colour-table indices
// (any BGR value at 24 bits); the table and the parameter copy are made-up
// values a conversion must carry or drop exactly.
inline Bytes buildScanFile(const ScanFileShape& s) {
    scanfiles::ScanFileLayout layout;
    layout.bitCount = s.bitCount;
    layout.width = static_cast<uint32_t>(s.width);
    layout.height = static_cast<uint32_t>(s.height);
    layout.clrUsed = s.clrUsed;
    layout.pelsPerMetreX = layout.pelsPerMetreY = 3937;
    const uint32_t entries = tableEntries(s);
    for (uint32_t i = 0; i < entries; ++i)
        layout.table.push_back({uint8_t((i * 3) & 0xFF), uint8_t((255 - i) & 0xFF), uint8_t(i & 0xFF)});
    for (uint32_t i = 0; i < 64; ++i) layout.params[i] = static_cast<uint8_t>(0xA0 + i);
    uint32_t state = 0x12345678;
    auto next = [&state]() {
        state = state * 1103515245 + 12345;
        return state >> 8;
    };
    return scanfiles::buildScanFile(layout, [&](uint32_t, uint32_t) -> uint32_t {
        if (s.bitCount != 24) return next() % entries;
        const uint32_t blue = next() & 0xFF, green = next() & 0xFF, red = next() & 0xFF;
        return red << 16 | green << 8 | blue;
    });
}

// The image types a driver writes, as (bitCount, clrUsed) with a width that
// leaves row padding.
struct NamedShape {
    const char* name;
    ScanFileShape shape;
};
inline const std::vector<NamedShape>& everyImageType() {
    static const std::vector<NamedShape> shapes = {
        {"monochrome", {1, 0, 37, 61}}, {"grey4", {4, 4, 21, 53}},       {"grey16", {4, 0, 21, 50}},
        {"grey256", {8, 0, 13, 101}},   {"colour8", {4, 8, 9, 49}},      {"colour64", {8, 64, 13, 57}},
        {"colour256", {8, 0, 15, 3}},   {"fullColour", {24, 0, 7, 150}},
    };
    return shapes;
}

}   // namespace testfiles

#endif
