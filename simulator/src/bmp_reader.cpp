// A small reader of uncompressed Windows bitmap files at 1, 4, 8 and 24 bits
// per pixel, bottom-up or top-down, as documents for the virtual scanner.
#include <cmath>
#include <fstream>
#include <iterator>

#include "simulator/document.h"

namespace simulator {

namespace {

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

struct BmpLayout {
    uint32_t width = 0, height = 0, bits = 0, pixelOffset = 0, colours = 0, paletteOffset = 0;
    bool topDown = false;
    uint32_t pixelsPerMeterX = 0, pixelsPerMeterY = 0;
};

bool readLayout(const std::vector<uint8_t>& file, BmpLayout& l, std::string* error) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
        return fail(error, "not a bitmap file");
    const uint32_t infoSize = le32(file, 14);
    if (infoSize < 40) return fail(error, "unsupported bitmap header (size " + std::to_string(infoSize) + ")");
    l.pixelOffset = le32(file, 10);
    l.width = le32(file, 18);
    int32_t height = int32_t(le32(file, 22));
    l.topDown = height < 0;
    l.height = uint32_t(height < 0 ? -int64_t(height) : height);
    l.bits = le16(file, 28);
    if (le32(file, 30) != 0) return fail(error, "compressed bitmaps are not supported");
    l.pixelsPerMeterX = le32(file, 38);
    l.pixelsPerMeterY = le32(file, 42);
    l.colours = le32(file, 46);
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24)
        return fail(error, "unsupported bits per pixel: " + std::to_string(l.bits));
    if (l.width == 0 || l.height == 0 || l.width > 65535 || l.height > 65535)
        return fail(error, "unsupported bitmap size");
    if (l.bits <= 8 && (l.colours == 0 || l.colours > (1u << l.bits))) l.colours = 1u << l.bits;
    l.paletteOffset = 14 + infoSize;
    const uint64_t stride = (uint64_t(l.width) * l.bits + 31) / 32 * 4;
    if (uint64_t(l.pixelOffset) + stride * l.height > file.size())
        return fail(error, "bitmap file is truncated");
    if (l.bits <= 8 && uint64_t(l.paletteOffset) + 4ull * l.colours > file.size())
        return fail(error, "bitmap colour table is truncated");
    return true;
}

uint32_t pixelIndex(const uint8_t* row, uint32_t x, uint32_t bits) {
    if (bits == 8) return row[x];
    const uint32_t perByte = 8 / bits;
    const uint32_t shift = 8 - bits * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

}  // namespace

bool loadBmp(const std::string& path, RgbImage& image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BmpLayout l;
    if (!readLayout(file, l, error)) return false;
    const size_t stride = (size_t(l.width) * l.bits + 31) / 32 * 4;
    image.width = l.width;
    image.height = l.height;
    image.pixels.assign(size_t(l.width) * l.height * 3, 0);
    image.dpiX = std::round(l.pixelsPerMeterX * 0.0254);
    image.dpiY = std::round(l.pixelsPerMeterY * 0.0254);
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint32_t fileRow = l.topDown ? y : l.height - 1 - y;
        const uint8_t* row = &file[l.pixelOffset + fileRow * stride];
        uint8_t* out = &image.pixels[size_t(y) * l.width * 3];
        for (uint32_t x = 0; x < l.width; ++x, out += 3) {
            const uint8_t* bgr = row + x * 3;
            if (l.bits <= 8) {
                uint32_t index = pixelIndex(row, x, l.bits);
                if (index >= l.colours) index = 0;
                bgr = &file[l.paletteOffset + 4 * index];
            }
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
    }
    return true;
}

bool loadImageFile(const std::string& path, RgbImage& image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    char magic[4] = {};
    in.read(magic, 4);
    if (magic[0] == 'B' && magic[1] == 'M') return loadBmp(path, image, error);
    if (uint8_t(magic[0]) == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        return loadPng(path, image, error);
    if (magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6')) return loadPpm(path, image, error);
    return fail(error, path + ": not a BMP, PNG or PPM file");
}

}  // namespace simulator
