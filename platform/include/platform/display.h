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
   is no display or this build has no live screen.  The screen is shown at
   the scale a display of ordinary density needs (see below). */
BOOL PlatformOpenLiveScreen(LPCSTR title);
/* The same with each screen pixel shown as scale x scale window pixels
   (1..8); 0 chooses the scale from the display's density (96 dots per inch
   and less: 1), never larger than the display can show.  Input is mapped
   back to screen pixels, and the window keeps the screen's size times the
   scale when the screen's size changes. */
BOOL PlatformOpenLiveScreenScaled(LPCSTR title, int16_t scale);
/* Removes the host input source and closes the window; harmless when none is open. */
void PlatformCloseLiveScreen(void);
/* The scale of the open live screen, 0 when none is open. */
int16_t PlatformLiveScreenScale(void);
/* Gives the open live screen's window a new title (the desktop's task list shows it). */
void PlatformSetLiveScreenTitle(LPCSTR title);

/* The window closed from outside (the window manager's close, the window
   destroyed) or the connection to the display lost: the program is to end as
   if the user cancelled.  The handler is called at once and again, every
   100 ms, whenever a message loop waits, until the program ends, so that each
   dialog still open on the way out can be cancelled in turn.  Without a
   handler, Escape is pressed to the focus each time.  After a lost connection
   nothing is shown any more; the loops go on without the window. */
typedef void (*PlatformLiveEndHandler)(void* context, BOOL connectionLost);
void PlatformSetLiveEndHandler(PlatformLiveEndHandler handler, void* context);
/* TRUE once the window was closed from outside or the connection lost. */
BOOL PlatformLiveScreenEnding(void);
/* Called whenever a message loop is about to wait, after the window shows
   everything drawn so far (screenshots of a settled screen are taken here). */
void PlatformSetLiveIdleHandler(void (*handler)(void* context), void* context);

PLATFORM_END_DECLS

#endif
