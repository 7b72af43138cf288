/*
 * A minimal, independent reader of uncompressed device-independent bitmap
 * files: it honours bfOffBits, so it reads a scan file and a converted file
 * alike, and decodes every pixel to its colour-table entry (or its BGR value
 * at 24 bits), top row first.
 */
#ifndef TESTS_CONVERTER_BITMAP_READER_H
#define TESTS_CONVERTER_BITMAP_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "scan_file_builder.h"

namespace testfiles {

struct DecodedBitmap {
    bool ok = false;
    std::string problem;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // colours, row-major from the top row

    bool operator==(const DecodedBitmap& o) const {
        return ok && o.ok && width == o.width && height == o.height && pixels == o.pixels;
    }
};

inline uint16_t get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

inline DecodedBitmap decodeBitmap(const Bytes& b) {
    DecodedBitmap d;
    auto refuse = [&d](const char* why) {
        d.problem = why;
        return d;
    };
    if (b.size() < 54 || get16(b, 0) != 0x4D42) return refuse("no bitmap header");
    if (get32(b, 2) != b.size()) return refuse("bfSize is not the file length");
    if (get32(b, 14) != 40 || get16(b, 26) != 1 || get32(b, 30) != 0) return refuse("unsupported header");
    d.width = static_cast<int32_t>(get32(b, 18));
    d.height = static_cast<int32_t>(get32(b, 22));
    const unsigned bits = get16(b, 28);
    const uint32_t used = get32(b, 46);
    const uint32_t entries = used != 0 ? used : bits <= 8 ? (1u << bits) : 0;
    const size_t rowBytes = (bits * d.width + 31) / 32 * 4;
    const size_t offBits = get32(b, 10);
    if (54 + 4 * entries > offBits) return refuse("colour table overlaps the pixels");
    if (offBits + rowBytes * d.height > b.size()) return refuse("pixels beyond the end");
    for (int32_t y = 0; y < d.height; ++y) {
        const size_t row = offBits + rowBytes * (d.height - 1 - y);   // bottom-up
        for (int32_t x = 0; x < d.width; ++x) {
            if (bits == 24) {
                const size_t p = row + 3 * x;
                d.pixels.push_back(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16));
                continue;
            }
            const size_t bit = static_cast<size_t>(x) * bits;
            const unsigned index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= entries) return refuse("index beyond the colour table");
            d.pixels.push_back(get32(b, 54 + 4 * index));
        }
    }
    d.ok = true;
    return d;
}

}   // namespace testfiles

#endif
