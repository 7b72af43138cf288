/*
 * The AND and XOR masks of a cursor picture, as the platform stores them:
 * rows top-down, 1 bit per pixel with the leftmost pixel in the high bit,
 * each row padded with transparent pixels to a whole number of 16-bit words.
 * AND 1 / XOR 0 is transparent, AND 0 / XOR 0 black, AND 0 / XOR 1 white.
 */
#ifndef KDRC_CURSOR_MASKS_H
#define KDRC_CURSOR_MASKS_H

#include <cstdint>
#include <vector>

#include "resource_model.h"

namespace kdrc {

struct CursorMasks {
    size_t rowBytes = 0;
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};

CursorMasks buildCursorMasks(const CursorResource& cursor);

}   // namespace kdrc

#endif
