// The inner loops over whole lines that the scan spends its time in:
// splitting pixels of three bytes into planes, and packing the levels of
// values reduced without halftone.
#ifndef SIMULATOR_LINE_KERNELS_H
#define SIMULATOR_LINE_KERNELS_H

#include <cstdint>

namespace simulator {

// pixels: count pixels of three bytes, red first (bgr false) or blue first.
void splitPlanes(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green, uint8_t* blue);

// Each value's top `bits` bits (1, 2 or 4; 8 copies), packed with the first
// value in the most significant bits of a byte: count / (8 / bits) bytes.
void packTopBits(const uint8_t* values, uint32_t count, uint8_t bits, uint8_t* out);

}   // namespace simulator

#endif
