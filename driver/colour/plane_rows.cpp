#include "plane_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "colour/fixed_palette.h"
#include "colour_cache.h"
#include "colour_histogram.h"
#include "core/scan_params.h"

namespace {

// The full-colour interleave is built for SSSE3 as well as for any
// processor, and the build for the one it runs on is chosen at its first
// use, with a single CPUID.  (The compiler's own clones choose when the
// library is loaded, by a resolver in every library that asks the
// processor for all its features, each time: a cost every start of the
// host would pay, also when it scans nothing.)  clang has no per-function
// optimisation level; it vectorises at the build's.
#if defined(__clang__)
#define KD_OPTIMISED
#else
#define KD_OPTIMISED __attribute__((optimize("O3")))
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
using FullColour = void (*)(const BYTE*, const BYTE*, const BYTE*, WORD, BYTE*);

template <int>
KD_OPTIMISED void interleave(const BYTE* __restrict green, const BYTE* __restrict red, const BYTE* __restrict blue,
                             WORD bytes, BYTE* __restrict row) {
    for (size_t i = 0; i < bytes; i++) {
        row[3 * i] = blue[i];
        row[3 * i + 1] = green[i];
        row[3 * i + 2] = red[i];
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <>
__attribute__((target("ssse3"))) KD_OPTIMISED void interleave<1>(const BYTE* __restrict green,
                                                                 const BYTE* __restrict red,
                                                                 const BYTE* __restrict blue, WORD bytes,
                                                                 BYTE* __restrict row) {
    for (size_t i = 0; i < bytes; i++) {
        row[3 * i] = blue[i];
        row[3 * i + 1] = green[i];
        row[3 * i + 2] = red[i];
    }
}

FullColour chooseFullColour() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool ssse3 = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3);
    return ssse3 ? interleave<1> : interleave<0>;
}
#else
FullColour chooseFullColour() { return interleave<0>; }
#endif

void fullColour(const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row) {
    static const FullColour chosen = chooseFullColour();
    chosen(green, red, blue, bytes, row);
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
