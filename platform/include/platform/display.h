/*
 * The live screen: the platform's framebuffer shown in a window of the
 * host's X display, and that window's mouse and keys taken as the user's
 * input, so that a person can use the program's dialogs.  Without it the
 * screen is the headless one (tests and scripted runs).
 */
#ifndef PLATFORM_DISPLAY_H
#define PLATFORM_DISPLAY_H

#include "types.h"

PLATFORM_BEGIN_DECLS

/* Opens a window of the screen's size titled `title` on the display named by
   DISPLAY and installs the host input source that keeps it painted and
   turns its events into input.  FALSE, with the reason on stderr, when there
   is no display or this build has no live screen. */
BOOL PlatformOpenLiveScreen(LPCSTR title);
/* Removes the host input source and closes the window; harmless when none is open. */
void PlatformCloseLiveScreen(void);

PLATFORM_END_DECLS

#endif
