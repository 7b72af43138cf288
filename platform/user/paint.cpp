/*
 * Painting: the update state of each window (one rectangle, the union of
 * what was invalidated, in client coordinates), WM_PAINT through
 * BeginPaint/EndPaint with a context clipped to that rectangle, and device
 * contexts from the drawing layer.  BeginPaint first has the frame drawn
 * (WM_NCPAINT) when it is marked, then the background erased when asked.
 */
#include <algorithm>

#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

bool emptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT clientBounds(const Window& w) {
    return RECT{0, 0, static_cast<int16_t>(clientWidth(w)), static_cast<int16_t>(clientHeight(w))};
}

RECT intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void addToUpdate(Window& w, const RECT& r) {
    if (!w.needsPaint || emptyRect(w.update)) {
        w.update = r;
        return;
    }
    w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top), std::max(w.update.right, r.right),
                    std::max(w.update.bottom, r.bottom)};
}

}   // namespace

void paintFrameIfNeeded(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !w->needsFrame) return;
    w->needsFrame = false;
    Frame f = frameOf(*w);
    if ((f.border || f.caption || hasWindowScrollBars(*w)) && isShown(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void invalidateWholeTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || w->destroying) return;
    w->needsFrame = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    std::vector<HWND> children = w->children;
    for (HWND child : children) invalidateWholeTree(child);
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

void InvalidateRect(HWND hwnd, const RECT FAR* rect, BOOL erase) {
    if (hwnd == 0) {
        for (HWND h : liveWindows()) InvalidateRect(h, nullptr, erase);
        return;
    }
    Window* w = findWindow(hwnd);
    if (!w || w->destroying) return;
    RECT bounds = clientBounds(*w);
    RECT part = rect ? intersection(*rect, bounds) : bounds;
    if (emptyRect(part)) return;
    addToUpdate(*w, part);
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    if (isShown(hwnd)) shownWindowsChanged();
    markArrival();
}

// Only a rectangle that covers the whole update rectangle validates it: one
// rectangle cannot describe what would be left of it otherwise.
void ValidateRect(HWND hwnd, const RECT FAR* rect) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (rect && w->needsPaint) {
        const RECT& u = w->update;
        if (rect->left > u.left || rect->top > u.top || rect->right < u.right || rect->bottom < u.bottom) return;
    }
    w->needsPaint = false;
    w->needsErase = false;
    w->update = RECT{};
}

void UpdateWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !isShown(hwnd)) return;
    paintFrameIfNeeded(hwnd);
    w = findWindow(hwnd);
    if (w && w->needsPaint) SendMessage(hwnd, WM_PAINT, 0, 0);
    w = findWindow(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) UpdateWindow(child);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT FAR* paint) {
    if (!paint) return 0;
    *paint = PAINTSTRUCT{};
    if (!findWindow(hwnd)) return 0;
    paintFrameIfNeeded(hwnd);
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    bool erase = w->needsErase;
    RECT update = w->needsPaint ? intersection(w->update, clientBounds(*w)) : RECT{};
    if (emptyRect(update)) update = RECT{};
    w->needsPaint = false;
    w->needsErase = false;
    w->update = RECT{};
    paint->hdc = platform::createWindowDC(hwnd, true);
    paint->rcPaint = update;
    if (!paint->hdc) return 0;
    IntersectClipRect(paint->hdc, update.left, update.top, update.right, update.bottom);
    if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0) ? FALSE : TRUE;
    return paint->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT FAR* paint) {
    (void)hwnd;
    if (paint && paint->hdc) platform::releaseWindowDC(paint->hdc);
}

// GetDC(0) is a context on the whole screen.
HDC GetDC(HWND hwnd) {
    if (hwnd == 0) return platform::createWindowDC(0, true);
    if (!findWindow(hwnd)) return 0;
    return platform::createWindowDC(hwnd, true);
}

int16_t ReleaseDC(HWND hwnd, HDC dc) {
    (void)hwnd;
    return platform::releaseWindowDC(dc) ? 1 : 0;
}

}   // extern "C"
