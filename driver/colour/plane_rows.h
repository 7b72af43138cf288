/*
 * One file row from a row's three colour lines (green, red, blue), wherever
 * each lies: the conversion of the reduction pass, for 8, 64, 256 and full
 * colour.  256 colours go through the locked colour cache.
 */
#ifndef DRIVER_COLOUR_PLANE_ROWS_H
#define DRIVER_COLOUR_PLANE_ROWS_H

#include "platform/types.h"

// bytes is the length of each line (planeLineBytes); pixels come from the
// most significant bits of a byte first.
void convertPlanes(WORD dataType, const BYTE* green, const BYTE* red, const BYTE* blue, WORD bytes, BYTE* row);

#endif
