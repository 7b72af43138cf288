/*
 * Focus, activation, mouse capture and the key state.  Focus moves with
 * WM_KILLFOCUS to the window losing it (wParam: the one gaining it) and then
 * WM_SETFOCUS to the one gaining it (wParam: the one losing it).  A window
 * that is hidden, disabled or destroyed gives up the focus, the capture and
 * the activation; activation then goes back to its owner.
 */
#include <array>

#include "user_internal.h"

namespace platform {
namespace user {
namespace {

HWND focusWindow = 0;
HWND activeWindow = 0;
HWND captureWindow = 0;
std::array<bool, 256> keysDown{};

#define WA_INACTIVE 0
#define WA_ACTIVE 1

bool canTakeFocus(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !w->destroying && acceptsInput(hwnd);
}

}   // namespace

bool acceptsInput(HWND hwnd) {
    while (hwnd) {
        Window* w = findWindow(hwnd);
        if (!w || (w->style & WS_DISABLED)) return false;
        if (!isChildWindow(*w)) return true;
        hwnd = w->parent;
    }
    return false;
}

void focusLost(HWND hwnd) {
    if (focusWindow && isDescendant(hwnd, focusWindow)) {
        HWND losing = focusWindow;
        focusWindow = 0;
        if (findWindow(losing)) SendMessage(losing, WM_KILLFOCUS, 0, 0);
    }
    if (activeWindow == hwnd) {
        activeWindow = 0;
        Window* w = findWindow(hwnd);
        HWND owner = w && !isChildWindow(*w) ? w->parent : 0;
        if (owner && findWindow(owner) && isShown(owner) && acceptsInput(owner)) SetActiveWindow(owner);
    }
}

void captureLost(HWND hwnd) {
    if (captureWindow && isDescendant(hwnd, captureWindow)) {
        captureWindow = 0;
        captureEnded();
    }
}

void setKeyDown(int vk, bool down) {
    if (vk >= 0 && vk < 256) keysDown[static_cast<size_t>(vk)] = down;
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

HWND SetFocus(HWND hwnd) {
    HWND previous = focusWindow;
    if (hwnd == focusWindow) return previous;
    if (hwnd && !canTakeFocus(hwnd)) return 0;
    HWND top = topLevelOf(hwnd);
    if (hwnd && top != activeWindow) {
        SetActiveWindow(top);
        // activation may have placed the focus already
        if (focusWindow == hwnd) return previous;
        previous = focusWindow;
    }
    focusWindow = hwnd;
    if (previous && findWindow(previous)) SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && focusWindow == hwnd && findWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, previous, 0);
    return previous;
}

HWND GetFocus(void) { return findWindow(focusWindow) ? focusWindow : 0; }

HWND GetActiveWindow(void) { return findWindow(activeWindow) ? activeWindow : 0; }

HWND SetActiveWindow(HWND hwnd) {
    HWND previous = activeWindow;
    hwnd = topLevelOf(hwnd);
    if (!hwnd || hwnd == activeWindow) return previous;
    activeWindow = hwnd;
    bringToTop(hwnd);
    activationChanged(previous, hwnd);
    if (previous && findWindow(previous)) SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    if (activeWindow == hwnd && findWindow(hwnd)) SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(previous, 0));
    return previous;
}

HWND SetCapture(HWND hwnd) {
    HWND previous = findWindow(captureWindow) ? captureWindow : 0;
    if (!findWindow(hwnd)) return previous;
    captureWindow = hwnd;
    if (!previous) captureStarted();
    return previous;
}

void ReleaseCapture(void) {
    if (!captureWindow) return;
    captureWindow = 0;
    captureEnded();
}

HWND GetCapture(void) { return findWindow(captureWindow) ? captureWindow : 0; }

int16_t GetKeyState(int16_t virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return keysDown[static_cast<size_t>(virtualKey)] ? static_cast<int16_t>(0xFF80) : 0;
}

}   // extern "C"
