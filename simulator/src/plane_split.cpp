// The plane split is built twice from one loop: for processors with SSSE3,
// where the compiler turns it into byte shuffles (about ten times faster
// than byte by byte), and for any other; the choice is made at run time.
#include "plane_split.h"

namespace simulator {

namespace {

template <unsigned R, unsigned B>
inline void splitLoop(const uint8_t* __restrict pixels, uint32_t count, uint8_t* __restrict red,
                      uint8_t* __restrict green, uint8_t* __restrict blue) {
    for (uint32_t x = 0; x < count; ++x) {
        red[x] = pixels[3 * x + R];
        green[x] = pixels[3 * x + 1];
        blue[x] = pixels[3 * x + B];
    }
}

__attribute__((target("ssse3"), optimize("O3"))) void splitShuffled(const uint8_t* pixels, uint32_t count,
                                                                       bool bgr, uint8_t* red, uint8_t* green,
                                                                       uint8_t* blue) {
    if (bgr) splitLoop<2, 0>(pixels, count, red, green, blue);
    else splitLoop<0, 2>(pixels, count, red, green, blue);
}

void splitPlain(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if (bgr) splitLoop<2, 0>(pixels, count, red, green, blue);
    else splitLoop<0, 2>(pixels, count, red, green, blue);
}

}  // namespace

void splitPlanes(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green, uint8_t* blue) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) splitShuffled(pixels, count, bgr, red, green, blue);
    else splitPlain(pixels, count, bgr, red, green, blue);
}

}  // namespace simulator
