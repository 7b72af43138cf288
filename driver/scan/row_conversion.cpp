/*
 * Row conversion.  Pixels are taken from the most significant bits of a
 * byte first; the 8- and 64-colour types are table lookups into the fixed
 * palette, with no arithmetic on colour values.
 */
#include "row_conversion.h"

#include <string.h>

#include "core/scan_params.h"
#include "fixed_palette.h"

namespace {

// Four 2-bit levels become two bytes of two 4-bit pixels each.
void widenGrey4(const BYTE* line, WORD lineBytes, BYTE* row) {
    for (WORD i = 0; i < lineBytes; i++) {
        BYTE b = line[i];
        row[2 * i] = static_cast<BYTE>((((b >> 6) & 3) << 4) | ((b >> 4) & 3));
        row[2 * i + 1] = static_cast<BYTE>((((b >> 2) & 3) << 4) | (b & 3));
    }
}

void colour8(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        for (int pair = 0; pair < 4; pair++) {
            int high = 7 - 2 * pair, low = high - 1;
            BYTE first = FixedIndex8[((blue[i] >> high) & 1) * 4 + ((green[i] >> high) & 1) * 2 + ((red[i] >> high) & 1)];
            BYTE second = FixedIndex8[((blue[i] >> low) & 1) * 4 + ((green[i] >> low) & 1) * 2 + ((red[i] >> low) & 1)];
            *row++ = static_cast<BYTE>((first << 4) | second);
        }
    }
}

void colour64(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        for (int shift = 6; shift >= 0; shift -= 2)
            *row++ = FixedIndex64[((blue[i] >> shift) & 3) * 16 + ((green[i] >> shift) & 3) * 4 + ((red[i] >> shift) & 3)];
    }
}

void fullColour(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        *row++ = blue[i];
        *row++ = green[i];
        *row++ = red[i];
    }
}

}  // namespace

void convertRow(const ScanGeometry& g, const BYTE* lines, WORD lineBytes, BYTE* row) {
    const BYTE* green = lines;
    const BYTE* red = lines + g.planeLineBytes;
    const BYTE* blue = lines + 2 * g.planeLineBytes;
    switch (g.dataType) {
    case DataTypeMonochrome:
    case DataTypeGrey16:
    case DataTypeGrey256: memcpy(row, lines, lineBytes); break;
    case DataTypeGrey4: widenGrey4(lines, lineBytes, row); break;
    case DataTypeColour8: colour8(green, red, blue, g.planeLineBytes, row); break;
    case DataTypeColour64: colour64(green, red, blue, g.planeLineBytes, row); break;
    case DataTypeFullColour: fullColour(green, red, blue, g.planeLineBytes, row); break;
    default: break;   // 256 colours never become rows here
    }
}
