// The scanner's settings register: what each settings command stores, the
// values each command accepts, and the image type the settings add up to.
#ifndef SIMULATOR_SETTINGS_H
#define SIMULATOR_SETTINGS_H

#include <cstddef>
#include <cstdint>

#include "simulator/model.h"

namespace simulator {

// Command letters that follow ESC.
namespace command {
constexpr uint8_t ColourMode = 'C';
constexpr uint8_t ComponentBits = 'D';
constexpr uint8_t Resolution = 'R';
constexpr uint8_t Zoom = 'H';
constexpr uint8_t Area = 'A';
constexpr uint8_t Halftone = 'B';
constexpr uint8_t Brightness = 'L';
constexpr uint8_t Gamma = 'Z';
constexpr uint8_t ColourCorrection = 'M';
constexpr uint8_t Sharpness = 'Q';
constexpr uint8_t ScanMode = 'g';
constexpr uint8_t OptionUnit = 'e';
constexpr uint8_t BlockLines = 'd';
constexpr uint8_t Status = 'f';
constexpr uint8_t Start = 'G';
}   // namespace command

// The colour-mode byte: 1 and 2 choose colour (page- or line-sequential);
// 0x00, 0x10, 0x20, 0x30 choose monochrome or grey with that drop-out colour.
enum ColourModeValue : uint8_t {
    PageSequential = 1,
    LineSequential = 2,
    DropoutNone = 0x00,
    DropoutRed = 0x10,
    DropoutGreen = 0x20,
    DropoutBlue = 0x30,
};

struct ScanSettings {
    uint8_t colourMode = LineSequential;
    uint8_t componentBits = 8;
    uint16_t resolutionX = 100, resolutionY = 100;
    uint8_t zoomX = 100, zoomY = 100;
    uint16_t areaLeft = 0, areaTop = 0, areaWidth = 848, areaHeight = 1169;
    uint8_t halftone = 0x00;
    int8_t brightness = 0;
    uint8_t gamma = 0x02;
    uint8_t colourCorrection = 0x80;
    int8_t sharpness = 0;
    uint8_t scanMode = 0;
    // lines per data block asked by ESC d (option-unit generation)
    uint8_t blockLines = 1;

    bool colour() const { return colourMode == PageSequential || colourMode == LineSequential; }
    bool pageSequential() const { return colourMode == PageSequential; }
    unsigned planes() const { return colour() ? 3 : 1; }
    uint32_t planeLineBytes() const { return uint32_t(componentBits) * areaWidth / 8; }
    // output pixels per inch times 100 on each axis
    uint32_t samplingX() const { return uint32_t(resolutionX) * zoomX; }
    uint32_t samplingY() const { return uint32_t(resolutionY) * zoomY; }
};

// Number of parameter bytes a command letter takes on this generation; -1
// for a letter the generation does not know.  Commands without parameters
// (status, start) give 0.
int parameterCount(Generation generation, uint8_t letter);

// Checks and stores the parameter bytes of a settings command; false when
// a value is out of range (the scanner then answers with a refusal and
// keeps its previous setting).
bool applySetting(const ModelConstants& model, ScanSettings& settings, uint8_t letter, const uint8_t* bytes,
                  size_t count);

}   // namespace simulator

#endif
