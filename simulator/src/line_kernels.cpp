// Each kernel is built twice from one loop: for processors with SSSE3,
// where the compiler turns it into byte shuffles (several times faster than
// byte by byte), and for any other; the choice is made once, at run time,
// with a single CPUID at the first use (the compiler's feature test asks the
// processor for all its features when the program starts, scan or not).
// The loops are macros so that each build compiles them with its own
// options (a function inlined into an optimised one keeps its own).
#include "line_kernels.h"

#include <cpuid.h>

#include <algorithm>
#include <cstddef>

namespace simulator {

namespace {

// clang has no per-function optimisation level; it vectorises at the build's.
#if defined(__clang__)
#define KD_SHUFFLED __attribute__((target("ssse3")))
#else
#define KD_SHUFFLED __attribute__((target("ssse3"), optimize("O3")))
#endif

#define KD_SPLIT_LOOP(R, B)              \
    for (size_t x = 0; x < count; ++x) { \
        red[x] = pixels[3 * x + (R)];    \
        green[x] = pixels[3 * x + 1];    \
        blue[x] = pixels[3 * x + (B)];   \
    }

// Pixel runs of 8 / bits values into one byte.
#define KD_PACK_LOOP(BITS)                                                            \
    for (size_t i = 0; i < count / (8 / (BITS)); ++i) {                               \
        unsigned byte = 0;                                                            \
        for (size_t k = 0; k < 8 / (BITS); ++k)                                       \
            byte = (byte << (BITS)) | (values[i * (8 / (BITS)) + k] >> (8 - (BITS))); \
        out[i] = uint8_t(byte);                                                       \
    }

#define KD_KERNELS(SUFFIX, ATTRIBUTES)                                                                                 \
    ATTRIBUTES void splitRgb##SUFFIX(const uint8_t* __restrict pixels, size_t count, uint8_t* __restrict red,          \
                                     uint8_t* __restrict green, uint8_t* __restrict blue){                             \
        KD_SPLIT_LOOP(0, 2)} ATTRIBUTES void splitBgr##SUFFIX(const uint8_t* __restrict pixels, size_t count,          \
                                                              uint8_t* __restrict red, uint8_t* __restrict green,      \
                                                              uint8_t* __restrict blue){KD_SPLIT_LOOP(                 \
        2, 0)} ATTRIBUTES void pack1##SUFFIX(const uint8_t* __restrict values, size_t count, uint8_t* __restrict out){ \
        KD_PACK_LOOP(1)} ATTRIBUTES void pack2##SUFFIX(const uint8_t* __restrict values, size_t count,                 \
                                                       uint8_t* __restrict out){KD_PACK_LOOP(                          \
        2)} ATTRIBUTES void pack4##SUFFIX(const uint8_t* __restrict values, size_t count, uint8_t* __restrict out) {   \
        KD_PACK_LOOP(4)                                                                                                \
    }

KD_KERNELS(Shuffled, KD_SHUFFLED)
KD_KERNELS(Plain, )

bool shuffles() {
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3);
    }();
    return has;
}

}   // namespace

void splitPlanes(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if (shuffles())
        return bgr ? splitBgrShuffled(pixels, count, red, green, blue)
                   : splitRgbShuffled(pixels, count, red, green, blue);
    bgr ? splitBgrPlain(pixels, count, red, green, blue) : splitRgbPlain(pixels, count, red, green, blue);
}

void packTopBits(const uint8_t* values, uint32_t count, uint8_t bits, uint8_t* out) {
    const bool fast = shuffles();
    switch (bits) {
    case 1: return fast ? pack1Shuffled(values, count, out) : pack1Plain(values, count, out);
    case 2: return fast ? pack2Shuffled(values, count, out) : pack2Plain(values, count, out);
    case 4: return fast ? pack4Shuffled(values, count, out) : pack4Plain(values, count, out);
    default: std::copy(values, values + count, out);
    }
}

}   // namespace simulator
