/*
 * Where windows are: positions and sizes, client areas inside the caption
 * and border, the headless screen's size, stacking of top-level windows,
 * hit testing and the draw areas the drawing layer asks for.
 */
#include <algorithm>

#include "../internal/window_surface.h"
#include "platform/testing/user.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

int screenW = 800;
int screenH = 600;
// The last zStamp handed out. It only counts up, so the top-level window stamped most recently is
// the frontmost.
uint64_t stackCounter = 0;
// Both sibling counters start at 0 and run apart: two windows placed on top get 1 and 2, one
// placed under gets -1. A later call thus always lands beyond every stamp given before it.
int64_t siblingTop = 0;
int64_t siblingBottom = 0;

constexpr int CaptionHeight = 18;

// The right and bottom edges lie outside, so two rectangles that share an edge never both claim a
// point: 0 to 800 holds 799 but not 800.
bool contains(const ScreenRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Looks at the window's own flag alone; isShown also asks the ancestors.
bool isVisibleFlag(const Window& w) { return (w.style & WS_VISIBLE) != 0; }

// Top-level windows, front first.
std::vector<Window*> stackedTopLevels() {
    std::vector<Window*> windows;
    for (HWND h : liveWindows()) {
        Window* w = findWindow(h);
        if (w && !isChildWindow(*w)) windows.push_back(w);
    }
    // A stable sort leaves windows with equal stamps in the order liveWindows() gave them.
    std::stable_sort(windows.begin(), windows.end(), [](Window* a, Window* b) { return a->zStamp > b->zStamp; });
    return windows;
}

// Descends to the deepest visible child under the point. Children are tried only inside the
// parent's client area, so a point on the parent's frame gives the parent itself, even where a
// child's rectangle reaches under it.
HWND childFromScreenPoint(Window& parent, int x, int y) {
    if (!contains(clientScreenRect(parent), x, y)) return parent.handle;
    for (HWND h : childrenTopFirst(parent)) {
        Window* child = findWindow(h);
        if (child && isVisibleFlag(*child) && contains(windowScreenRect(*child), x, y))
            return childFromScreenPoint(*child, x, y);
    }
    return parent.handle;
}

void notifyMoved(HWND hwnd, bool moved, bool sized) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (moved) {
        int x = 0, y = 0;
        clientScreenOrigin(*w, &x, &y);
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->x, w->y));
    }
    // The WM_MOVE handler may have destroyed the window, so the handle is looked up again before
    // WM_SIZE goes out.
    if (sized && findWindow(hwnd)) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(clientWidth(*w), clientHeight(*w)));
}

}   // namespace

void placeOnTopOfSiblings(Window& w) { w.siblingStamp = ++siblingTop; }
void placeUnderSiblings(Window& w) { w.siblingStamp = --siblingBottom; }

// Sorts a copy, leaving parent.children in its own order. A handle that no longer resolves ranks
// as stamp 0.
std::vector<HWND> childrenTopFirst(const Window& parent) {
    std::vector<HWND> order = parent.children;
    std::stable_sort(order.begin(), order.end(), [](HWND a, HWND b) {
        Window* x = findWindow(a);
        Window* y = findWindow(b);
        return (x ? x->siblingStamp : 0) > (y ? y->siblingStamp : 0);
    });
    return order;
}

ScreenRect windowScreenRect(const Window& w) {
    int x = 0, y = 0;
    windowScreenOrigin(w, &x, &y);
    return ScreenRect{x, y, x + w.width, y + w.height};
}

ScreenRect clientScreenRect(const Window& w) {
    int x = 0, y = 0;
    clientScreenOrigin(w, &x, &y);
    return ScreenRect{x, y, x + clientWidth(w), y + clientHeight(w)};
}

ScreenRect intersectRects(const ScreenRect& a, const ScreenRect& b) {
    ScreenRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would come out inverted; they become zero-sized instead. Spans 0
    // to 10 and 20 to 30 give left 20 and right 10, and right is raised to 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool isEmptyRect(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Splits what remains of each rectangle into at most four pieces.
void subtractRect(std::vector<ScreenRect>& list, const ScreenRect& cut) {
    std::vector<ScreenRect> out;
    for (const ScreenRect& r : list) {
        ScreenRect overlap = intersectRects(r, cut);
        if (isEmptyRect(overlap)) {
            out.push_back(r);
            continue;
        }
        // The strips above and below take the full width, the side pieces only the height of the
        // overlap, so no two pieces overlap. Cutting (10,10)-(20,20) out of (0,0)-(30,30) leaves
        // (0,0)-(30,10), (0,20)-(30,30), (0,10)-(10,20) and (20,10)-(30,20). A rectangle wholly
        // under the cut leaves nothing.
        if (r.top < overlap.top) out.push_back({r.left, r.top, r.right, overlap.top});
        if (overlap.bottom < r.bottom) out.push_back({r.left, overlap.bottom, r.right, r.bottom});
        if (r.left < overlap.left) out.push_back({r.left, overlap.top, overlap.left, overlap.bottom});
        if (overlap.right < r.right) out.push_back({overlap.right, overlap.top, r.right, overlap.bottom});
    }
    list.swap(out);
}

Frame frameOf(const Window& w) {
    Frame f;
    // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so the whole mask is compared; one
    // bit alone is just a border. A captioned window therefore also gets the border of 3 below.
    if ((w.style & WS_CAPTION) == WS_CAPTION) f.caption = CaptionHeight;
    if (w.style & (WS_DLGFRAME | WS_THICKFRAME))
        f.border = 3;
    else if (w.style & WS_BORDER)
        f.border = 1;
    // isDialog is asked first because the low style bits mean something else for other window
    // classes.
    if (isDialog(w) && (w.style & DS_MODALFRAME) && f.border < 3) f.border = 3;
    return f;
}

// A child's position counts from its parent's client area, so this and clientScreenOrigin call
// each other up the chain. With a captioned parent at (100,100), whose client area starts at
// (103,121), a child at (10,20) lands at (113,141). A top-level window's parent field is its owner
// and adds nothing.
void windowScreenOrigin(const Window& w, int* x, int* y) {
    int px = 0, py = 0;
    Window* parent = isChildWindow(w) ? findWindow(w.parent) : nullptr;
    if (parent) clientScreenOrigin(*parent, &px, &py);
    *x = px + w.x;
    *y = py + w.y;
}

void clientScreenOrigin(const Window& w, int* x, int* y) {
    windowScreenOrigin(w, x, y);
    Frame f = frameOf(w);
    *x += f.border;
    *y += f.border + f.caption;
}

// A window's own scroll bars lie inside the border, right and below the client area.
int clientWidth(const Window& w) { return std::max(0, w.width - 2 * frameOf(w).border - windowScrollBarWidth(w)); }

int clientHeight(const Window& w) {
    Frame f = frameOf(w);
    // A captioned window 100 high without a scroll bar keeps 100 - 6 - 18 = 76. One smaller than
    // its frame gets 0, never a negative height.
    return std::max(0, w.height - 2 * f.border - f.caption - windowScrollBarHeight(w));
}

// Every window from this one up to its top-level window must have the visible flag. The walk stops
// there, so a hidden owner does not hide the windows it owns.
bool isShown(HWND hwnd) {
    while (hwnd) {
        Window* w = findWindow(hwnd);
        if (!w || !isVisibleFlag(*w)) return false;
        if (!isChildWindow(*w)) return true;
        hwnd = w->parent;
    }
    return false;
}

// A shown window that comes up from behind others shows parts it did not
// show before, so it is drawn again whole.
void bringToTop(HWND hwnd) {
    HWND top = topLevelOf(hwnd);
    Window* w = findWindow(top);
    if (!w) return;
    bool covered = false;
    // This has to run before the new stamp is given: afterwards the window is first in the list
    // and nothing would be found in front of it.
    for (Window* other : stackedTopLevels()) {
        if (other == w) break;
        if (isVisibleFlag(*other) && !isEmptyRect(intersectRects(windowScreenRect(*other), windowScreenRect(*w))))
            covered = true;
    }
    w->zStamp = ++stackCounter;
    if (covered && isShown(top)) invalidateWholeTree(top);
}

HWND windowFromScreenPoint(int x, int y) {
    for (Window* w : stackedTopLevels())
        if (isVisibleFlag(*w) && contains(windowScreenRect(*w), x, y)) return childFromScreenPoint(*w, x, y);
    return 0;
}

}   // namespace user

// Starts from one rectangle clipped to the screen and the ancestors, then cuts away whatever lies
// on top. The result is a list of screen rectangles that do not overlap; it may be empty and the
// call still returns true. On false the area is left untouched.
bool windowDrawArea(HWND hwnd, bool clientArea, WindowDrawArea* area) {
    using namespace user;
    Window* w = findWindow(hwnd);
    if (!w || w->destroying || !isShown(hwnd) || !area) return false;
    ScreenRect own = clientArea ? clientScreenRect(*w) : windowScreenRect(*w);
    // The origin is the unclipped corner, so drawing coordinates stay the same when part of the
    // window is off the screen or hidden.
    area->originX = own.left;
    area->originY = own.top;
    ScreenRect clip = intersectRects(own, ScreenRect{0, 0, screenW, screenH});
    // clipped to every ancestor's client area
    for (Window* a = w; isChildWindow(*a);) {
        Window* parent = findWindow(a->parent);
        if (!parent) break;
        clip = intersectRects(clip, clientScreenRect(*parent));
        a = parent;
    }
    area->visible.clear();
    if (!isEmptyRect(clip)) area->visible.push_back(clip);
    // siblings on top cover it, and those of each ancestor cover the ancestor
    for (Window* a = w; isChildWindow(*a);) {
        // Each level compares stamps only among children of the same parent, because stamps do not
        // order windows of different parents. The order of the cuts does not matter, so the
        // unsorted list will do.
        Window* parent = findWindow(a->parent);
        if (!parent) break;
        for (HWND s : parent->children) {
            Window* sibling = findWindow(s);
            if (sibling && sibling != a && sibling->siblingStamp > a->siblingStamp && isVisibleFlag(*sibling))
                subtractRect(area->visible, windowScreenRect(*sibling));
        }
        a = parent;
    }
    // children cover their parent
    for (HWND c : w->children) {
        Window* child = findWindow(c);
        if (child && isVisibleFlag(*child)) subtractRect(area->visible, windowScreenRect(*child));
    }
    // top-level windows in front cover it
    Window* top = findWindow(topLevelOf(hwnd));
    // The list is front first, so the loop ends at the window's own top-level window and those
    // behind it cut nothing.
    for (Window* other : stackedTopLevels()) {
        if (other == top) break;
        if (isVisibleFlag(*other)) subtractRect(area->visible, windowScreenRect(*other));
    }
    return true;
}

int screenWidth() { return user::screenW; }
int screenHeight() { return user::screenH; }

}   // namespace platform

using namespace platform::user;

extern "C" {

void GetClientRect(HWND hwnd, RECT FAR* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    // For an unknown window the caller gets the empty rectangle set above, not stale values.
    Window* w = findWindow(hwnd);
    if (!w) return;
    rect->right = static_cast<int16_t>(clientWidth(*w));
    rect->bottom = static_cast<int16_t>(clientHeight(*w));
}

void GetWindowRect(HWND hwnd, RECT FAR* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    Window* w = findWindow(hwnd);
    if (!w) return;
    platform::ScreenRect r = windowScreenRect(*w);
    *rect = RECT{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                 static_cast<int16_t>(r.bottom)};
}

void ClientToScreen(HWND hwnd, POINT FAR* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return;
    int x = 0, y = 0;
    clientScreenOrigin(*w, &x, &y);
    point->x = static_cast<int16_t>(point->x + x);
    point->y = static_cast<int16_t>(point->y + y);
}

void ScreenToClient(HWND hwnd, POINT FAR* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return;
    int x = 0, y = 0;
    clientScreenOrigin(*w, &x, &y);
    point->x = static_cast<int16_t>(point->x - x);
    point->y = static_cast<int16_t>(point->y - y);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int16_t x, int16_t y, int16_t cx, int16_t cy, UINT flags) {
    (void)insertAfter;
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    // Compared before the fields are overwritten: a call that changes neither place nor size sends
    // no WM_MOVE or WM_SIZE and repaints nothing.
    bool moved = !(flags & SWP_NOMOVE) && (w->x != x || w->y != y);
    bool sized = !(flags & SWP_NOSIZE) && (w->width != cx || w->height != cy);
    bool wasShown = isShown(hwnd);
    // The old rectangle and visibility must be saved here, since the exposure at the end needs the
    // area as it was before the move.
    platform::ScreenRect before = windowScreenRect(*w);
    if (!(flags & SWP_NOMOVE)) {
        w->x = x;
        w->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->width = std::max<int>(cx, 0);
        w->height = std::max<int>(cy, 0);
    }
    if (!(flags & SWP_NOZORDER) && !isChildWindow(*w)) bringToTop(hwnd);
    if (moved || sized) notifyMoved(hwnd, moved, sized);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // The messages sent above may have destroyed the window, hence the new lookup.
    if ((moved || sized) && !(flags & SWP_NOREDRAW) && findWindow(hwnd)) {
        // what it left shows again; where it now is, it is drawn whole
        if (wasShown) exposeScreenArea(before);
        if (isShown(hwnd)) invalidateWholeTree(hwnd);
    }
    return TRUE;
}

// Stacking stays as it is. With repaint zero neither the uncovered area nor the window is redrawn
// here.
void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
    SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Every command but SW_HIDE shows the window, and SW_SHOWNA does so without activating it. The
// result is the window's own flag from before the call, which for a child of a hidden parent can
// differ from IsWindowVisible.
BOOL ShowWindow(HWND hwnd, int16_t command) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = isVisibleFlag(*w) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (show == static_cast<bool>(wasVisible)) return wasVisible;
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may destroy the window, so the earlier pointer is not relied on.
    w = findWindow(hwnd);
    if (!w) return wasVisible;
    shownWindowsChanged();
    if (show) {
        // Set before bringToTop, which redraws a window that was covered only if it already counts
        // as shown.
        w->style |= WS_VISIBLE;
        if (!isChildWindow(*w)) {
            bringToTop(hwnd);
            if (command != SW_SHOWNA) SetActiveWindow(hwnd);
        }
        if (isShown(hwnd)) invalidateWholeTree(hwnd);
    } else {
        bool wasShown = isShown(hwnd);
        // Taken while the window still counts as shown. The flag is then cleared before the
        // exposure, or the window would still be counted as covering its own area. As a copy, the
        // rectangle stays usable even if a handler run by focusLost destroys the window.
        platform::ScreenRect covered = windowScreenRect(*w);
        w->style &= ~WS_VISIBLE;
        focusLost(hwnd);
        captureLost(hwnd);
        if (wasShown) exposeScreenArea(covered);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return isShown(hwnd) ? TRUE : FALSE; }

HWND WindowFromPoint(POINT point) { return windowFromScreenPoint(point.x, point.y); }

void PlatformSetScreenSize(int16_t width, int16_t height) {
    if (width <= 0 || height <= 0) return;
    // The new size is stored before the exposure, which clips to screenWidth() and screenHeight();
    // with the old size an enlarged part would stay unpainted.
    screenW = width;
    screenH = height;
    platform::resizeFramebuffer(width, height);
    exposeScreenArea(platform::ScreenRect{0, 0, width, height});
}

}   // extern "C"
