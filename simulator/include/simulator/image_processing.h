// The scanner's own image processing, in the order the scanner applies it:
// colour correction (colour) or drop-out (grey), brightness, density
// correction, edge enhancement, and finally the reduction of each component
// to the requested depth by halftoning or dithering.
#ifndef SIMULATOR_IMAGE_PROCESSING_H
#define SIMULATOR_IMAGE_PROCESSING_H

#include <cstdint>
#include <vector>

#include "simulator/document.h"
#include "simulator/settings.h"

namespace simulator {

// Halftone codes of the ESC B setting.
namespace halftone {
constexpr uint8_t HardTone = 0x00;
constexpr uint8_t SoftTone = 0x10;
constexpr uint8_t Screen = 0x20;
constexpr uint8_t None = 0x01;
constexpr uint8_t Bayer = 0x80;
constexpr uint8_t Spiral = 0x90;
constexpr uint8_t Dot4x4 = 0xA0;
constexpr uint8_t Dot8x4 = 0xB0;
}   // namespace halftone

Rgb correctColour(uint8_t correction, Rgb in);
// The grey a monochrome or grey scan reads: the drop-out colour's own
// channel (so that ink of that colour reads as paper), else luminance.
uint8_t readGrey(uint8_t dropout, Rgb in);
// The same over whole lines: the component a drop-out reads (0 red, 1
// green, 2 blue), or -1 for luminance.
int dropoutChannel(uint8_t dropout);
inline uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) { return uint8_t((77 * r + 150 * g + 29 * b) >> 8); }
// Brightness step and density correction of one component.
uint8_t applyTone(int8_t brightness, uint8_t gamma, uint8_t value);
// Edge enhancement of one value from its four neighbours.
uint8_t sharpen(int8_t sharpness, uint8_t centre, uint8_t up, uint8_t down, uint8_t left, uint8_t right);

// Reduces one component plane to componentBits levels, row after row (the
// error-diffusion halftones carry error from each row into the next, so rows
// must be given in order starting with row 0).
class Quantiser {
public:
    Quantiser(uint8_t halftoneCode, uint8_t componentBits, uint32_t width);
    // values: width 8-bit values; levels: width levels 0 .. 2^bits - 1
    void quantiseRow(uint32_t row, const uint8_t* values, uint8_t* levels);
    // Whether a row's levels depend on more than its values (on its place
    // under a dither matrix, or on the error carried from earlier rows).
    bool dependsOnRow() const;

private:
    void diffuseRow(const uint8_t* values, uint8_t* levels);
    void orderedRow(uint32_t row, const uint8_t* values, uint8_t* levels);

    uint8_t code_;
    uint8_t bits_;
    uint32_t width_;
    std::vector<int> errorThisRow_, errorNextRow_;
};

// Packs levels of componentBits bits each, the first pixel in the most
// significant bits of a byte.
void packLevels(const uint8_t* levels, uint32_t count, uint8_t bits, uint8_t* out);

}   // namespace simulator

#endif
