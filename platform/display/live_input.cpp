/*
 * The live window's events as the platform's input.  The left button and the
 * pointer become screen-coordinate mouse input (the window shows the screen
 * at its own scale, so window and screen coordinates are the same); the keys
 * the dialogs act on become key presses to the focus, and printable
 * characters become typed text.  Motion is collapsed to the last position of
 * each batch, so a fast drag costs one move per look at the queue.  Closing
 * the window is taken as the user pressing Escape: the active dialog cancels.
 */
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include "live_screen.h"
#include "platform/testing/user.h"
#include "platform/user.h"

namespace platform {
namespace live {
namespace {

int16_t screenCoordinate(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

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
    case XK_BackSpace: return VK_BACK;
    case XK_Delete: return VK_DELETE;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    default: return 0;
    }
}

bool takeKey(XKeyEvent& event) {
    char text[8] = {};
    KeySym key = NoSymbol;
    int length = XLookupString(&event, text, sizeof text - 1, &key, nullptr);
    WORD virtualKey = virtualKeyOf(key);
    if (virtualKey) {
        PlatformScriptKey(virtualKey, (event.state & ShiftMask) ? TRUE : FALSE);
        return true;
    }
    // Digits, letters and the other printable characters are typed; control
    // combinations and keys without text are not the dialogs' concern.
    if (length == 1 && text[0] > ' ' && text[0] < 0x7F && !(event.state & ControlMask)) {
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

bool takeEvent(LiveScreen& screen, XEvent& event) {
    switch (event.type) {
    case Expose:
        screen.exposed = true;
        return false;
    case MotionNotify:
        screen.motionPending = true;
        screen.motionX = event.xmotion.x;
        screen.motionY = event.xmotion.y;
        return false;
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.button != Button1) return false;
        // A press or release belongs where it happened: the moves before it go first.
        flushMotion(screen);
        queueMouse(PLATFORM_MOUSE_MOVE, event.xbutton.x, event.xbutton.y);
        queueMouse(event.type == ButtonPress ? PLATFORM_MOUSE_DOWN : PLATFORM_MOUSE_UP, event.xbutton.x,
                   event.xbutton.y);
        return true;
    case KeyPress:
        flushMotion(screen);
        return takeKey(event.xkey);
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) != screen.deleteWindow) return false;
        PlatformScriptKey(VK_ESCAPE, FALSE);
        return true;
    default: return false;
    }
}

}  // namespace

bool takeEvents(LiveScreen& screen) {
    bool took = false;
    while (XPending(screen.display) > 0) {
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

}  // namespace live
}  // namespace platform
