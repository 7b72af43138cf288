/* Test support for the drawing layer: counts of live device contexts and
   drawing objects, and the choice of the system font file.  Screenshots are
   automation (../automation.h). */
#ifndef PLATFORM_TESTING_GDI_H
#define PLATFORM_TESTING_GDI_H

#include "../automation.h"
#include "../types.h"

PLATFORM_BEGIN_DECLS

/* Device contexts not yet released. */
DWORD PlatformLiveDeviceContexts(void);
/* Pens, brushes and palettes created and not deleted (stock objects not counted). */
DWORD PlatformLiveGdiObjects(void);

/* Take the system font from this Unifont .hex file at its next use (NULL: the
   default file); a missing file makes text show as boxes. */
void PlatformSetSystemFontFile(LPCSTR path);

PLATFORM_END_DECLS

#endif
