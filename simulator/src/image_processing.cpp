// Tone, colour and halftone processing of the virtual scanner.  The scanner's
// curves are not published, so these are simple, predictable choices: the
// defaults (CRT colour correction, CRT B density, brightness 0, sharpness 0)
// leave values untouched, and the other settings move them visibly.
#include "simulator/image_processing.h"

#include <algorithm>
#include <cmath>

namespace simulator {

namespace {

uint8_t clampByte(int v) { return uint8_t(std::min(255, std::max(0, v))); }

// Brightness moves every value by this much per step.
constexpr int BrightnessStep = 24;

// Threshold matrices of the ordered halftones, values 0 .. cells-1.
struct Matrix {
    int width, height;
    std::vector<int> cells;
    int at(uint32_t x, uint32_t y) const { return cells[(y % height) * width + (x % width)]; }
    // distinct thresholds: a cell may repeat its pattern (8 x 4 dot)
    int levels() const { return *std::max_element(cells.begin(), cells.end()) + 1; }
};

const Matrix& bayer4() {
    static const Matrix m{4, 4, {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5}};
    return m;
}

const Matrix& spiral4() {
    static const Matrix m{4, 4, {12, 11, 10, 9, 13, 2, 1, 8, 14, 3, 0, 7, 15, 4, 5, 6}};
    return m;
}

const Matrix& dot4() {
    static const Matrix m{4, 4, {12, 5, 6, 13, 4, 0, 1, 7, 11, 3, 2, 8, 15, 10, 9, 14}};
    return m;
}

// Two 4x4 dots side by side, the second half a cell lower: a 45-degree screen.
const Matrix& dot8x4() {
    static const Matrix m = [] {
        Matrix r{8, 4, std::vector<int>(32)};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) r.cells[y * 8 + x] = x < 4 ? dot4().at(x, y) : dot4().at(x - 4, (y + 2) % 4);
        return r;
    }();
    return m;
}

const Matrix& screen8() {
    static const Matrix m{8, 8, {24, 10, 12, 26, 35, 47, 49, 37, 8,  0,  2,  14, 45, 59, 61, 51, 22, 6,  4,  16, 43, 57,
                                 63, 53, 30, 20, 18, 28, 33, 41, 55, 39, 34, 46, 48, 36, 25, 11, 13, 27, 44, 58, 60, 50,
                                 9,  1,  3,  15, 42, 56, 62, 52, 23, 7,  5,  17, 32, 40, 54, 38, 31, 21, 19, 29}};
    return m;
}

const Matrix* orderedMatrix(uint8_t code) {
    switch (code) {
    case halftone::Screen: return &screen8();
    case halftone::Bayer: return &bayer4();
    case halftone::Spiral: return &spiral4();
    case halftone::Dot4x4: return &dot4();
    case halftone::Dot8x4: return &dot8x4();
    default: return nullptr;
    }
}

bool diffuses(uint8_t code) { return code == halftone::HardTone || code == halftone::SoftTone; }

}   // namespace

Rgb correctColour(uint8_t correction, Rgb in) {
    auto each = [&](auto f) { return Rgb{f(in.r), f(in.g), f(in.b)}; };
    const int mean = (in.r + in.g + in.b) / 3;
    switch (correction) {
    case 0x10:   // impact printer: its ink spreads, so the scan is lighter
        return each([](uint8_t c) { return clampByte(c + (255 - c) / 4); });
    case 0x20:   // thermal transfer: weak colours, so saturation is raised
        return each([&](uint8_t c) { return clampByte(mean + (c - mean) * 5 / 4); });
    case 0x40:   // ink-jet: bright ink, so the scan is a little darker
        return each([](uint8_t c) { return clampByte(c - c / 8); });
    default:   // 0x80 CRT display: as read
        return in;
    }
}

uint8_t readGrey(uint8_t dropout, Rgb in) {
    const int channel = dropoutChannel(dropout);
    const uint8_t components[3] = {in.r, in.g, in.b};
    return channel < 0 ? luminance(in.r, in.g, in.b) : components[channel];
}

int dropoutChannel(uint8_t dropout) {
    switch (dropout) {
    case DropoutRed: return 0;
    case DropoutGreen: return 1;
    case DropoutBlue: return 2;
    default: return -1;
    }
}

uint8_t applyTone(int8_t brightness, uint8_t gamma, uint8_t value) {
    const int v = clampByte(value + BrightnessStep * brightness);
    const double x = v / 255.0;
    switch (gamma) {
    case 0x01: return clampByte((v - 128) * 2 + 128);                            // CRT A: line art
    case 0x00: return clampByte(int(std::lround(255 * std::pow(x, 1.5))));       // printer A: dense
    case 0x10: return clampByte(int(std::lround(255 * std::pow(x, 1 / 1.5))));   // printer B: light
    case 0x20: return clampByte(int(std::lround(255 * std::pow(x, 1.2))));       // printer C
    default: return uint8_t(v);                                                  // CRT B: linear
    }
}

uint8_t sharpen(int8_t sharpness, uint8_t centre, uint8_t up, uint8_t down, uint8_t left, uint8_t right) {
    const int edge = 4 * centre - up - down - left - right;
    return clampByte(centre + sharpness * edge / 8);
}

Quantiser::Quantiser(uint8_t halftoneCode, uint8_t componentBits, uint32_t width)
    : code_(halftoneCode),
      bits_(componentBits),
      width_(width),
      errorThisRow_(width + 2, 0),
      errorNextRow_(width + 2, 0) {}

// Halftoning only applies where a component has one or two bits.
bool Quantiser::dependsOnRow() const { return bits_ <= 2 && (diffuses(code_) || orderedMatrix(code_)); }

void Quantiser::quantiseRow(uint32_t row, const uint8_t* values, uint8_t* levels) {
    if (bits_ <= 2 && diffuses(code_)) return diffuseRow(values, levels);
    if (bits_ <= 2 && orderedMatrix(code_)) return orderedRow(row, values, levels);
    for (uint32_t x = 0; x < width_; ++x) levels[x] = uint8_t(values[x] >> (8 - bits_));
}

// Floyd-Steinberg error diffusion to the nearest level.  Soft tone first
// pulls the values a quarter of the way toward mid-grey.
void Quantiser::diffuseRow(const uint8_t* values, uint8_t* levels) {
    const int top = (1 << bits_) - 1;
    std::swap(errorThisRow_, errorNextRow_);
    std::fill(errorNextRow_.begin(), errorNextRow_.end(), 0);
    for (uint32_t x = 0; x < width_; ++x) {
        int v = values[x];
        if (code_ == halftone::SoftTone) v = 128 + (v - 128) * 3 / 4;
        const int wanted = v * 16 + errorThisRow_[x + 1];
        const int level = std::min(top, std::max(0, (wanted * top + 255 * 8) / (255 * 16)));
        levels[x] = uint8_t(level);
        const int error = wanted - level * 255 * 16 / top;
        errorThisRow_[x + 2] += error * 7 / 16;
        errorNextRow_[x] += error * 3 / 16;
        errorNextRow_[x + 1] += error * 5 / 16;
        errorNextRow_[x + 2] += error / 16;
    }
}

// Ordered dither: the cell's threshold, (m + 1/2) / cells of a level step,
// is added before truncating to a level.
void Quantiser::orderedRow(uint32_t row, const uint8_t* values, uint8_t* levels) {
    const Matrix& m = *orderedMatrix(code_);
    const int top = (1 << bits_) - 1;
    const int cells = m.levels();
    for (uint32_t x = 0; x < width_; ++x) {
        const int t = 2 * m.at(x, row) + 1;
        const int level = (values[x] * top * cells * 2 + t * 255) / (255 * cells * 2);
        levels[x] = uint8_t(std::min(top, level));
    }
}

void packLevels(const uint8_t* levels, uint32_t count, uint8_t bits, uint8_t* out) {
    if (bits == 8) {
        std::copy(levels, levels + count, out);
        return;
    }
    const uint32_t perByte = 8 / bits;
    for (uint32_t i = 0; i < count / perByte; ++i) {
        uint8_t byte = 0;
        for (uint32_t k = 0; k < perByte; ++k) byte = uint8_t((byte << bits) | levels[i * perByte + k]);
        out[i] = byte;
    }
}

}   // namespace simulator
