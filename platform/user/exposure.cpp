/*
 * Repainting what a window leaves behind.  When a window is hidden,
 * destroyed, moved or shrunk, the screen rectangle it covered is handed here:
 * the part no window covers is filled with the desktop colour at once, the
 * frames that reach into it are drawn at once, and each window whose client
 * area reaches into it gets that part added to its update rectangle, so that
 * WM_PAINT redraws only what was uncovered.
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

void paintDesktop(const std::vector<ScreenRect>& bare) {
    if (bare.empty()) return;
    HDC dc = createWindowDC(0, true);
    if (!dc) return;
    for (const ScreenRect& r : bare) {
        RECT rect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                  static_cast<int16_t>(r.bottom)};
        FillRect(dc, &rect, static_cast<HBRUSH>(COLOR_BACKGROUND + 1));
    }
    releaseWindowDC(dc);
}

// The parts of the area that no shown top-level window covers.
std::vector<ScreenRect> bareDesktop(const ScreenRect& area) {
    std::vector<ScreenRect> bare{area};
    for (HWND h : liveWindows()) {
        Window* w = findWindow(h);
        if (w && !isChildWindow(*w) && !w->destroying && isShown(h)) subtractRect(bare, windowScreenRect(*w));
    }
    return bare;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void exposeWindow(HWND hwnd, const ScreenRect& area) {
    Window* w = findWindow(hwnd);
    if (!w || w->destroying || !isShown(hwnd)) return;
    ScreenRect hit = intersectRects(windowScreenRect(*w), area);
    if (isEmptyRect(hit)) return;
    ScreenRect client = clientScreenRect(*w);
    ScreenRect clientHit = intersectRects(client, area);
    if (!isEmptyRect(clientHit)) {
        RECT part{static_cast<int16_t>(clientHit.left - client.left), static_cast<int16_t>(clientHit.top - client.top),
                  static_cast<int16_t>(clientHit.right - client.left),
                  static_cast<int16_t>(clientHit.bottom - client.top)};
        InvalidateRect(hwnd, &part, TRUE);
    }
    if (!inside(hit, client)) {
        w->needsFrame = true;
        paintFrameIfNeeded(hwnd);
    }
}

}   // namespace

void exposeScreenArea(const ScreenRect& area) {
    ScreenRect onScreen = intersectRects(area, ScreenRect{0, 0, screenWidth(), screenHeight()});
    if (isEmptyRect(onScreen)) return;
    paintDesktop(bareDesktop(onScreen));
    for (HWND h : liveWindows()) exposeWindow(h, onScreen);
}

}   // namespace user
}   // namespace platform
