/* Test support for the drawing layer: counts of live device contexts and
   drawing objects, screenshots, and the choice of the system font file. */
#ifndef PLATFORM_TESTING_GDI_H
#define PLATFORM_TESTING_GDI_H

#include "../types.h"

PLATFORM_BEGIN_DECLS

/* Device contexts not yet released. */
DWORD PlatformLiveDeviceContexts(void);
/* Pens, brushes and palettes created and not deleted (stock objects not counted). */
DWORD PlatformLiveGdiObjects(void);

/* The framebuffer (hwnd 0), or what shows of one window (its whole area, with
   whatever covers it), saved as an 8-bit RGB PNG file.  FALSE when the window
   shows nothing or the file cannot be written. */
BOOL PlatformSaveScreenshot(LPCSTR path, HWND hwnd);

/* Take the system font from this Unifont .hex file at its next use (NULL: the
   default file); a missing file makes text show as boxes. */
void PlatformSetSystemFontFile(LPCSTR path);

PLATFORM_END_DECLS

#endif
