/*
 * The live window's events as the platform's input.  Window coordinates are
 * divided by the scale into screen coordinates.  The left and right buttons
 * become their presses and releases, a second press soon after and near the
 * first a double-click press, the wheel's buttons wheel movements.  Keys are
 * pressed and released as they are on the keyboard, so a held key repeats;
 * printable characters become typed text, except with Alt held, where a
 * letter or digit is the key itself (the platform makes its system keys and
 * the mnemonic character of it).  Motion is collapsed to the last
 * position of each batch, so a fast drag costs one move per look at the
 * queue.  Closing the window from outside ends the program (live_screen.cpp).
 */
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>

#include "live_screen.h"
#include "platform/automation.h"
#include "platform/user.h"

namespace platform {
namespace live {
namespace {

constexpr unsigned WheelUp = 4, WheelDown = 5;

int16_t screenCoordinate(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// Window pixels to screen pixels, rounding down also left of and above the window.
int toScreen(const LiveScreen& screen, int value) {
    return value >= 0 ? value / screen.scale : -((-value + screen.scale - 1) / screen.scale);
}

void queueMouse(PlatformMouseAction action, int x, int y) {
    PlatformScriptMouseScreen(action, screenCoordinate(x), screenCoordinate(y));
}

// The virtual key of a key the dialogs act on, 0 for any other.
WORD virtualKeyOf(KeySym key) {
    switch (key) {
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_BackSpace: return VK_BACK;
    case XK_Delete: return VK_DELETE;
    case XK_F4: return VK_F4;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    default: return 0;
    }
}

// The virtual key of a letter or digit key ('A'..'Z', '0'..'9'), 0 for any other.
WORD letterOrDigitKey(KeySym key) {
    if (key >= XK_a && key <= XK_z) return static_cast<WORD>('A' + (key - XK_a));
    if (key >= XK_A && key <= XK_Z) return static_cast<WORD>('A' + (key - XK_A));
    if (key >= XK_0 && key <= XK_9) return static_cast<WORD>('0' + (key - XK_0));
    return 0;
}

bool takeKey(XKeyEvent& event, bool press) {
    char text[8] = {};
    KeySym key = NoSymbol;
    int length = XLookupString(&event, text, sizeof text - 1, &key, nullptr);
    // The key's own symbol, not the one Shift makes of it (Shift+Tab is Tab with Shift held).
    KeySym plain = XLookupKeysym(&event, 0);
    WORD virtualKey = virtualKeyOf(plain);
    if (!virtualKey) virtualKey = virtualKeyOf(key);
    if (!virtualKey && (event.state & Mod1Mask)) virtualKey = letterOrDigitKey(plain);
    if (virtualKey) {
        // Shift is a key of its own here, so GetKeyState sees it as the user holds it.
        if (press)
            PlatformScriptKeyDown(virtualKey, FALSE);
        else
            PlatformScriptKeyUp(virtualKey, FALSE);
        return true;
    }
    // Digits, letters and the other printable characters are typed; control
    // combinations and keys without text are not the dialogs' concern.
    if (press && length == 1 && text[0] > ' ' && text[0] < 0x7F && !(event.state & ControlMask)) {
        PlatformScriptType(text);
        return true;
    }
    return false;
}

void flushMotion(LiveScreen& screen) {
    if (!screen.motionPending) return;
    queueMouse(PLATFORM_MOUSE_MOVE, screen.motionX, screen.motionY);
    screen.motionPending = false;
}

// A press soon after and near the last one of the same button completes a double click;
// the press after that starts a new one.
bool completesDoubleClick(LiveScreen& screen, const XButtonEvent& event, int x, int y) {
    bool twice = screen.lastButton == event.button && event.time - screen.lastPressTime <= DoubleClickMilliseconds &&
                 std::abs(x - screen.lastPressX) <= DoubleClickDistance &&
                 std::abs(y - screen.lastPressY) <= DoubleClickDistance;
    screen.lastButton = twice ? 0 : event.button;
    screen.lastPressTime = event.time;
    screen.lastPressX = x;
    screen.lastPressY = y;
    return twice;
}

bool takeButton(LiveScreen& screen, const XButtonEvent& event, bool press) {
    int x = toScreen(screen, event.x), y = toScreen(screen, event.y);
    // A press or release belongs where it happened: the moves before it go first.
    flushMotion(screen);
    if (event.button == WheelUp || event.button == WheelDown) {
        if (press)
            PlatformScriptWheelScreen(screenCoordinate(x), screenCoordinate(y),
                                      event.button == WheelUp ? WHEEL_DELTA : -WHEEL_DELTA);
        return press;
    }
    if (event.button != Button1 && event.button != Button3) return false;
    bool right = event.button == Button3;
    PlatformMouseAction action;
    if (!press)
        action = right ? PLATFORM_MOUSE_RIGHT_UP : PLATFORM_MOUSE_UP;
    else if (completesDoubleClick(screen, event, x, y))
        action = right ? PLATFORM_MOUSE_RIGHT_DOUBLE_DOWN : PLATFORM_MOUSE_DOUBLE_DOWN;
    else
        action = right ? PLATFORM_MOUSE_RIGHT_DOWN : PLATFORM_MOUSE_DOWN;
    queueMouse(PLATFORM_MOUSE_MOVE, x, y);
    queueMouse(action, x, y);
    return true;
}

bool takeEvent(LiveScreen& screen, XEvent& event) {
    switch (event.type) {
    case Expose:
        exposeWindowArea(screen, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        return false;
    case MotionNotify:
        screen.motionPending = true;
        screen.motionX = toScreen(screen, event.xmotion.x);
        screen.motionY = toScreen(screen, event.xmotion.y);
        return false;
    case ButtonPress:
    case ButtonRelease: return takeButton(screen, event.xbutton, event.type == ButtonPress);
    case KeyPress:
    case KeyRelease: flushMotion(screen); return takeKey(event.xkey, event.type == KeyPress);
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) != screen.deleteWindow) return false;
        beginEnding(screen, false);
        return true;
    case DestroyNotify:
        if (event.xdestroywindow.window != screen.window) return false;
        screen.windowGone = true;
        beginEnding(screen, false);
        return true;
    default: return false;
    }
}

}   // namespace

bool takeEvents(LiveScreen& screen) {
    bool took = false;
    while (usable(screen) && XPending(screen.display) > 0) {
        XEvent event;
        XNextEvent(screen.display, &event);
        if (takeEvent(screen, event)) took = true;
    }
    if (screen.motionPending) {
        flushMotion(screen);
        took = true;
    }
    return took;
}

}   // namespace live
}   // namespace platform
