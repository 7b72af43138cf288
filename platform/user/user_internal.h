/*
 * Shared state of the window system: the class table, the window table and
 * what every part of the window system needs to reach a window by handle.
 *
 * Windows live in a handle table as shared pointers: a window procedure may
 * create or destroy windows while it runs, so code that calls out holds its
 * own reference and looks the handle up again afterwards.
 */
#ifndef PLATFORM_USER_USER_INTERNAL_H
#define PLATFORM_USER_USER_INTERNAL_H

#include <memory>
#include <string>
#include <vector>

#include "../internal/window_surface.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace platform {
namespace user {

// ---- classes ----

struct WindowClass {
    WNDCLASS description{};   // lpszClassName/lpszMenuName point into name/menuName below
    std::string name;
    std::string menuName;
    HINSTANCE instance = 0;   // 0 for the system classes
};

// The class a window of that instance gets for that name: the instance's own
// first, then the system classes.  Null when there is none.
const WindowClass* findClass(HINSTANCE instance, LPCSTR name);
// Registers the system classes (controls and the dialog class) once, and the
// module unload observer.
void ensureStarted();

// ---- windows ----

// State a control or dialog keeps beside its window; destroyed with it.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND handle = 0;
    WindowClass windowClass;   // a copy: the class may be unregistered while the window lives
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    DWORD style = 0;
    HWND parent = 0;   // child windows: the parent; others: the owner
    WORD id = 0;
    int x = 0, y = 0, width = 0, height = 0;   // relative to the parent's client area, or the screen
    std::string text;
    std::vector<BYTE> extra;      // cbWndExtra bytes
    std::vector<HWND> children;   // creation order, which is also tab order
    bool destroying = false;
    uint64_t zStamp = 0;        // top-level stacking: higher is in front
    int64_t siblingStamp = 0;   // stacking among siblings: higher lies on top
    bool created = false;       // WM_CREATE has been answered
    bool needsPaint = false;
    bool needsErase = false;
    RECT update{};             // union of the invalid rectangles, client coordinates
    bool needsFrame = false;   // the frame and caption are to be drawn again
    std::unique_ptr<ControlState> control;
    // dialogs
    DLGPROC dialogProc = nullptr;
    LRESULT dialogResult = 0;   // DWL_MSGRESULT of the old platform: unused here
    bool dialogEnded = false;
    int16_t endResult = 0;
    bool modal = false;
    HWND lastFocus = 0;   // the control that had the focus when the dialog lost it
    WORD defaultId = IDOK;
    // A control that lost the focus by being disabled, and the control the
    // dialog gave the focus to instead: enabled again while that stand-in
    // still has it, the control takes the focus back.
    HWND focusBeforeDisable = 0;
    HWND focusStandIn = 0;
};

using WindowRef = std::shared_ptr<Window>;

Window* findWindow(HWND hwnd);     // null for 0, stale and foreign handles
WindowRef holdWindow(HWND hwnd);   // keeps the window object alive across calls out
std::vector<HWND> liveWindows();   // creation order
bool isChildWindow(const Window& w);
bool isDescendant(HWND ancestor, HWND hwnd);   // hwnd is ancestor or below it
HWND topLevelOf(HWND hwnd);

// Calls the window procedure through the send hooks.
LRESULT callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Windows of a module being unloaded.
void destroyWindowsOfInstance(HINSTANCE instance);
void forgetCursorsOfInstance(HINSTANCE instance);
void removeHooksOfInstance(HINSTANCE instance);

// ---- scroll bars: what the control and a window's own bars share (scroll_bar_parts.cpp) ----

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };
// The part at `at` pixels along a bar of `length` with arrows of `arrow` and the thumb at `thumbStart`.
ScrollPart scrollPartAt(int at, int length, int arrow, int thumbStart, int thumb);
// The code a press on the part sends (SB_THUMBTRACK for the thumb).
WORD scrollCodeOf(ScrollPart part);
// An arrow box at an end of a bar, its point towards that end.
void drawScrollArrow(HDC dc, const RECT& rect, bool vertical, bool towardsStart, bool enabled);

// ---- a window's own scroll bars (window_scroll_bars.cpp) ----

struct ScrollRange {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};
constexpr int WindowScrollBarSize = 17;   // the vertical bar's width, the horizontal bar's height
struct WindowBarsShown {
    bool horizontal = false, vertical = false;
};
// SB_HORZ or SB_VERT of a window; null for any other bar or a stale handle.
ScrollRange* windowScrollRange(HWND hwnd, int bar);
void forgetWindowScrollBars(HWND hwnd);
// The room the shown bars take from the client area.
int windowScrollBarWidth(const Window& w);
int windowScrollBarHeight(const Window& w);
bool hasWindowScrollBars(const Window& w);
WindowBarsShown windowBarsShown(HWND hwnd);
// A range or position changed: a bar shown or hidden resizes the client area.
void windowScrollBarsChanged(HWND hwnd, const WindowBarsShown& before, bool redraw);
// Draws the bars into a context on the whole window (with the frame).
void paintWindowScrollBars(HWND hwnd, HDC windowDC);
// SB_HORZ or SB_VERT under a screen point, -1 for neither.
int windowScrollBarAt(HWND hwnd, int screenX, int screenY);
// A press on a bar, followed until the button comes up (WM_NCLBUTTONDOWN's default).
void trackWindowScrollBar(HWND hwnd, int bar, int screenX, int screenY);

// ---- geometry ----

struct Frame {
    int border = 0;
    int caption = 0;
};
Frame frameOf(const Window& w);
// Screen position of the window's top-left corner and of its client area.
void windowScreenOrigin(const Window& w, int* x, int* y);
void clientScreenOrigin(const Window& w, int* x, int* y);
int clientWidth(const Window& w);
int clientHeight(const Window& w);
// Stacking among siblings: a new child goes on top of its siblings; the
// dialog manager puts each control under the ones before it, so that the
// first control of a template lies on top, as on the old platform.
void placeOnTopOfSiblings(Window& w);
void placeUnderSiblings(Window& w);
// Children of a window, the topmost first.
std::vector<HWND> childrenTopFirst(const Window& parent);

ScreenRect windowScreenRect(const Window& w);
ScreenRect clientScreenRect(const Window& w);
ScreenRect intersectRects(const ScreenRect& a, const ScreenRect& b);
bool isEmptyRect(const ScreenRect& r);
// Removes cut from every rectangle of the list, splitting what remains.
void subtractRect(std::vector<ScreenRect>& list, const ScreenRect& cut);
// The visible, enabled-or-not window under a screen point (children searched), 0 for none.
HWND windowFromScreenPoint(int x, int y);
bool isShown(HWND hwnd);   // it and all its ancestors visible
void bringToTop(HWND hwnd);

// ---- focus and input state ----

void focusLost(HWND hwnd);   // a window that had the focus is hidden, disabled or destroyed
void captureLost(HWND hwnd);
void setKeyDown(int vk, bool down);
// Input goes to the enabled top-level window chain: false when a disabled
// window or a disabled ancestor stands in the way.
bool acceptsInput(HWND hwnd);

// ---- painting ----

// Draws the frame and caption of a window that has them (WM_NCPAINT's default).
void paintWindowFrame(HWND hwnd);
// Sends WM_NCPAINT when the frame is marked for drawing.
void paintFrameIfNeeded(HWND hwnd);
// What of the screen rectangle shows again after a window left it or moved
// off it: the bare desktop is filled at once, frames there are drawn at once,
// and the client areas there are invalidated for WM_PAINT.  Only that
// rectangle is touched, so a long loop's small changes stay cheap.
void exposeScreenArea(const ScreenRect& area);
// Everything of the window and its descendants is to be drawn again (shown, or raised).
void invalidateWholeTree(HWND hwnd);
// The active window changed: the two captions change colour.
void activationChanged(HWND previous, HWND now);
// A brush for a class background (a brush, or a system colour index + 1); deleteAfter when it was made here.
HBRUSH backgroundBrush(HBRUSH classBackground, bool* deleteAfter);

// ---- dialogs ----

bool isDialog(const Window& w);
// Dialog units and pixels, by the dialog base units (GetDialogBaseUnits).
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);
int pixelsToDialogUnitsX(int pixels);
int pixelsToDialogUnitsY(int pixels);
// Gives a control the focus as the dialog manager does (an edit's text is selected).
void focusDialogControl(HWND dialog, HWND control);
LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND createDialogFromTemplate(const DialogTemplate* t, HINSTANCE instance, HWND owner, DLGPROC dialogProc,
                              LPARAM initParam);
// The modal loop: the owner disabled until EndDialog; returns EndDialog's result.
int16_t runModalDialog(HWND dialog, HWND owner);
// A dialog's control with the focus is about to be disabled; a control was enabled.
void dialogControlDisabling(HWND control);
void dialogControlEnabled(HWND control);

// ---- controls ----

LRESULT buttonProc(HWND, UINT, WPARAM, LPARAM);
// A click as the user makes it: an automatic button's check changes, then BN_CLICKED.
void clickButton(HWND button);
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
// A message box icon ("!", "X", "?", "i") in the 32 x 32 cell at (x, y).
void drawSystemIcon(HDC dc, int x, int y, const std::string& name);
LRESULT editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollBarProc(HWND, UINT, WPARAM, LPARAM);
// Sends WM_COMMAND with the control's id and the notification to its parent.
void notifyParent(HWND control, WORD code);
// Flat drawing helpers of the controls, on the drawing layer's calls.
enum class TextAlign { Left, Centre, Right };
int textWidth(const std::string& text);
void fillSolid(HDC dc, const RECT& rect, COLORREF colour);
void frameSolid(HDC dc, const RECT& rect, COLORREF colour);
// The dotted frame of a control that has the focus.
void drawFocusMark(HDC dc, const RECT& rect);
void drawText(HDC dc, const RECT& rect, const std::string& text, TextAlign align, bool enabled);
void drawTextIn(HDC dc, const RECT& rect, const std::string& text, TextAlign align, COLORREF colour);
// Where drawText puts the top of a line of text in the rectangle: centred, not above its top.
int textTop(const RECT& rect);
// A text with "&" mnemonics (prefix_text.cpp): what shows, which character
// is underlined (byte offset in `shown`, -1 for none) and the mnemonic
// (an upper-case ASCII character, 0 for none).
struct PrefixedText {
    std::string shown;
    int underline = -1;
    int underlineBytes = 1;
    char mnemonic = 0;
};
PrefixedText parsePrefix(const std::string& text);
// drawText, with the "&" marks read when prefix is set.
void drawPrefixedText(HDC dc, const RECT& rect, const std::string& text, TextAlign align, bool enabled, bool prefix);
void drawPrefixedTextIn(HDC dc, const RECT& rect, const std::string& text, TextAlign align, COLORREF colour,
                        bool prefix);
// A state object of the control's kind, made on first use.
template <typename State>
State* controlState(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control.reset(new State());
    return static_cast<State*>(w->control.get());
}
// The window's text with the old platform's WM_GETTEXT answer.
std::string windowText(HWND hwnd);

// ---- the message queue ----

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int screenX, int screenY);
void windowGone(HWND hwnd);   // drops queued messages of a destroyed window
// A mouse capture began or ended.  Keys pressed while a capture is dragged
// with the button held, and not taken by the loop that drags, are dropped
// when it ends: they were meant for nothing the user could see.
void captureStarted();
void captureEnded();
void shownWindowsChanged();   // a shown window may need painting now, or one more may be shown
void markArrival();           // something new for WaitMessage (posted, painted, scripted)
// Calls the hook chain of that kind; 0 when there is none.
LRESULT runHooks(int16_t hookId, int16_t code, WPARAM wParam, LPARAM lParam);
// Offers the message to the WH_MSGFILTER hooks of a modal loop: true when one took it.
bool messageFilterTakes(MSG* msg, int16_t code);
// Prints why nothing can arrive and stops the process.
[[noreturn]] void failNoInput(const char* waitingIn);

// ---- timers and the clock (timers.cpp) ----

DWORD clockNow();
// Scripted time: the clock moves on (under tests it moves only so).
void letTimePass(DWORD milliseconds);
// The earliest deadline of a timer that is not yet due at `after`; false when there is none.
bool nextTimerDeadline(DWORD after, DWORD* deadline);
// A due timer's WM_TIMER for a PeekMessage with that window and range.
bool takeTimer(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove);
bool anyTimerDue();
// DispatchMessage of a WM_TIMER whose timer has a procedure: true when it was called.
bool callTimerProc(const MSG& msg);
void forgetTimersOf(HWND hwnd);
bool hostInputInstalled();

// ---- test switches (test_switches.cpp) ----

// Whether the test harness turned that PLATFORM_TEST_ switch on.
bool testSwitchOn(DWORD which);

// ---- scripted input (test support) ----

// Turns the next scripted event into an input message (or runs a scripted
// call); false when the script is empty.
bool deliverNextScriptedInput();
bool scriptedInputPending();
bool leftButtonHeld();

}   // namespace user
}   // namespace platform

#endif
