/*
 * Scan files for the output tests, written byte by byte from the published
 * layout (file header, information header, colour table, the 64-byte
 * parameter copy, rows bottom-up), and the colour every pixel of them must
 * show.  Pixels follow a fixed pattern that uses every table entry and
 * changes along both axes, so a flipped, shifted or swapped row shows.
 */
#ifndef TESTS_HOST_OUTPUT_SCAN_PAGE_BUILDER_H
#define TESTS_HOST_OUTPUT_SCAN_PAGE_BUILDER_H

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace outputtest {

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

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

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline uint32_t rowBytesOf(const PageRecipe& s) { return (bitCountOf(s.dataType) * s.width + 31) / 32 * 4; }
inline uint32_t tableBytesOf(const PageRecipe& s) { return 4 * static_cast<uint32_t>(tableOf(s.dataType).size()); }
// Offset of the first stored row (the page's bottom row).
inline uint32_t pixelOffsetOf(const PageRecipe& s) { return 118 + tableBytesOf(s); }

inline Bytes buildScanFile(const PageRecipe& s) {
    const std::vector<Colour>& table = tableOf(s.dataType);
    const uint16_t bits = bitCountOf(s.dataType);
    const uint32_t tableBytes = tableBytesOf(s), rowBytes = rowBytesOf(s), image = rowBytes * s.height;
    // biClrUsed as a driver sets it: only where the table is shorter than the bit count's.
    const uint32_t clrUsed = (s.dataType == 0x0002 || s.dataType == 0x0101 || s.dataType == 0x0102)
                                 ? static_cast<uint32_t>(table.size())
                                 : 0;
    Bytes b(118 + tableBytes + image, 0);
    put16(b, 0, 0x4D42);
    put32(b, 2, 118 + tableBytes + image);
    put32(b, 10, 118 + tableBytes);
    put32(b, 14, 40);
    put32(b, 18, s.width);
    put32(b, 22, s.height);
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 34, image);
    put32(b, 38, s.resolutionX * 10000u / 254);
    put32(b, 42, s.resolutionY * 10000u / 254);
    put32(b, 46, clrUsed);
    put32(b, 50, clrUsed);
    for (size_t i = 0; i < table.size(); ++i) {
        b[54 + 4 * i] = table[i].b;
        b[55 + 4 * i] = table[i].g;
        b[56 + 4 * i] = table[i].r;
    }
    const size_t params = 54 + tableBytes;
    put16(b, params + 0x00, s.dataType);
    b[params + 0x02] = 0;
    b[params + 0x03] = 1;
    put16(b, params + 0x04, s.resolutionX);
    put16(b, params + 0x06, s.resolutionY);
    put16(b, params + 0x09, s.zoomX);
    put16(b, params + 0x0b, s.zoomY);
    put16(b, params + 0x11, s.width);
    put16(b, params + 0x13, s.height);
    b[params + 0x20] = 1;
    for (uint32_t y = 0; y < s.height; ++y) {
        uint8_t* row = &b[pixelOffsetOf(s) + static_cast<size_t>(s.height - 1 - y) * rowBytes];
        for (uint32_t x = 0; x < s.width; ++x) {
            if (bits == 24) {
                const Colour c = colourAt(s, x, y);
                row[3 * x] = c.b;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.r;
                continue;
            }
            const uint32_t bit = x * bits;
            row[bit / 8] |= static_cast<uint8_t>(indexAt(s, x, y) << (8 - bits - bit % 8));
        }
    }
    return b;
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace outputtest

#endif
