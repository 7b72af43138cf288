// The row order every reader keeps, and the choice of reader by a file's
// first bytes.
#include "simulator/image_rows.h"

#include <cstdio>
#include <cstring>

namespace simulator {

// Hands out a picture's rows in order, whatever the format. nextPixels and skipTo share row_,
// which moves on only after decodeRow or skipRow succeeds, so a reader still sees the current
// row's number inside them. The first failure sets failed_, after which nextPixels gives only
// null. nextRow builds on nextPixels, copying the row out and turning blue-first pixels into RGB.
const uint8_t* ImageRows::nextPixels() {
    if (failed_ || row_ >= height_) return nullptr;
    const uint8_t* pixels = decodeRow();
    if (!pixels) {
        failed_ = true;
        return nullptr;
    }
    ++row_;
    return pixels;
}

bool ImageRows::nextRow(uint8_t* rgb) {
    const uint8_t* pixels = nextPixels();
    if (!pixels) return false;
    if (order_ == PixelOrder::Rgb) {
        std::memcpy(rgb, pixels, size_t(width_) * 3);
        return true;
    }
    for (uint32_t x = 0; x < width_; ++x, pixels += 3, rgb += 3)
        rgb[0] = pixels[2], rgb[1] = pixels[1], rgb[2] = pixels[0];
    return true;
}

// A target at or before row_ succeeds without moving. With height 10 and row_ 8, skipTo(10)
// succeeds, while skipTo(12) skips rows 8 and 9 and then returns false.
bool ImageRows::skipTo(uint32_t row) {
    while (row_ < row) {
        if (failed_ || row_ >= height_) return false;
        if (!skipRow()) return failed_ = true, false;
        ++row_;
    }
    return true;
}

uint8_t* ImageRows::rowBuffer() {
    buffer_.resize(size_t(width_) * 3);
    return buffer_.data();
}

bool ImageRows::fail(const std::string& why) {
    error_ = why;
    return false;
}

std::unique_ptr<ImageRows> openImageRows(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    unsigned char magic[4] = {};
    // A shorter file may still match on two bytes; PNG needs all four.
    const size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return openBmpRows(path, error);
    if (got == 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        return openPngRows(path, error);
    if (got >= 2 && magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6')) return openPnmRows(path, error);
    if (error) *error = path + ": not a BMP, PNG or PPM file";
    return nullptr;
}

}   // namespace simulator
