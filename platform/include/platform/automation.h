/* Automation of the window system for hosts and tools: finding windows,
   the headless screen's size, scripted user input, what the user sees and
   hears, and screenshots.  A host tool may drive a dialog with these as a
   person would; the failure injection and live counts are test-only
   (platform/testing/). */
#ifndef PLATFORM_AUTOMATION_H
#define PLATFORM_AUTOMATION_H

#include "types.h"

PLATFORM_BEGIN_DECLS

/* ---- finding windows ------------------------------------------------------------ */

/* Live windows in creation order; returns how many there are (at most max stored). */
DWORD PlatformListWindows(HANDLE* windows, DWORD max);
/* The newest live window whose class (ignoring case) and text match; NULL
   matches anything.  0 when none does. */
HANDLE PlatformFindWindow(LPCSTR className, LPCSTR text);
/* A top-level window by its title (NULL: the active window), then its
   descendant with that control id (0: the window itself).  0 when none. */
HANDLE PlatformFindItem(LPCSTR title, int16_t id);
/* The class name of a live window, "" for a bad handle. */
LPCSTR PlatformWindowClass(HANDLE hwnd);
/* Prints every live window to stderr (class, id, text, state), for a failing run. */
void PlatformDumpWindows(void);

/* ---- the headless screen ------------------------------------------------------ */

/* Sets the screen size (800 x 600 at start) and clears the framebuffer. */
void PlatformSetScreenSize(int16_t width, int16_t height);

/* ---- scripted input -------------------------------------------------------------
   Events are queued now and delivered one at a time as the program's message
   loops ask for input; a target is looked up when its event is delivered, so
   a script may name a dialog that does not exist yet.  Coordinates are the
   target window's client coordinates and may lie outside it;
   PLATFORM_CENTRE for x or y means the middle of its client area.  An event
   whose target cannot be found fails loudly (message and abort), as does a
   loop that waits for input after the script has run out. */

#define PLATFORM_CENTRE ((int16_t)0x7FFF)

typedef enum PlatformMouseAction {
    PLATFORM_MOUSE_MOVE,
    PLATFORM_MOUSE_DOWN, /* left button */
    PLATFORM_MOUSE_UP,
    PLATFORM_MOUSE_CLICK, /* move, down, up */
    PLATFORM_MOUSE_RIGHT_DOWN,
    PLATFORM_MOUSE_RIGHT_UP,
    /* A press that completes a double click (the source judges time and
       distance): WM_xBUTTONDBLCLK to a window whose class has CS_DBLCLKS and
       that took the first press, an ordinary press to any other. */
    PLATFORM_MOUSE_DOUBLE_DOWN,
    PLATFORM_MOUSE_RIGHT_DOUBLE_DOWN
} PlatformMouseAction;

void PlatformScriptMouse(PlatformMouseAction action, LPCSTR title, int16_t id, int16_t x, int16_t y);
void PlatformScriptMouseScreen(PlatformMouseAction action, int16_t x, int16_t y);
/* A click in the middle of a control. */
void PlatformScriptClickItem(LPCSTR title, int16_t id);
/* Press at (x0, y0), move in `steps` moves with the button held to (x1, y1), release there. */
void PlatformScriptDrag(LPCSTR title, int16_t id, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t steps);
/* One wheel movement of delta (WHEEL_DELTA per notch) at a screen point:
   WM_MOUSEWHEEL to the capture window or the window under the point. */
void PlatformScriptWheelScreen(int16_t x, int16_t y, int16_t delta);
/* A key pressed and released (WM_KEYDOWN, WM_KEYUP) to the focus, with Shift held when shift. */
void PlatformScriptKey(WORD virtualKey, BOOL shift);
/* A key pressed while it is already down is a repeat: bit 30 of lParam set. */
void PlatformScriptKeyDown(WORD virtualKey, BOOL shift);
void PlatformScriptKeyUp(WORD virtualKey, BOOL shift);
/* Alt held while the key is pressed and released: WM_SYSKEYDOWN, then for a
   letter or digit WM_SYSCHAR with its character (lower case for a letter),
   WM_SYSKEYUP.  Also PlatformScriptKeyDown(VK_MENU, ...) ... KeyUp(VK_MENU, ...). */
void PlatformScriptAltKey(WORD virtualKey);
/* Time passes: the clock (GetTickCount) moves on by that much, with the
   timers that fall due in between and the repeats of a key held down
   (after 500 ms, then every 33 ms, as WM_KEYDOWN with bit 30 set). */
void PlatformScriptWait(DWORD milliseconds);
/* Typed text: one WM_CHAR per byte to the focus. */
void PlatformScriptType(LPCSTR text);
/* Runs call(context) when the script reaches this point, inside the loop that asked for input. */
void PlatformScriptCall(void (*call)(void* context), void* context);
DWORD PlatformScriptPending(void);
void PlatformScriptClear(void);

/* Consecutive empty PeekMessage polls, with nothing left to arrive, after
   which a run fails loudly as a loop that would spin forever. */
void PlatformSetIdlePollLimit(DWORD polls);
DWORD PlatformQueuedMessages(void);
void PlatformFlushMessages(void);

/* ---- what the user sees and hears --------------------------------------------- */

/* A cursor's system id (IDC_ number) or its resource name; FALSE for a bad handle. */
BOOL PlatformDescribeCursor(HANDLE cursor, WORD* systemId, LPCSTR* resourceName);
/* MessageBeep calls so far, and the type of the last one. */
DWORD PlatformBeepCount(void);
UINT PlatformLastBeep(void);

/* ---- test switches ------------------------------------------------------------
   A test harness turns these on before it runs anything; a program as the
   person runs it leaves them off, and the platform never reads them from the
   environment. */

/* The clock (GetTickCount) and the timers move only with PlatformScriptWait
   while no host input source is installed, so that what a test sees does
   not depend on how fast it runs. */
#define PLATFORM_TEST_SCRIPTED_CLOCK 0x0001
/* A loop that waits for input nobody will give fails loudly instead of
   waiting: WaitMessage after one empty poll of the host input source, and
   PeekMessage after the idle poll limit (PlatformSetIdlePollLimit). */
#define PLATFORM_TEST_LOUD_IDLE 0x0002
/* Every switch: what the test programs run with. */
#define PLATFORM_TEST_SWITCHES (PLATFORM_TEST_SCRIPTED_CLOCK | PLATFORM_TEST_LOUD_IDLE)

void PlatformSetTestSwitches(DWORD switches);
DWORD PlatformTestSwitches(void);

/* ---- screenshots ---------------------------------------------------------------- */

/* The framebuffer (hwnd 0), or what shows of one window (its whole area, with
   whatever covers it), saved as an 8-bit RGB PNG file.  FALSE when the window
   shows nothing or the file cannot be written. */
BOOL PlatformSaveScreenshot(LPCSTR path, HWND hwnd);

PLATFORM_END_DECLS

#endif
