/* Test support for the window system and the drawing layer: scripted input,
   finding windows, counts of live windows, device contexts and objects,
   screenshots.  Filled in by the window system and drawing layer. */
#ifndef PLATFORM_TESTING_USER_H
#define PLATFORM_TESTING_USER_H

#include "../types.h"

PLATFORM_BEGIN_DECLS

DWORD PlatformLiveWindows(void);

PLATFORM_END_DECLS

#endif
