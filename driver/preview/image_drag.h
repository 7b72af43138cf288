/*
 * One drag in the preview control, from button press to release: a new
 * selection, a corner or edge moved, or the whole frame moved.  The frame is
 * redrawn by inversion at every move and reported to the parent dialog
 * (ImageSelectionDragged), which shows the area and output sizes it stands
 * for; the dialog also gives the largest selection (ImageDragLimits).
 */
#ifndef DRIVER_PREVIEW_IMAGE_DRAG_H
#define DRIVER_PREVIEW_IMAGE_DRAG_H

#include "platform.h"

void trackSelection(HWND window, int16_t x, int16_t y);

#endif
