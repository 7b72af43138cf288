/*
 * The constant 64-entry colour table of the 8- and 64-colour files, and its
 * index tables from the scanner's 1- and 2-bit components.
 */
#ifndef DRIVER_COLOUR_FIXED_PALETTE_H
#define DRIVER_COLOUR_FIXED_PALETTE_H

#include "platform/types.h"

/* Entries of four bytes: blue, green, red, 0. */
extern const BYTE FixedPalette[64][4];
/* Indexed by blue * 4 + green * 2 + red (1-bit components). */
extern const BYTE FixedIndex8[8];
/* Indexed by blue * 16 + green * 4 + red (2-bit components). */
extern const BYTE FixedIndex64[64];

#endif
