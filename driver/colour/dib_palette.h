/*
 * A logical palette from a bitmap header: the header's own colour table,
 * or for a 24-bit header (which has none) a fixed 8 x 8 x 4 colour cube.
 */
#ifndef DRIVER_COLOUR_DIB_PALETTE_H
#define DRIVER_COLOUR_DIB_PALETTE_H

#include "platform/types.h"

// The palette is the caller's to delete; 0 on failure.
HPALETTE createPaletteFromDib(const BYTE* header);

#endif
