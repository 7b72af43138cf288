/*
 * Windows: creation, destruction, window words and the style bits that
 * stand for visible and enabled.  Handles come from a handle table, so a
 * destroyed window's handle is refused by every call that takes one.
 */
#include <algorithm>
#include <cstring>

#include "../internal/handle_table.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

// Window handles carry tag 1 (0x8000 and up) so they are not mistaken for other handles.
using WindowTable = HandleTable<WindowRef, 10, 1>;

// The table is a function-local static, built on first use, so a call made while other globals are
// still being constructed finds it ready.
WindowTable& windowTable() {
    static WindowTable table(1);
    return table;
}

// Each live handle stands here once, from CreateWindow until releaseWindow. The handle table alone
// gives no creation order, so ownedWindows and liveWindows rely on this list.
std::vector<HWND> creationOrder;

constexpr int DefaultWidth = 320;
constexpr int DefaultHeight = 240;

// Only x and width are tested for CW_USEDEFAULT, and each decides for its pair: with x defaulted,
// the y passed in is replaced by 40 as well. A defaulted width likewise replaces the height,
// giving 320 by 240.
void placeDefault(int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
    if (*x == CW_USEDEFAULT) {
        *x = 40;
        *y = 40;
    }
    if (*width == CW_USEDEFAULT) {
        *width = DefaultWidth;
        *height = DefaultHeight;
    }
}

// For a window without WS_CHILD the parent field names its owner, which keeps no list of it, so
// there is nothing to unlink.
void unlinkFromParent(Window& w) {
    if (!isChildWindow(w)) return;
    Window* parent = findWindow(w.parent);
    if (!parent) return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

// Windows owned by hwnd (top-level windows whose owner it is).
std::vector<HWND> ownedWindows(HWND hwnd) {
    // The handles are collected into a separate list because the caller destroys them one by one,
    // and each destruction shortens creationOrder.
    std::vector<HWND> owned;
    for (HWND h : creationOrder) {
        Window* w = findWindow(h);
        if (w && !isChildWindow(*w) && w->parent == hwnd) owned.push_back(h);
    }
    return owned;
}

// The last step of destruction. The queue and the timers drop the handle before it leaves the
// table, so no message or timer is left for a handle that no longer resolves. The Window object
// itself lives on while someone such as DestroyWindow holds a reference.
void releaseWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    unlinkFromParent(*w);
    windowGone(hwnd);
    forgetTimersOf(hwnd);
    creationOrder.erase(std::remove(creationOrder.begin(), creationOrder.end(), hwnd), creationOrder.end());
    windowTable().remove(hwnd);
}

}   // namespace

// The raw pointer holds no reference. After any call that may run a window procedure, look the
// handle up again or use holdWindow instead.
Window* findWindow(HWND hwnd) {
    WindowRef* ref = windowTable().find(hwnd);
    return ref ? ref->get() : nullptr;
}

WindowRef holdWindow(HWND hwnd) {
    WindowRef* ref = windowTable().find(hwnd);
    return ref ? *ref : WindowRef();
}

std::vector<HWND> liveWindows() { return creationOrder; }

bool isChildWindow(const Window& w) { return (w.style & WS_CHILD) != 0; }

// Climbs from hwnd towards the top and stops at the first window that is not a child, so an owner
// never counts as an ancestor. The comparison comes before the lookup, so a handle equal to
// ancestor matches at once; hwnd 0 gives false.
bool isDescendant(HWND ancestor, HWND hwnd) {
    while (hwnd) {
        if (hwnd == ancestor) return true;
        Window* w = findWindow(hwnd);
        if (!w || !isChildWindow(*w)) return false;
        hwnd = w->parent;
    }
    return false;
}

// Climbs through live parents only. If a child's parent no longer resolves, the last window
// reached is the answer; a stale starting handle gives 0.
HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && isChildWindow(*w)) {
        Window* parent = findWindow(w->parent);
        if (!parent) break;
        hwnd = w->parent;
        w = parent;
    }
    return w ? hwnd : 0;
}

void destroyWindowsOfInstance(HINSTANCE instance) {
    // This runs over a copy of the list, since one DestroyWindow may take owned windows and
    // children along. Handles that went that way fail the lookup and are skipped.
    for (HWND hwnd : liveWindows()) {
        Window* w = findWindow(hwnd);
        if (!w || w->instance != instance) continue;
        Window* parent = isChildWindow(*w) ? findWindow(w->parent) : nullptr;
        // a child goes with its parent unless the parent belongs to another module
        if (!parent || parent->instance != instance) DestroyWindow(hwnd);
    }
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y, int16_t width, int16_t height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void FAR* param) {
    ensureStarted();
    const WindowClass* windowClass = findClass(instance, className);
    if (!windowClass) return 0;
    bool child = (style & WS_CHILD) != 0;
    // A child must have a live parent. Other windows may pass 0 for no owner, but an owner that is
    // given must be live too.
    if (child && !findWindow(parent)) return 0;
    if (!child && parent && !findWindow(parent)) return 0;
    placeDefault(&x, &y, &width, &height);

    auto w = std::make_shared<Window>();
    w->windowClass = *windowClass;
    w->proc = windowClass->description.lpfnWndProc;
    w->instance = instance;
    // The window starts hidden even when WS_VISIBLE was asked for, and ShowWindow shows it once
    // creation has succeeded. The CREATESTRUCT still carries the style as requested.
    w->style = style & ~WS_VISIBLE;
    w->parent = parent;
    w->id = child ? menuOrId : 0;
    w->x = x;
    w->y = y;
    // Negative sizes are stored as 0, while the CREATESTRUCT below reports the size as passed,
    // after defaults.
    w->width = std::max<int>(width, 0);
    w->height = std::max<int>(height, 0);
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->extra.assign(static_cast<size_t>(std::max<int16_t>(windowClass->description.cbWndExtra, 0)), 0);
    HWND hwnd = windowTable().add(w);
    if (!hwnd) return 0;
    w->handle = hwnd;
    // The window is in the table, the creation order and its parent's list before the first
    // message goes out, so its procedure can already use the handle.
    creationOrder.push_back(hwnd);
    if (child) {
        findWindow(parent)->children.push_back(hwnd);
        placeOnTopOfSiblings(*w);
    }

    CREATESTRUCT create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menuOrId;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = w->text.c_str();
    create.lpszClass = windowClass->name.c_str();
    // A zero answer to WM_NCCREATE or -1 to WM_CREATE cancels the creation. WM_CREATE is not sent
    // after a refused WM_NCCREATE, but the window still goes through the whole of DestroyWindow.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, PointerToLParam(&create)) ||
        SendMessage(hwnd, WM_CREATE, 0, PointerToLParam(&create)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The local reference keeps the object alive whatever the procedure did, so only the handle
    // lookup can tell whether the window still exists.
    if (!findWindow(hwnd)) return 0;   // it destroyed itself while being created
    w->created = true;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    // This reference keeps the object valid through all the calls out below, and after the table
    // has let go of it.
    WindowRef w = holdWindow(hwnd);
    if (!w || w->destroying) return FALSE;
    // Set before anything calls out: a nested DestroyWindow from one of the procedures then
    // returns FALSE instead of starting over.
    w->destroying = true;
    // Visibility and position are read before WS_VISIBLE is cleared, and the area is exposed only
    // afterwards, so that the window no longer counts as shown when what lay behind it is drawn.
    bool wasShown = isShown(hwnd);
    platform::ScreenRect covered = windowScreenRect(*w);
    w->style &= ~WS_VISIBLE;
    shownWindowsChanged();
    if (wasShown) exposeScreenArea(covered);
    focusLost(hwnd);
    captureLost(hwnd);
    for (HWND owned : ownedWindows(hwnd)) DestroyWindow(owned);
    // A copy, because each destroyed child removes itself from w->children. Owned windows and
    // children are gone before this window gets its own WM_DESTROY.
    std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyWindow(child);
    // The handle still resolves during both messages, so the procedure can read its window words
    // and text. Only releaseWindow makes it stale.
    callWindowProc(hwnd, WM_DESTROY, 0, 0);
    callWindowProc(hwnd, WM_NCDESTROY, 0, 0);
    forgetWindowScrollBars(hwnd);
    releaseWindow(hwnd);
    return TRUE;
}

// Answers FALSE as soon as destruction has begun, although findWindow still finds the window until
// it is released.
BOOL IsWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !w->destroying ? TRUE : FALSE;
}

WORD GetWindowWord(HWND hwnd, int16_t index) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->parent;
    case GWW_ID: return w->id;
    default: break;
    }
    // The negative test comes first, so the cast cannot turn an index into a huge one. Both bytes
    // must fit: with 30 extra bytes, 28 is the last valid index.
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
    return static_cast<WORD>(w->extra[index] | (w->extra[index + 1] << 8));
}

WORD SetWindowWord(HWND hwnd, int16_t index, WORD value) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    // The old value is read through GetWindowWord before any change, since every successful path
    // returns it.
    WORD previous = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_HINSTANCE: w->instance = value; return previous;
    case GWW_ID: w->id = value; return previous;
    case GWW_HWNDPARENT: return previous;   // reparenting is not offered
    default: break;
    }
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
    w->extra[index] = LOBYTE(value);
    w->extra[index + 1] = HIBYTE(value);
    return previous;
}

LONG GetWindowLong(HWND hwnd, int16_t index) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_WNDPROC) return PointerToLParam(reinterpret_cast<const void*>(w->proc));
    if (index < 0 || static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
    DWORD value = 0;
    // Extra bytes are stored lowest first, so the loop starts at the highest: bytes 78 56 34 12
    // (hex) build up 12, 1234, 123456, 12345678. SetWindowLong writes the same order.
    for (int i = 3; i >= 0; --i) value = (value << 8) | w->extra[index + i];
    return static_cast<LONG>(value);
}

LONG SetWindowLong(HWND hwnd, int16_t index, LONG value) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    LONG previous = GetWindowLong(hwnd, index);
    if (index == GWL_STYLE) {
        w->style = static_cast<DWORD>(value);
        // The new style may have changed WS_VISIBLE, so the queue is told to look again for
        // windows to paint.
        shownWindowsChanged();
        return previous;
    }
    if (index == GWL_WNDPROC) {
        void* proc = LParamToPointer(value);
        if (!proc) return 0;
        w->proc = reinterpret_cast<WNDPROC>(proc);
        return previous;
    }
    if (index < 0 || static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
    for (int i = 0; i < 4; ++i) w->extra[index + i] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
    return previous;
}

// Gives the parent of a child and the owner of any other window, or 0 when that window is gone.
HWND GetParent(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && findWindow(w->parent) ? w->parent : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    // isDescendant counts a window as its own descendant, so equal handles are ruled out here.
    return parent != hwnd && findWindow(parent) && isDescendant(parent, hwnd) ? TRUE : FALSE;
}

int16_t GetDlgCtrlID(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? static_cast<int16_t>(w->id) : 0;
}

// Only a real change sends WM_ENABLE and repaints; a repeated call does neither. The result tells
// whether the window was disabled before the call.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (findWindow(hwnd)) dialogControlEnabled(hwnd);
    } else if (!enable && !wasDisabled) {
        // The dialog hears of it while the control is still enabled and may hold the focus.
        // Handling that can run other code, so the handle is looked up again before the style is
        // changed.
        dialogControlDisabling(hwnd);
        w = findWindow(hwnd);
        if (!w) return FALSE;
        w->style |= WS_DISABLED;
        focusLost(hwnd);
        captureLost(hwnd);
        if (findWindow(hwnd)) SendMessage(hwnd, WM_ENABLE, FALSE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first, so the caller gets an empty string even for a stale handle.
    buffer[0] = '\0';
    if (!findWindow(hwnd)) return 0;
    return static_cast<int16_t>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), PointerToLParam(buffer)));
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    if (!findWindow(hwnd)) return;
    SendMessage(hwnd, WM_SETTEXT, 0, PointerToLParam(text ? text : ""));
}

int16_t GetWindowTextLength(HWND hwnd) {
    if (!findWindow(hwnd)) return 0;
    return static_cast<int16_t>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

}   // extern "C"

namespace platform {
namespace user {

std::string windowText(HWND hwnd) {
    int16_t length = GetWindowTextLength(hwnd);
    if (length <= 0) return std::string();
    // One extra byte leaves room for the terminating zero: a text of 5 gets a buffer of 6, and the
    // resize to the copied count drops the zero again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int16_t copied = GetWindowText(hwnd, &text[0], static_cast<int16_t>(length + 1));
    text.resize(static_cast<size_t>(std::max<int16_t>(copied, 0)));
    return text;
}

}   // namespace user
}   // namespace platform
