/*
 * Scan files for the tests, written byte by byte from the file layout a
 * driver writes (headers, colour table, 64-byte parameter copy, bottom-up
 * rows), independently of the converter's own reading of it.
 */
#ifndef TESTS_CONVERTER_SCAN_FILE_BUILDER_H
#define TESTS_CONVERTER_SCAN_FILE_BUILDER_H

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testfiles {

using Bytes = std::vector<uint8_t>;

struct ScanFileShape {
    uint16_t bitCount;
    uint32_t clrUsed;
    int32_t width;
    int32_t height;
};

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
inline uint32_t get32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline uint32_t tableEntries(const ScanFileShape& s) {
    if (s.clrUsed != 0) return s.clrUsed;
    return s.bitCount == 1 ? 2 : s.bitCount == 4 ? 16 : s.bitCount == 8 ? 256 : 0;
}
inline uint32_t rowBytesOf(const ScanFileShape& s) { return (s.bitCount * s.width + 31) / 32 * 4; }

// Pixels are a fixed pseudo-random pattern of valid colour-table indices
// (any BGR value at 24 bits), the leftmost pixel in the high bits of a byte;
// the bytes padding each row to four bytes are zero, as a driver writes them.
inline Bytes buildScanFile(const ScanFileShape& s) {
    const uint32_t entries = tableEntries(s);
    const uint32_t table = 4 * entries;
    const uint32_t rowBytes = rowBytesOf(s);
    const uint32_t image = rowBytes * s.height;
    Bytes b(118 + table + image, 0);
    put16(b, 0, 0x4D42);
    put32(b, 2, 118 + table + image);
    put32(b, 10, 118 + table);
    put32(b, 14, 40);
    put32(b, 18, s.width);
    put32(b, 22, s.height);
    put16(b, 26, 1);
    put16(b, 28, s.bitCount);
    put32(b, 34, image);
    put32(b, 38, 3937);
    put32(b, 42, 3937);
    put32(b, 46, s.clrUsed);
    put32(b, 50, s.clrUsed);
    for (uint32_t i = 0; i < entries; ++i) {
        b[54 + 4 * i] = i & 0xFF;
        b[55 + 4 * i] = (255 - i) & 0xFF;
        b[56 + 4 * i] = (i * 3) & 0xFF;
    }
    for (uint32_t i = 0; i < 64; ++i) b[54 + table + i] = 0xA0 + i;   // the ScanParams copy
    uint32_t state = 0x12345678;
    auto next = [&state]() {
        state = state * 1103515245 + 12345;
        return state >> 8;
    };
    for (int32_t row = 0; row < s.height; ++row) {
        uint8_t* line = &b[118 + table + row * rowBytes];
        for (int32_t x = 0; x < s.width; ++x) {
            if (s.bitCount == 24) {
                for (int c = 0; c < 3; ++c) line[3 * x + c] = next() & 0xFF;
                continue;
            }
            const uint32_t index = next() % entries;
            const uint32_t bit = x * s.bitCount;
            line[bit / 8] |= index << (8 - s.bitCount - bit % 8);
        }
    }
    return b;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
