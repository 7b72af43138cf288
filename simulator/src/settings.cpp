// Settings commands: parameter counts per generation and value checks.
#include "simulator/settings.h"

namespace simulator {

namespace {

// Low byte first: 0x2C 0x01 gives 0x2C + 0x01 * 256 = 300.
uint16_t word(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }

bool oneOf(uint8_t v, std::initializer_list<uint8_t> allowed) {
    for (uint8_t a : allowed)
        if (v == a) return true;
    return false;
}

// Four codes pass for either generation; the four from 0x80 up pass only when the generation is
// OptionUnit.
bool validHalftone(Generation generation, uint8_t v) {
    if (oneOf(v, {0x00, 0x10, 0x20, 0x01})) return true;
    return generation == Generation::OptionUnit && oneOf(v, {0x80, 0x90, 0xA0, 0xB0});
}

// The eight bytes are four words: left, top, width, height. Both sizes are checked before the
// first write, so a refused area leaves the previous one whole. A width of 12 fails, since at one
// bit a pixel it would fill a byte and a half.
bool applyArea(ScanSettings& s, const uint8_t* b) {
    const uint16_t width = word(b + 4), height = word(b + 6);
    // Lines go out in whole bytes at every depth, so the width must be a
    // multiple of 8 pixels.
    if (width == 0 || height == 0 || width % 8 != 0) return false;
    s.areaLeft = word(b);
    s.areaTop = word(b + 2);
    s.areaWidth = width;
    s.areaHeight = height;
    return true;
}

}   // namespace

// Returns -1 for a letter the generation does not know, which differs from 0, a known command that
// takes no parameters.
int parameterCount(Generation generation, uint8_t letter) {
    switch (letter) {
    case command::ColourMode:
    case command::ComponentBits:
    case command::Halftone:
    case command::Brightness:
    case command::Gamma:
    case command::ColourCorrection: return 1;
    case command::Resolution: return 4;
    case command::Zoom: return 2;
    case command::Area: return 8;
    case command::Start: return 0;
    default: break;
    }
    // The letters below exist only for the OptionUnit generation; any other gets -1 for them.
    if (generation != Generation::OptionUnit) return -1;
    switch (letter) {
    case command::Sharpness:
    case command::ScanMode:
    case command::OptionUnit:
    case command::BlockLines: return 1;
    case command::Status: return 0;
    default: return -1;
    }
}

// The count check also refuses letters unknown to the generation, because their -1 matches no real
// count. Each case tests its values before storing, so false means s is unchanged.
bool applySetting(const ModelConstants& model, ScanSettings& s, uint8_t letter, const uint8_t* b, size_t count) {
    if (int(count) != parameterCount(model.generation, letter)) return false;
    // Brightness and sharpness arrive as two's complement: 0xFD reads as -3, which brightness
    // accepts and sharpness refuses.
    const int8_t signedValue = int8_t(b[0]);
    switch (letter) {
    case command::ColourMode:
        if (!oneOf(b[0], {PageSequential, LineSequential, DropoutNone, DropoutRed, DropoutGreen, DropoutBlue}))
            return false;
        s.colourMode = b[0];
        return true;
    case command::ComponentBits:
        if (!oneOf(b[0], {1, 2, 4, 8})) return false;
        s.componentBits = b[0];
        return true;
    case command::Resolution:
        // Both axes must pass before either is stored, so a bad second word cannot leave a mixed
        // pair.
        if (!acceptsResolution(model, word(b)) || !acceptsResolution(model, word(b + 2))) return false;
        s.resolutionX = word(b);
        s.resolutionY = word(b + 2);
        return true;
    case command::Zoom:
        if (b[0] < 50 || b[0] > 200 || b[1] < 50 || b[1] > 200) return false;
        s.zoomX = b[0];
        s.zoomY = b[1];
        return true;
    case command::Area: return applyArea(s, b);
    case command::Halftone:
        if (!validHalftone(model.generation, b[0])) return false;
        s.halftone = b[0];
        return true;
    case command::Brightness:
        if (signedValue < -3 || signedValue > 3) return false;
        s.brightness = signedValue;
        return true;
    case command::Gamma:
        if (!oneOf(b[0], {0x01, 0x02, 0x00, 0x10, 0x20})) return false;
        s.gamma = b[0];
        return true;
    case command::ColourCorrection:
        if (!oneOf(b[0], {0x80, 0x10, 0x20, 0x40})) return false;
        s.colourCorrection = b[0];
        return true;
    case command::Sharpness:
        if (signedValue < -2 || signedValue > 2) return false;
        s.sharpness = signedValue;
        return true;
    case command::ScanMode:
        if (b[0] > 1) return false;
        s.scanMode = b[0];
        return true;
    case command::BlockLines:
        if (b[0] == 0) return false;
        s.blockLines = b[0];
        return true;
    // Start, Status and OptionUnit have a parameter count but no setting here, so they end up
    // refused even with the right count.
    default: return false;
    }
}

}   // namespace simulator
