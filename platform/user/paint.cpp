/*
 * Painting: update state per window, WM_PAINT through BeginPaint/EndPaint
 * and device contexts from the drawing layer.  The whole client area is the
 * update region; the rectangle of InvalidateRect only says that something
 * changed.  BeginPaint also draws the window's frame and caption.
 */
#include "../internal/window_surface.h"
#include "user_internal.h"

using namespace platform::user;

extern "C" {

void InvalidateRect(HWND hwnd, const RECT FAR* rect, BOOL erase) {
    (void)rect;
    if (hwnd == 0) {
        for (HWND h : liveWindows()) InvalidateRect(h, nullptr, erase);
        return;
    }
    Window* w = findWindow(hwnd);
    if (!w || w->destroying) return;
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    markArrival();
}

void ValidateRect(HWND hwnd, const RECT FAR* rect) {
    (void)rect;
    Window* w = findWindow(hwnd);
    if (!w) return;
    w->needsPaint = false;
    w->needsErase = false;
}

void UpdateWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !isShown(hwnd)) return;
    if (w->needsPaint) SendMessage(hwnd, WM_PAINT, 0, 0);
    w = findWindow(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) UpdateWindow(child);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT FAR* paint) {
    if (!paint) return 0;
    *paint = PAINTSTRUCT{};
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    paintWindowFrame(hwnd);
    paint->hdc = platform::createWindowDC(hwnd, true);
    GetClientRect(hwnd, &paint->rcPaint);
    if (erase && paint->hdc) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0) ? FALSE : TRUE;
    return paint->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT FAR* paint) {
    (void)hwnd;
    if (paint && paint->hdc) platform::releaseWindowDC(paint->hdc);
}

HDC GetDC(HWND hwnd) {
    if (!findWindow(hwnd)) return 0;
    return platform::createWindowDC(hwnd, true);
}

int16_t ReleaseDC(HWND hwnd, HDC dc) {
    (void)hwnd;
    return platform::releaseWindowDC(dc) ? 1 : 0;
}

}  // extern "C"
