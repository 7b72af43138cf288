/*
 * What the preview control shares about its selection: the selection each
 * control keeps, from its creation to its destruction, and the notices a
 * drag sends the parent dialog.  The selection is in preview pixels
 * relative to the control's client area and may be stored un-normalised
 * while a drag runs or after an adoption.  Below the control's window
 * procedure, its drag and its frame, which all read it.
 */
#ifndef DRIVER_PREVIEW_SELECTION_STORE_H
#define DRIVER_PREVIEW_SELECTION_STORE_H

#include "platform.h"

/* Sent by the control to its parent dialog during a drag, lParam a pointer
   (PointerToLParam) valid for the call. */
enum ImageNotice {
    ImageDragLimits = WM_USER + 20,      /* ImageSelectionLimits*: the dialog fills in the limits */
    ImageSelectionDragged = WM_USER + 21 /* const RECT*: the normalised frame now shown */
};

/* The widest and highest selection the dialog's output limits allow, in
   preview pixels, and whether a drag is bounded by them instead of the
   control's edges. */
struct ImageSelectionLimits {
    LONG width;
    LONG height;
    bool boundsDrag;
};

struct ImageSelection {
    RECT selection;
    RECT proposedSelection; /* what the dialog wants shown next */
    bool dragActive;        /* a drag rewrites the dialog's output-size edits */
};

/* The selection of a preview control; null for a window that is none. */
ImageSelection* imageSelectionOf(HWND control);
/* A new control starts with an empty selection; a destroyed one's is dropped. */
void keepImageSelection(HWND control);
void dropImageSelection(HWND control);

static inline bool isEmptyRect(const RECT& r) { return r.right == r.left || r.bottom == r.top; }

#endif
