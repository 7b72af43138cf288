/*
 * The prescan: a quick low-resolution scan of the whole source into a
 * packed device-independent bitmap in global memory, the preview picture.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_H
#define DRIVER_PREVIEW_PRESCAN_H

#include "platform.h"

// The picture's handle, or 0 when none was made.  Failures are shown with
// message boxes owned by the setup dialog; a cancel gives 0 without one.
// The setup dialog's busy mode sets the cancel flag meanwhile.
HGLOBAL prescan(const BYTE* previewParams, HWND setupDialog);

#endif
