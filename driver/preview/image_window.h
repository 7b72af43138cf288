/*
 * The preview control (window class "Image"): the messages the setup
 * dialog sends it, and (selection_store.h) the notices it sends the dialog while
 * the user drags and the selection it shares with the dialog.
 */
#ifndef DRIVER_PREVIEW_IMAGE_WINDOW_H
#define DRIVER_PREVIEW_IMAGE_WINDOW_H

#include "platform.h"
#include "selection_store.h"

enum ImageMessage {
    ImageSetPicture = WM_USER + 1,    /* lParam: picture handle (low word) or 0 */
    ImageAdoptSelection = WM_USER + 3 /* show proposedSelection and make it the selection */
};

/* The window procedure of the class "Image". */
extern "C" EXPORT LRESULT IMAGEWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
