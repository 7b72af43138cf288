/*
 * Scripted input for the headless screen: a queue of user actions that the
 * message loops turn into input messages one at a time, when they ask.
 * Targets are resolved at delivery, so a script can be written before the
 * dialog it drives exists.  Mouse input goes to the capture window or the
 * window under the point; a disabled child passes it to its parent, a
 * disabled top-level window swallows it; the right button, double clicks and
 * the wheel go the same way.  Keys and characters go to the focus;
 * with Alt held they are system keys (WM_SYSKEYDOWN, WM_SYSCHAR).  A scripted
 * wait lets the clock run, in steps that stop at each timer's deadline, and
 * a key held down repeats as a keyboard repeats it.
 */
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/testing/user.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

enum class EventKind {
    MouseMove,
    MouseDown,
    MouseUp,
    RightDown,
    RightUp,
    DoubleDown,
    RightDoubleDown,
    Wheel,
    KeyDown,
    KeyUp,
    Char,
    Call,
    Wait
};

struct ScriptEvent {
    EventKind kind = EventKind::MouseMove;
    bool screenCoordinates = false;
    bool hasTitle = false;
    std::string title;
    int16_t id = 0;
    int16_t x = 0, y = 0;
    int16_t wheelDelta = 0;
    DWORD duration = 0;
    WORD key = 0;
    bool shift = false;
    void (*call)(void*) = nullptr;
    void* context = nullptr;
};

std::deque<ScriptEvent> script;
bool leftButtonDown = false;
bool rightButtonDown = false;
// The window that took the last press of each button: a double click needs the same one.
HWND lastLeftPress = 0, lastRightPress = 0;

// The keyboard's own repeat of the last key pressed while it stays down.
constexpr DWORD RepeatDelay = 500, RepeatInterval = 33;
WORD heldKey = 0;
DWORD nextRepeat = 0;

std::string describeTarget(const ScriptEvent& e) {
    char text[160];
    std::snprintf(text, sizeof text, "window \"%s\" control %d", e.hasTitle ? e.title.c_str() : "(active)", e.id);
    return text;
}

[[noreturn]] void failTarget(const ScriptEvent& e) {
    std::fprintf(stderr, "platform: scripted input: no %s to deliver to\n", describeTarget(e).c_str());
    PlatformDumpWindows();
    std::abort();
}

void screenPointOf(const ScriptEvent& e, int* x, int* y) {
    if (e.screenCoordinates) {
        *x = e.x;
        *y = e.y;
        return;
    }
    HWND target = PlatformFindItem(e.hasTitle ? e.title.c_str() : nullptr, e.id);
    Window* w = findWindow(target);
    if (!w) failTarget(e);
    int ox = 0, oy = 0;
    clientScreenOrigin(*w, &ox, &oy);
    *x = ox + (e.x == PLATFORM_CENTRE ? clientWidth(*w) / 2 : e.x);
    *y = oy + (e.y == PLATFORM_CENTRE ? clientHeight(*w) / 2 : e.y);
}

WPARAM mouseKeys() {
    WPARAM keys = leftButtonDown ? MK_LBUTTON : 0;
    if (rightButtonDown) keys |= MK_RBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    return keys;
}

// The window that takes mouse input at a screen point, or 0.
HWND mouseTarget(int x, int y) {
    HWND capture = GetCapture();
    if (capture) return capture;
    HWND hwnd = windowFromScreenPoint(x, y);
    while (hwnd && !acceptsInput(hwnd)) {
        Window* w = findWindow(hwnd);
        if (!w || !isChildWindow(*w)) return 0;
        hwnd = w->parent;
    }
    return hwnd;
}

bool isPress(EventKind kind) {
    return kind == EventKind::MouseDown || kind == EventKind::RightDown || kind == EventKind::DoubleDown ||
           kind == EventKind::RightDoubleDown;
}

bool isRightButton(EventKind kind) {
    return kind == EventKind::RightDown || kind == EventKind::RightUp || kind == EventKind::RightDoubleDown;
}

void trackButtons(EventKind kind) {
    switch (kind) {
    case EventKind::MouseDown:
    case EventKind::DoubleDown: leftButtonDown = true; break;
    case EventKind::MouseUp: leftButtonDown = false; break;
    case EventKind::RightDown:
    case EventKind::RightDoubleDown: rightButtonDown = true; break;
    case EventKind::RightUp: rightButtonDown = false; break;
    default: break;
    }
}

bool takesDoubleClicks(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && (w->windowClass.description.style & CS_DBLCLKS);
}

// The message of a mouse event at its target; a press completes a double
// click only where the first press went, and the one after it starts anew.
UINT mouseMessage(EventKind kind, HWND target) {
    bool right = isRightButton(kind);
    HWND& lastPress = right ? lastRightPress : lastLeftPress;
    switch (kind) {
    case EventKind::MouseUp: return WM_LBUTTONUP;
    case EventKind::RightUp: return WM_RBUTTONUP;
    case EventKind::MouseDown:
    case EventKind::RightDown: lastPress = target; return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case EventKind::DoubleDown:
    case EventKind::RightDoubleDown:
        if (target == lastPress && takesDoubleClicks(target)) {
            lastPress = 0;
            return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        }
        lastPress = target;
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    default: return WM_MOUSEMOVE;
    }
}

void deliverWheel(const ScriptEvent& e, int x, int y) {
    HWND target = mouseTarget(x, y);
    if (!target) return;
    postInputMessage(target, WM_MOUSEWHEEL, static_cast<WPARAM>(e.wheelDelta), MAKELPARAM(x, y), x, y);
}

void deliverMouse(const ScriptEvent& e) {
    int x = 0, y = 0;
    screenPointOf(e, &x, &y);
    if (e.kind == EventKind::Wheel) {
        deliverWheel(e, x, y);
        return;
    }
    trackButtons(e.kind);
    HWND target = mouseTarget(x, y);
    if (!target) {
        if (isPress(e.kind)) MessageBeep(0);
        return;
    }
    UINT message = mouseMessage(e.kind, target);
    if (isPress(e.kind) && topLevelOf(target) != GetActiveWindow()) SetActiveWindow(target);
    // A press on a window's own scroll bar is the window's non-client press.
    const int bar = !GetCapture() && message == WM_LBUTTONDOWN ? windowScrollBarAt(target, x, y) : -1;
    if (bar >= 0) {
        postInputMessage(target, WM_NCLBUTTONDOWN, bar == SB_VERT ? HTVSCROLL : HTHSCROLL, MAKELPARAM(x, y), x, y);
        return;
    }
    if (!GetCapture()) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, message));
    if (!findWindow(target)) return;
    POINT client{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ScreenToClient(target, &client);
    postInputMessage(target, message, mouseKeys(), MAKELPARAM(client.x, client.y), x, y);
}

HWND keyTarget() {
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

// Key-message flags: repeat count 1, bit 29 with Alt held, bit 30 when the
// key was down before, bit 31 on release.
constexpr DWORD AltFlag = 0x20000000u, WasDownFlag = 0x40000000u, ReleaseFlag = 0x80000000u;

bool altHeld() { return GetKeyState(VK_MENU) < 0; }

// The character Alt and this key type, for a letter or digit; 0 for any other key.
WPARAM systemCharOf(WORD key, bool shift) {
    if (key >= 'A' && key <= 'Z') return shift ? key : key + ('a' - 'A');
    if (key >= '0' && key <= '9') return key;
    return 0;
}

void postKey(UINT plain, UINT system, WORD key, DWORD flags) {
    HWND target = keyTarget();
    if (!target) return;
    bool alt = altHeld() || key == VK_MENU;
    postInputMessage(target, alt ? system : plain, key, static_cast<LPARAM>(flags | (alt ? AltFlag : 0)), 0, 0);
}

void deliverKey(const ScriptEvent& e) {
    if (e.kind == EventKind::KeyDown) {
        // a key pressed again while down is the keyboard's own repeat (a live screen's)
        DWORD flags = GetKeyState(static_cast<int16_t>(e.key)) < 0 ? 1 | WasDownFlag : 1;
        if (e.shift) setKeyDown(VK_SHIFT, true);
        bool wasAlt = altHeld();
        setKeyDown(e.key, true);
        heldKey = e.key;
        nextRepeat = clockNow() + RepeatDelay;
        postKey(WM_KEYDOWN, WM_SYSKEYDOWN, e.key, flags);
        WPARAM ch = wasAlt ? systemCharOf(e.key, e.shift) : 0;
        if (ch && keyTarget()) postInputMessage(keyTarget(), WM_SYSCHAR, ch, static_cast<LPARAM>(1 | AltFlag), 0, 0);
    } else if (e.kind == EventKind::KeyUp) {
        if (e.key == heldKey) heldKey = 0;
        // the release of Alt itself is a system key; a key let go after Alt is not
        bool wasAlt = altHeld();
        setKeyDown(e.key, false);
        if (e.shift) setKeyDown(VK_SHIFT, false);
        HWND target = keyTarget();
        if (target)
            postInputMessage(target, wasAlt ? WM_SYSKEYUP : WM_KEYUP, e.key,
                             static_cast<LPARAM>(1 | WasDownFlag | ReleaseFlag | (wasAlt ? AltFlag : 0)), 0, 0);
    } else if (HWND target = keyTarget()) {
        postInputMessage(target, WM_CHAR, e.key, 1, 0, 0);
    }
}

// Runs the clock for the wait, but no further than the next deadline of a
// timer or of the held key's repeat; the rest of the wait stays first in the script.
void deliverWait(const ScriptEvent& e) {
    DWORD now = clockNow();
    DWORD step = e.duration;
    auto stopAt = [&](DWORD deadline) {
        DWORD ahead = deadline - now;
        if (static_cast<int32_t>(ahead) > 0 && ahead < step) step = ahead;
    };
    DWORD deadline = 0;
    if (nextTimerDeadline(now, &deadline)) stopAt(deadline);
    if (heldKey) stopAt(nextRepeat);
    letTimePass(step);
    if (step < e.duration) {
        ScriptEvent rest = e;
        rest.duration = e.duration - step;
        script.push_front(rest);
    }
    if (heldKey && static_cast<int32_t>(clockNow() - nextRepeat) >= 0) {
        nextRepeat += RepeatInterval;
        postKey(WM_KEYDOWN, WM_SYSKEYDOWN, heldKey, 1 | WasDownFlag);
    }
}

ScriptEvent mouseEvent(EventKind kind, LPCSTR title, int16_t id, int16_t x, int16_t y) {
    ScriptEvent e;
    e.kind = kind;
    e.hasTitle = title != nullptr;
    if (title) e.title = title;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

void queueMouse(PlatformMouseAction action, const ScriptEvent& at) {
    auto add = [&](EventKind kind) {
        ScriptEvent e = at;
        e.kind = kind;
        script.push_back(e);
        markArrival();
    };
    switch (action) {
    case PLATFORM_MOUSE_MOVE: add(EventKind::MouseMove); break;
    case PLATFORM_MOUSE_DOWN: add(EventKind::MouseDown); break;
    case PLATFORM_MOUSE_UP: add(EventKind::MouseUp); break;
    case PLATFORM_MOUSE_CLICK:
        add(EventKind::MouseMove);
        add(EventKind::MouseDown);
        add(EventKind::MouseUp);
        break;
    case PLATFORM_MOUSE_RIGHT_DOWN: add(EventKind::RightDown); break;
    case PLATFORM_MOUSE_RIGHT_UP: add(EventKind::RightUp); break;
    case PLATFORM_MOUSE_DOUBLE_DOWN: add(EventKind::DoubleDown); break;
    case PLATFORM_MOUSE_RIGHT_DOUBLE_DOWN: add(EventKind::RightDoubleDown); break;
    }
}

void queueKey(EventKind kind, WORD key, bool shift) {
    ScriptEvent e;
    e.kind = kind;
    e.key = key;
    e.shift = shift;
    script.push_back(e);
    markArrival();
}

}   // namespace

bool deliverNextScriptedInput() {
    if (script.empty()) return false;
    ScriptEvent e = script.front();
    script.pop_front();
    switch (e.kind) {
    case EventKind::MouseMove:
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::RightDown:
    case EventKind::RightUp:
    case EventKind::DoubleDown:
    case EventKind::RightDoubleDown:
    case EventKind::Wheel: deliverMouse(e); break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Char: deliverKey(e); break;
    case EventKind::Call: e.call(e.context); break;
    case EventKind::Wait: deliverWait(e); break;
    }
    return true;
}

bool scriptedInputPending() { return !script.empty(); }

bool leftButtonHeld() { return leftButtonDown; }

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

void PlatformScriptMouse(PlatformMouseAction action, LPCSTR title, int16_t id, int16_t x, int16_t y) {
    queueMouse(action, mouseEvent(EventKind::MouseMove, title, id, x, y));
}

void PlatformScriptMouseScreen(PlatformMouseAction action, int16_t x, int16_t y) {
    ScriptEvent e = mouseEvent(EventKind::MouseMove, nullptr, 0, x, y);
    e.screenCoordinates = true;
    queueMouse(action, e);
}

void PlatformScriptWheelScreen(int16_t x, int16_t y, int16_t delta) {
    ScriptEvent e = mouseEvent(EventKind::Wheel, nullptr, 0, x, y);
    e.screenCoordinates = true;
    e.wheelDelta = delta;
    script.push_back(e);
    markArrival();
}

void PlatformScriptClickItem(LPCSTR title, int16_t id) {
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, title, id, PLATFORM_CENTRE, PLATFORM_CENTRE);
}

void PlatformScriptDrag(LPCSTR title, int16_t id, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t steps) {
    if (steps < 1) steps = 1;
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, title, id, x0, y0);
    PlatformScriptMouse(PLATFORM_MOUSE_DOWN, title, id, x0, y0);
    for (int i = 1; i <= steps; ++i)
        PlatformScriptMouse(PLATFORM_MOUSE_MOVE, title, id, static_cast<int16_t>(x0 + (x1 - x0) * i / steps),
                            static_cast<int16_t>(y0 + (y1 - y0) * i / steps));
    PlatformScriptMouse(PLATFORM_MOUSE_UP, title, id, x1, y1);
}

void PlatformScriptKey(WORD virtualKey, BOOL shift) {
    queueKey(EventKind::KeyDown, virtualKey, shift != 0);
    queueKey(EventKind::KeyUp, virtualKey, shift != 0);
}

void PlatformScriptKeyDown(WORD virtualKey, BOOL shift) { queueKey(EventKind::KeyDown, virtualKey, shift != 0); }
void PlatformScriptKeyUp(WORD virtualKey, BOOL shift) { queueKey(EventKind::KeyUp, virtualKey, shift != 0); }

void PlatformScriptAltKey(WORD virtualKey) {
    queueKey(EventKind::KeyDown, VK_MENU, false);
    PlatformScriptKey(virtualKey, FALSE);
    queueKey(EventKind::KeyUp, VK_MENU, false);
}

void PlatformScriptWait(DWORD milliseconds) {
    ScriptEvent e;
    e.kind = EventKind::Wait;
    e.duration = milliseconds;
    script.push_back(e);
    markArrival();
}

void PlatformScriptType(LPCSTR text) {
    for (const char* p = text; p && *p; ++p) queueKey(EventKind::Char, static_cast<BYTE>(*p), false);
}

void PlatformScriptCall(void (*call)(void* context), void* context) {
    if (!call) return;
    ScriptEvent e;
    e.kind = EventKind::Call;
    e.call = call;
    e.context = context;
    script.push_back(e);
    markArrival();
}

DWORD PlatformScriptPending(void) { return static_cast<DWORD>(script.size()); }

void PlatformScriptClear(void) {
    script.clear();
    leftButtonDown = rightButtonDown = false;
    lastLeftPress = lastRightPress = 0;
    heldKey = 0;
}

}   // extern "C"
