/*
 * The preview control (window class "Image"): the messages the setup
 * dialog sends it, the notices it sends the dialog while the user drags,
 * and the selection it shares with the dialog.  The selection is in
 * preview pixels relative to the control's client area and may be stored
 * un-normalised while a drag runs or after an adoption.  Each control keeps
 * its own selection, from its creation to its destruction.
 */
#ifndef DRIVER_PREVIEW_IMAGE_WINDOW_H
#define DRIVER_PREVIEW_IMAGE_WINDOW_H

#include "platform.h"

enum ImageMessage {
    ImageSetPicture = WM_USER + 1,    /* lParam: picture handle (low word) or 0 */
    ImageAdoptSelection = WM_USER + 3 /* show proposedSelection and make it the selection */
};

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

/* The window procedure of the class "Image". */
extern "C" EXPORT LRESULT IMAGEWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

static inline bool isEmptyRect(const RECT& r) { return r.right == r.left || r.bottom == r.top; }

#endif
