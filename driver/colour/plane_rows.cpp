#include "plane_rows.h"

#include "colour/fixed_palette.h"
#include "colour_cache.h"
#include "colour_histogram.h"
#include "core/scan_params.h"

namespace {

// 1-bit components: eight pixels a position, two pixels an output byte.
void colour8(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        for (int high = 7; high > 0; high -= 2) {
            int low = high - 1;
            BYTE first =
                FixedIndex8[((blue[i] >> high) & 1) * 4 + ((green[i] >> high) & 1) * 2 + ((red[i] >> high) & 1)];
            BYTE second = FixedIndex8[((blue[i] >> low) & 1) * 4 + ((green[i] >> low) & 1) * 2 + ((red[i] >> low) & 1)];
            *row++ = static_cast<BYTE>((first << 4) | second);
        }
    }
}

// 2-bit components: four pixels a position, one output byte each.
void colour64(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++)
        for (int shift = 6; shift >= 0; shift -= 2)
            *row++ =
                FixedIndex64[((blue[i] >> shift) & 3) * 16 + ((green[i] >> shift) & 3) * 4 + ((red[i] >> shift) & 3)];
}

// 4-bit components: the high nibbles make the first pixel, the low ones the
// second.  The keys are put together from the nibbles in place; the cache
// answers nearly every pixel.
void colour256(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        WORD first = static_cast<WORD>(((blue[i] & 0xF0) << 4) | (green[i] & 0xF0) | (red[i] >> 4));
        WORD second = static_cast<WORD>(((blue[i] & 0x0F) << 8) | ((green[i] & 0x0F) << 4) | (red[i] & 0x0F));
        row[0] = nearestIndexCached(first);
        row[1] = nearestIndexCached(second);
        row += 2;
    }
}

// The file's 24-bit pixels are blue, green, red.
void fullColour(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        *row++ = blue[i];
        *row++ = green[i];
        *row++ = red[i];
    }
}

}   // namespace

void convertPlanes(WORD dataType, const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    switch (dataType) {
    case DataTypeColour8: colour8(green, red, blue, bytes, row); break;
    case DataTypeColour64: colour64(green, red, blue, bytes, row); break;
    case DataTypeColour256: colour256(green, red, blue, bytes, row); break;
    case DataTypeFullColour: fullColour(green, red, blue, bytes, row); break;
    default: break;   // no other type has colour lines
    }
}
