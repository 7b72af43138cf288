/*
 * A logical palette from a bitmap header: the header's own colour table,
 * or for a 24-bit header (which has none) a fixed 8 x 8 x 4 colour cube.
 */
#ifndef DRIVER_COLOUR_DIB_PALETTE_H
#define DRIVER_COLOUR_DIB_PALETTE_H

#include "platform/types.h"

// The palette is the caller's to delete; 0 on failure.
HPALETTE createPaletteFromDib(const BYTE* header);

// A colour for the palette searches, put together in unsigned arithmetic
// (the platform's RGB macro mixes signed and unsigned operands).
static inline COLORREF colourOf(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}

#endif
