/* Test support for the window system: the count of live windows, on top of
   the automation every host may use (finding windows, scripted input,
   screenshots).  Filled in by the window system. */
#ifndef PLATFORM_TESTING_USER_H
#define PLATFORM_TESTING_USER_H

#include "../automation.h"
#include "../types.h"

PLATFORM_BEGIN_DECLS

DWORD PlatformLiveWindows(void);

PLATFORM_END_DECLS

#endif
