/*
 * Converts between preview pixels, output pixels and the text of the size edits. The dialog's
 * resolution and zoom come from the SetupState passed in, while the preview's scale, the unit, the
 * device limits and the model's list are read from shared blocks. Those blocks and the dialog
 * state are only read here, so the results follow whatever they hold at the time of the call.
 * Outgoing sizes pass through outputSizeValue and then formatHundredths; typed ones come back
 * through parseHundredths.
 */
#include "area_arithmetic.h"

#include <string.h>

#include "core/library_state.h"
#include "core/working_params.h"
#include "models/model_profile.h"
#include "setup_state.h"

// Positions count from 1, as the sliders do. The -1 that positionOfResolution returns for an
// unlisted value falls outside the range and gives 100 instead of indexing before the array.
WORD resolutionAt(int16_t position) {
    if (position < 1 || position > modelProfile.resolutionCount) return 100;
    return modelProfile.resolutions[position - 1];
}

int16_t positionOfResolution(WORD dpi) {
    for (int16_t i = 0; i < modelProfile.resolutionCount; i++)
        if (modelProfile.resolutions[i] == dpi) return (int16_t)(i + 1);
    return -1;
}

LONG axisResolution(const SetupState& s, Axis axis) {
    return resolutionAt(axis == Horizontal ? s.resolutionXPosition : s.resolutionYPosition);
}

LONG axisZoom(const SetupState& s, Axis axis) { return axis == Horizontal ? s.zoomXPercent : s.zoomYPercent; }

namespace {

LONG previewResolution(Axis axis) {
    return getWord(previewParams, axis == Horizontal ? ResolutionXOffset : ResolutionYOffset);
}
LONG previewZoom(Axis axis) { return getWord(previewParams, axis == Horizontal ? ZoomXOffset : ZoomYOffset); }
WORD infoWord(unsigned offset) { return getWord(library.infoImage, offset); }

}   // namespace

// A preview block without scale (never filled) gives 0 rather than a division by zero.
LONG previewToOutput(const SetupState& s, LONG v, Axis axis) {
    LONG pr = previewResolution(axis), pz = previewZoom(axis);
    if (pr == 0 || pz == 0) return 0;
    // The order of the divisions is part of the result. For v = 10 from 75 dpi to 200 dpi and zoom
    // 100 to 200, 2000 / 75 gives 26 and then 52, where a single division at the end would give
    // 53.
    return (v * axisResolution(s, axis)) / pr * axisZoom(s, axis) / pz;
}

// Mirrors previewToOutput with the scales exchanged. Both truncate, so a value sent there and back
// can come out smaller.
LONG outputToPreview(const SetupState& s, LONG v, Axis axis) {
    LONG r = axisResolution(s, axis), z = axisZoom(s, axis);
    if (z == 0) return 0;
    return (v * previewResolution(axis)) / r * previewZoom(axis) / z;
}

LONG sourceMaximum(Axis axis, bool flatbedOnly) {
    bool horizontal = axis == Horizontal;
    if (!flatbedOnly && hasOptionUnits(modelProfile)) {
        if (workingParams[UseTransparencyUnitOffset] != 0)
            return infoWord(horizontal ? TransparencyMaxWidthOffset : TransparencyMaxHeightOffset);
        if (workingParams[UseFeederOffset] != 0)
            return infoWord(horizontal ? FeederMaxWidthOffset : FeederMaxHeightOffset);
    }
    return infoWord(horizontal ? FlatbedMaxWidthOffset : FlatbedMaxHeightOffset);
}

// Divides last, and does not round to 8; fullSourceSize divides by the base resolution before it
// applies the zoom. The two can therefore differ for the same source.
LONG sourceExtent(const SetupState& s, Axis axis) {
    return sourceMaximum(axis, false) * axisZoom(s, axis) * axisResolution(s, axis) / modelProfile.baseResolution / 100;
}

// NoOutputLimit marks an axis without a limit and must be tested before the comparison, or it
// would be taken for a size.
LONG limitedExtent(LONG extent, Axis axis) {
    WORD limit = infoWord(axis == Horizontal ? OutputWidthLimitOffset : OutputHeightLimitOffset);
    if (limit != NoOutputLimit && extent > limit) return limit;
    return extent;
}

WORD minimumSize(Axis axis) { return infoWord(axis == Horizontal ? MinAreaWidthOffset : MinAreaHeightOffset); }

WORD previewExtentOf(Axis axis) {
    return axis == Horizontal ? modelProfile.previewExtent.width : modelProfile.previewExtent.height;
}

// Widths are cut to a multiple of 8 pixels, heights are not. A source of 2550 at base 300, taken
// at 100 dpi and zoom 150, gives 850, then 1275, and as a width 1272.
LONG fullSourceSize(const SetupState& s, Axis axis, bool flatbedOnly) {
    LONG size = sourceMaximum(axis, flatbedOnly) * axisResolution(s, axis) / modelProfile.baseResolution *
                axisZoom(s, axis) / 100;
    return axis == Horizontal ? floor8(size) : size;
}

// 300 pixels at 300 dpi give 254 in centimetres (2.54) and 100 in inches (1.00). Dots are also
// scaled by 100, so that formatHundredths can handle the three units alike.
LONG outputSizeValue(const SetupState& s, LONG pixels, Axis axis) {
    switch (workingParams[UnitOffset]) {
    case 0: return 254 * pixels / axisResolution(s, axis);
    case 1: return 100 * pixels / axisResolution(s, axis);
    default: return 100 * pixels;
    }
}

// Works on the digit string and inserts the separator by position. With two decimals and a point,
// 1234 becomes "12.34" and 5 becomes "0.05"; for dots the decimals are dropped, so 64000 becomes
// "640". Negative values show as zero, and the copy at the end cuts the text to the caller's size.
void formatHundredths(const SetupState& s, LONG value, char* text, int16_t size) {
    char digits[16];
    wsprintf(digits, "%lu", (DWORD)(value < 0 ? 0 : value));
    int16_t length = (int16_t)strlen(digits);
    int16_t d = s.decimals;
    char out[40];
    if (workingParams[UnitOffset] == 2) {
        if (length <= d)
            strcpy(out, "0");
        else {
            memcpy(out, digits, static_cast<size_t>(length - d));
            out[length - d] = '\0';
        }
    } else if (length <= d) {
        strcpy(out, "0");
        strcat(out, s.decimalSeparator);
        size_t at = strlen(out);
        for (int16_t i = 0; i < d - length; i++) out[at++] = '0';
        out[at] = '\0';
        strcat(out, digits);
    } else {
        memcpy(out, digits, static_cast<size_t>(length - d));
        out[length - d] = '\0';
        strcat(out, s.decimalSeparator);
        strcat(out, digits + (length - d));
    }
    lstrcpyn(text, out, size);
}

// Optional blanks, an optional sign, digits; stops at anything else; no
// digits read as 0.  Saturates instead of overflowing.
LONG readInteger(const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    LONG value = 0;
    // The test runs before the multiplication: up to 99999999 another digit still fits, beyond
    // that the value stays at 999999999.
    for (; *text >= '0' && *text <= '9'; text++) value = value > 99999999 ? 999999999 : value * 10 + (*text - '0');
    return negative ? -value : value;
}

bool parseHundredths(const SetupState& s, const char* text, LONG* value) {
    if (text[0] == '\0') return false;
    // An empty separator must not reach strstr, which would find it at the very start of the text.
    const char* separator = s.decimalSeparator[0] ? strstr(text, s.decimalSeparator) : NULL;
    if (separator == NULL) {
        LONG whole = readInteger(text);
        if (whole == -1) return false;
        // Far beyond any size (later clamped to 0xFFFFFF): keeps the product in range.
        if (whole > 10000000) whole = 10000000;
        if (whole < -10000000) whole = -10000000;
        *value = whole * 100;
        return true;
    }
    char joined[96];
    size_t before = (size_t)(separator - text);
    // 63 characters, at most 16 decimals and the terminator stay within the 96 bytes of joined.
    if (before > 63) before = 63;
    memcpy(joined, text, before);
    const char* after = separator + strlen(s.decimalSeparator);
    size_t at = before;
    // Takes exactly the configured number of decimals, filling with zeros and dropping the rest.
    // With two decimals "12.5" becomes "1250" and "12.345" becomes "1234", so the joined digits
    // read directly as the scaled value.
    for (int16_t i = 0; i < s.decimals && i < 16; i++) joined[at++] = *after ? *after++ : '0';
    joined[at] = '\0';
    LONG result = readInteger(joined);
    if (result == -1) return false;
    *value = result;
    return true;
}
