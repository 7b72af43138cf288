// A reader of binary portable pixmaps (P6, colour) and greymaps (P5) as
// documents for the virtual scanner.  Samples of one or two bytes (maxval
// above 255, most significant byte first) are scaled to 8 bits.  The format
// carries no resolution, so the document's dpi comes from elsewhere.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "simulator/document.h"

namespace simulator {

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Reads one decimal header field, skipping whitespace and # comments.
bool headerNumber(const std::vector<uint8_t>& file, size_t& at, uint32_t& value) {
    for (;;) {
        while (at < file.size() && std::isspace(file[at])) ++at;
        if (at >= file.size() || file[at] != '#') break;
        while (at < file.size() && file[at] != '\n' && file[at] != '\r') ++at;
    }
    if (at >= file.size() || !std::isdigit(file[at])) return false;
    uint64_t v = 0;
    while (at < file.size() && std::isdigit(file[at]) && v <= 0xFFFFFFFF) v = v * 10 + (file[at++] - '0');
    if (v > 0xFFFFFFFF) return false;
    value = uint32_t(v);
    return true;
}

}  // namespace

bool loadPpm(const std::string& path, RgbImage& image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6'))
        return fail(error, path + ": not a binary PPM or PGM file");
    const unsigned channels = file[1] == '6' ? 3 : 1;
    size_t at = 2;
    uint32_t width = 0, height = 0, maxval = 0;
    if (!headerNumber(file, at, width) || !headerNumber(file, at, height) ||
        !headerNumber(file, at, maxval) || at >= file.size() || !std::isspace(file[at]))
        return fail(error, path + ": damaged PPM header");
    ++at;  // the single whitespace byte before the raster
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return fail(error, path + ": unsupported PPM size");
    if (maxval == 0 || maxval > 65535) return fail(error, path + ": unsupported PPM maxval");
    const unsigned sampleBytes = maxval > 255 ? 2 : 1;
    const uint64_t samples = uint64_t(width) * height * channels;
    if (at + samples * sampleBytes > file.size()) return fail(error, path + ": PPM file is truncated");

    image.width = width;
    image.height = height;
    image.dpiX = image.dpiY = 0;
    image.pixels.resize(size_t(width) * height * 3);
    for (uint64_t i = 0; i < uint64_t(width) * height; ++i) {
        for (unsigned c = 0; c < 3; ++c) {
            const size_t sample = size_t(i * channels + (channels == 3 ? c : 0));
            const uint8_t* p = &file[at + sample * sampleBytes];
            const uint32_t v = sampleBytes == 2 ? uint32_t(p[0] << 8 | p[1]) : p[0];
            image.pixels[size_t(i) * 3 + c] = uint8_t((std::min(v, maxval) * 255 + maxval / 2) / maxval);
        }
    }
    return true;
}

}  // namespace simulator
