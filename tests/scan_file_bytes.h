/*
 * Scan files for the tests, written byte by byte from the published layout
 * (file header, 40-byte information header, colour table, the 64-byte
 * parameter copy, rows bottom-up, each padded to four bytes with zeros),
 * independently of any reader in the tree.  The converter's and the
 * output's tests each choose their own pixels, table and parameter copy.
 */
#ifndef TESTS_SCAN_FILE_BYTES_H
#define TESTS_SCAN_FILE_BYTES_H

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace scanfiles {

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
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

// The headers' fields that differ between files, and what follows them.
struct ScanFileLayout {
    uint16_t bitCount = 24;
    uint32_t width = 0, height = 0;
    uint32_t clrUsed = 0;   // biClrUsed and biClrImportant
    uint32_t pelsPerMetreX = 0, pelsPerMetreY = 0;
    std::vector<Colour> table;
    Bytes params = Bytes(64, 0);   // the parameter copy
};

constexpr uint32_t HeadersBytes = 14 + 40;
constexpr uint32_t ParamsBytes = 64;

inline uint32_t rowBytesFor(uint16_t bitCount, uint32_t width) { return (bitCount * width + 31) / 32 * 4; }

// A pixel: a table index, or at 24 bits its colour as 0xRRGGBB.  x from the
// left, y from the top; asked in the order the rows are stored (the bottom
// row first), left to right, so a generator with a state of its own gives
// the same file every time.
using PixelSource = std::function<uint32_t(uint32_t x, uint32_t y)>;

inline Bytes buildScanFile(const ScanFileLayout& s, const PixelSource& pixel) {
    const uint32_t tableBytes = 4 * static_cast<uint32_t>(s.table.size());
    const uint32_t pixelOffset = HeadersBytes + tableBytes + ParamsBytes;
    const uint32_t rowBytes = rowBytesFor(s.bitCount, s.width), image = rowBytes * s.height;
    Bytes b(pixelOffset + image, 0);
    put16(b, 0, 0x4D42);   // "BM"
    put32(b, 2, pixelOffset + image);
    put32(b, 10, pixelOffset);
    put32(b, 14, 40);
    put32(b, 18, s.width);
    put32(b, 22, s.height);
    put16(b, 26, 1);
    put16(b, 28, s.bitCount);
    put32(b, 34, image);
    put32(b, 38, s.pelsPerMetreX);
    put32(b, 42, s.pelsPerMetreY);
    put32(b, 46, s.clrUsed);
    put32(b, 50, s.clrUsed);
    for (size_t i = 0; i < s.table.size(); ++i) {
        b[HeadersBytes + 4 * i] = s.table[i].b;
        b[HeadersBytes + 4 * i + 1] = s.table[i].g;
        b[HeadersBytes + 4 * i + 2] = s.table[i].r;
    }
    for (uint32_t i = 0; i < ParamsBytes && i < s.params.size(); ++i) b[HeadersBytes + tableBytes + i] = s.params[i];
    for (uint32_t stored = 0; stored < s.height; ++stored) {
        uint8_t* row = &b[pixelOffset + static_cast<size_t>(stored) * rowBytes];
        const uint32_t y = s.height - 1 - stored;
        for (uint32_t x = 0; x < s.width; ++x) {
            const uint32_t value = pixel(x, y);
            if (s.bitCount == 24) {
                row[3 * x] = value & 0xFF;
                row[3 * x + 1] = (value >> 8) & 0xFF;
                row[3 * x + 2] = (value >> 16) & 0xFF;
                continue;
            }
            const uint32_t bit = x * s.bitCount;
            row[bit / 8] |= static_cast<uint8_t>(value << (8 - s.bitCount - bit % 8));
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

}   // namespace scanfiles

#endif
