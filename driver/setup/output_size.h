/*
 * The area being edited and its two views: the output-size edits and the
 * preview's selection.  Resolution or zoom changes recompute the area from
 * the selection; a typed size recomputes one side and moves the selection;
 * OK clamps the area to the chosen source and stores it.
 */
#ifndef DRIVER_SETUP_OUTPUT_SIZE_H
#define DRIVER_SETUP_OUTPUT_SIZE_H

#include "area_arithmetic.h"
#include "preview/image_window.h"
#include "setup_state.h"

/* Shows a size in output pixels in the edit of its axis. */
void showOutputSize(HWND dialog, LONG pixels, Axis axis);
void showOutputSizes(HWND dialog);

/* The area from the selection after a change of resolution or zoom; skipped
   while those equal recomputeKey. */
void recomputeOutputSize(HWND dialog);
/* Makes the next recomputation run whatever the resolution and zoom. */
static inline void clearRecomputeKey() {
    for (WORD& v : recomputeKey) v = 0;
}
/* A typed size: 0 when the text is not a size, else 1 (the selection moved). */
int applyOutputSizeEdit(HWND dialog, const char* text, Axis axis, bool rewrite);
/* The selection and sizes of the area in workingParams, as the dialog opens. */
void showInitialSelection(HWND dialog);
/* The area clamped to the chosen source, stored into workingParams. */
void commitArea(const SetupState& state);

/* Sends the preview control ImageAdoptSelection. */
void adoptProposedSelection(HWND dialog);
/* The selection of the dialog's preview control. */
ImageSelection& previewSelection(HWND dialog);

/* currentArea and the output-size edits from the normalised frame a drag shows. */
void reportDraggedSelection(HWND dialog, const RECT& rect);
/* The largest selection the output limits allow, for a drag. */
void fillDragLimits(const SetupState& state, ImageSelectionLimits* limits);

#endif
