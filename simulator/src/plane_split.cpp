// The plane split is built twice from one loop: for processors with SSSE3,
// where the compiler turns it into byte shuffles (about ten times faster
// than byte by byte), and for any other; the choice is made at run time.
// The loop is a macro so that each build compiles it with its own options
// (a function inlined into an optimised one keeps its own).
#include "plane_split.h"

#include <cstddef>

namespace simulator {

namespace {

#define KD_SPLIT_LOOP(R, B)                   \
    for (size_t x = 0; x < count; ++x) {      \
        red[x] = pixels[3 * x + (R)];         \
        green[x] = pixels[3 * x + 1];         \
        blue[x] = pixels[3 * x + (B)];        \
    }

// clang has no per-function optimisation level; it vectorises at the build's.
#if defined(__clang__)
#define KD_SPLIT_SHUFFLED __attribute__((target("ssse3")))
#else
#define KD_SPLIT_SHUFFLED __attribute__((target("ssse3"), optimize("O3")))
#endif

KD_SPLIT_SHUFFLED void splitRgbShuffled(const uint8_t* __restrict pixels, uint32_t count, uint8_t* __restrict red,
                                        uint8_t* __restrict green, uint8_t* __restrict blue) {
    KD_SPLIT_LOOP(0, 2)
}

KD_SPLIT_SHUFFLED void splitBgrShuffled(const uint8_t* __restrict pixels, uint32_t count, uint8_t* __restrict red,
                                        uint8_t* __restrict green, uint8_t* __restrict blue) {
    KD_SPLIT_LOOP(2, 0)
}

void splitRgbPlain(const uint8_t* __restrict pixels, uint32_t count, uint8_t* __restrict red,
                   uint8_t* __restrict green, uint8_t* __restrict blue) {
    KD_SPLIT_LOOP(0, 2)
}

void splitBgrPlain(const uint8_t* __restrict pixels, uint32_t count, uint8_t* __restrict red,
                   uint8_t* __restrict green, uint8_t* __restrict blue) {
    KD_SPLIT_LOOP(2, 0)
}

}  // namespace

void splitPlanes(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green, uint8_t* blue) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return bgr ? splitBgrShuffled(pixels, count, red, green, blue)
                             : splitRgbShuffled(pixels, count, red, green, blue);
    bgr ? splitBgrPlain(pixels, count, red, green, blue) : splitRgbPlain(pixels, count, red, green, blue);
}

}  // namespace simulator
