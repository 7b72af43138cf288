// Splitting pixels of three bytes into three planes: the inner loop of every
// full-colour line of a document read as it lies.
#ifndef SIMULATOR_PLANE_SPLIT_H
#define SIMULATOR_PLANE_SPLIT_H

#include <cstdint>

namespace simulator {

// pixels: count pixels of three bytes, red first (bgr false) or blue first.
void splitPlanes(const uint8_t* pixels, uint32_t count, bool bgr, uint8_t* red, uint8_t* green,
                 uint8_t* blue);

}  // namespace simulator

#endif
