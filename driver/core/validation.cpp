/*
 * The checks of a parameter block, in their fixed order, against the
 * current information image (whose output width limit the setup dialog may
 * have rewritten) and the model's resolution set.  The arithmetic is the
 * old driver's: 32-bit products, results taken as unsigned 16-bit values.
 */
#include "validation.h"

#include <initializer_list>

#include "library_state.h"
#include "models/model_profile.h"
#include "platform.h"

namespace {

bool isOneOf(unsigned value, std::initializer_list<unsigned> accepted) {
    for (unsigned a : accepted)
        if (value == a) return true;
    return false;
}

bool isOfferedResolution(WORD dpi) {
    for (unsigned i = 0; i < modelProfile.resolutionCount; ++i)
        if (modelProfile.resolutions[i] == dpi) return true;
    return false;
}

struct SourceExtent {
    WORD width;
    WORD height;
};

// The maximum area of the chosen source, in base-resolution pixels.
SourceExtent sourceMaximum(const BYTE* params) {
    const BYTE* info = library.infoImage;
    SourceExtent extent = {getWord(info, FlatbedMaxWidthOffset), getWord(info, FlatbedMaxHeightOffset)};
    if (!hasOptionUnits(modelProfile)) return extent;
    // Transparency is tested first and wins when both flags are set.
    if (getByte(params, UseTransparencyUnitOffset) != 0)
        return {getWord(info, TransparencyMaxWidthOffset), getWord(info, TransparencyMaxHeightOffset)};
    if (getByte(params, UseFeederOffset) != 0)
        return {getWord(info, FeederMaxWidthOffset), getWord(info, FeederMaxHeightOffset)};
    return extent;
}

// Converts a source maximum to output pixels at the chosen resolution and zoom percentage.
// Multiplying before dividing keeps the fraction: 150 dpi at 200 percent with a maximum of 2400
// and a base resolution of 300 gives 72,000,000 / 300 / 100 = 2400. The profile's base resolution
// must not be zero.
WORD outputExtent(DWORD resolution, DWORD zoom, DWORD maximum) {
    DWORD scaled = resolution * zoom;
    return (WORD)(scaled * maximum / modelProfile.baseResolution / 100);
}

bool areaAcceptable(const BYTE* params) {
    const BYTE* info = library.infoImage;
    const WORD minWidth = getWord(info, MinAreaWidthOffset);
    const WORD minHeight = getWord(info, MinAreaHeightOffset);
    const WORD widthLimit = getWord(info, OutputWidthLimitOffset);
    const WORD heightLimit = getWord(info, OutputHeightLimitOffset);
    const SourceExtent source = sourceMaximum(params);
    const WORD ex = outputExtent(getWord(params, ResolutionXOffset), getWord(params, ZoomXOffset), source.width);
    const WORD ey = outputExtent(getWord(params, ResolutionYOffset), getWord(params, ZoomYOffset), source.height);
    const WORD left = getWord(params, AreaLeftOffset);
    const WORD top = getWord(params, AreaTopOffset);
    const WORD width = getWord(params, AreaWidthOffset);
    const WORD height = getWord(params, AreaHeightOffset);

    // The offset must leave room for the smallest area: with ex 2400 and a minimum of 8, left 2392
    // is the last one accepted.
    if (left > (WORD)(ex - minWidth)) return false;
    if (top > (WORD)(ey - minHeight) || width % 8 != 0) return false;
    // With no limit set the width may fill the room right of left, so ex 2400 and left 400 allow
    // 2000. Any other limit is itself the maximum.
    const WORD maxWidth = widthLimit != NoOutputLimit ? widthLimit : (WORD)(ex - left);
    if (width < minWidth || width > maxWidth) return false;
    const WORD maxHeight = heightLimit != NoOutputLimit ? heightLimit : (WORD)(ey - top);
    if (height < minHeight || height > maxHeight) return false;
    return true;
}

// The four codes with the top bit set are accepted on models with option units only.
bool halftoneAcceptable(BYTE halftone) {
    if (hasOptionUnits(modelProfile)) return isOneOf(halftone, {0x00, 0x01, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0});
    return isOneOf(halftone, {0x00, 0x01, 0x10, 0x20});
}

}   // namespace

// Resolution and zoom are checked before the area because areaAcceptable multiplies them. The
// linked flags, the spare byte and the reserved tail are not examined. The verdict also depends on
// library.infoImage, so a block accepted once can fail later if that image changes.
bool paramsAcceptable(const BYTE* p) {
    const bool optionUnits = hasOptionUnits(modelProfile);
    if (!isOneOf(getWord(p, DataTypeOffset), {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108}))
        return false;
    if (getByte(p, UnitOffset) > 2) return false;
    if (!isOfferedResolution(getWord(p, ResolutionXOffset))) return false;
    if (!isOfferedResolution(getWord(p, ResolutionYOffset))) return false;
    const WORD zoomX = getWord(p, ZoomXOffset), zoomY = getWord(p, ZoomYOffset);
    if (zoomX < 50 || zoomX > 200 || zoomY < 50 || zoomY > 200) return false;
    if (!areaAcceptable(p)) return false;
    if (!isOneOf(getByte(p, DropoutOffset), {0x00, 0x10, 0x20, 0x30})) return false;
    if (!isOneOf(getByte(p, ColourSequenceOffset), {1, 2})) return false;
    if (!halftoneAcceptable(getByte(p, HalftoneOffset))) return false;
    // Other models are not sent this byte or the scan mode by downloadSettings, so any value
    // passes there.
    if (optionUnits && !isOneOf(getByte(p, SharpnessOffset), {0x00, 0x01, 0x02, 0xFE, 0xFF})) return false;
    // Read as signed bytes, these are -3 to 3.
    if (!isOneOf(getByte(p, BrightnessOffset), {0x00, 0x01, 0x02, 0x03, 0xFD, 0xFE, 0xFF})) return false;
    if (!isOneOf(getByte(p, GammaOffset), {0x00, 0x01, 0x02, 0x10, 0x20})) return false;
    if (!isOneOf(getByte(p, ColourCorrectionOffset), {0x10, 0x20, 0x40, 0x80})) return false;
    if (optionUnits && getByte(p, ScanModeOffset) > 1) return false;
    const BYTE pages = getByte(p, PageCountOffset);
    if (pages < 1 || pages > 99) return false;
    return true;
}

// A block that cannot be locked counts as unacceptable. The verdict is stored before unlocking
// because params may not be used afterwards.
bool validateParams(HGLOBAL block) {
    const BYTE* params = static_cast<const BYTE*>(GlobalLock(block));
    if (params == NULL) return false;
    const bool acceptable = paramsAcceptable(params);
    GlobalUnlock(block);
    return acceptable;
}
