/*
 * The selection frame of the preview control: hit zones for the cursor and
 * the drag, and the frame with its eight handles drawn by inversion, so that
 * drawing the same frame twice erases it.
 */
#ifndef DRIVER_PREVIEW_IMAGE_SELECTION_H
#define DRIVER_PREVIEW_IMAGE_SELECTION_H

#include "platform.h"

enum HitZone {
    ZoneOutside = 0,
    ZoneInside = 1,
    ZoneTopLeft = 2,
    ZoneTopRight = 3,
    ZoneBottomLeft = 4,
    ZoneBottomRight = 5,
    ZoneLeft = 6,
    ZoneRight = 7,
    ZoneTop = 8,
    ZoneBottom = 9
};

void normaliseRect(RECT* rect);
/* Normalises the rectangle it is given (the stored selection itself). */
HitZone hitTestSelection(RECT* rect, int16_t x, int16_t y);
void drawSelectionFrame(HDC dc, const RECT& rect);
/* The cursor of the zone under a point. */
void setZoneCursor(HWND window, int16_t x, int16_t y);

#endif
