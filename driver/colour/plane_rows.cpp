#include "plane_rows.h"

#include "colour/fixed_palette.h"
#include "colour_cache.h"
#include "colour_histogram.h"
#include "core/scan_params.h"

namespace {

// Built for SSSE3 as well as for any processor; the loader picks the build
// for the one it runs on.  (clang has no per-function optimisation level; it
// vectorises at the build's.)
#if defined(__clang__)
#define KD_SHUFFLED_TOO __attribute__((target_clones("ssse3", "default")))
#else
#define KD_SHUFFLED_TOO __attribute__((target_clones("ssse3", "default"), optimize("O3")))
#endif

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
// answers nearly every pixel.  (The planes and the row never overlap; said
// so, the planes are not read again after every byte stored.)
void colour256(const BYTE* __restrict green, const BYTE* __restrict red, const BYTE* __restrict blue, WORD bytes,
               BYTE* __restrict row) {
    // A search stores its answer in the cache: the second key is looked up
    // after the first one's answer is in.
    const WORD* entries = colourCache.entries;
    for (size_t i = 0; i < bytes; i++) {
        const WORD first = static_cast<WORD>(((blue[i] & 0xF0) << 4) | (green[i] & 0xF0) | (red[i] >> 4));
        const WORD second = static_cast<WORD>(((blue[i] & 0x0F) << 8) | ((green[i] & 0x0F) << 4) | (red[i] & 0x0F));
        WORD entry = entries[first];
        row[2 * i] = entry != 0 ? static_cast<BYTE>(entry - 1) : searchNearestIndex(first);
        entry = entries[second];
        row[2 * i + 1] = entry != 0 ? static_cast<BYTE>(entry - 1) : searchNearestIndex(second);
    }
}

// The file's 24-bit pixels are blue, green, red.  With SSSE3 the compiler
// makes the interleave byte shuffles, several times faster.
KD_SHUFFLED_TOO void fullColour(const BYTE* __restrict green, const BYTE* __restrict red, const BYTE* __restrict blue,
                                WORD bytes, BYTE* __restrict row) {
    for (size_t i = 0; i < bytes; i++) {
        row[3 * i] = blue[i];
        row[3 * i + 1] = green[i];
        row[3 * i + 2] = red[i];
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
