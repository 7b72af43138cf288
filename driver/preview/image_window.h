/*
 * The preview control (window class "Image"): the messages the setup
 * dialog sends it and the selection it shares with the dialog.  The
 * selection is in preview pixels relative to the control's client area and
 * may be stored un-normalised while a drag runs or after an adoption.
 */
#ifndef DRIVER_PREVIEW_IMAGE_WINDOW_H
#define DRIVER_PREVIEW_IMAGE_WINDOW_H

#include "platform.h"

enum ImageMessage {
    ImageSetPicture = WM_USER + 1,       /* lParam: picture handle (low word) or 0 */
    ImageAdoptSelection = WM_USER + 3    /* show proposedSelection and make it the selection */
};

extern RECT selection;
extern RECT proposedSelection;
/* Set while a drag rewrites the dialog's output-size edits. */
extern bool selectionDragActive;

static inline bool isEmptyRect(const RECT& r) { return r.right == r.left || r.bottom == r.top; }

#endif
