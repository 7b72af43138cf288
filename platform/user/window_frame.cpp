/*
 * Frames and captions, in the flat style of the old platform, inside the
 * non-client sizes that frameOf gives:
 *   - WS_BORDER: one black line;
 *   - WS_DLGFRAME and a dialog's DS_MODALFRAME: a black line, then two lines
 *     of the caption colour (the active or the inactive one);
 *   - WS_THICKFRAME: a black line, then two lines of the border colour;
 *   - WS_CAPTION: a bar of the caption colour with the title centred, a black
 *     line below it, and with WS_SYSMENU the system menu box at its left.
 * The active top-level window shows the active colours, every other window
 * the inactive ones.  A window's own scroll bars are drawn with its frame.
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

RECT rectOf(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

bool isActive(HWND hwnd) { return GetActiveWindow() == hwnd; }

void paintBorder(HDC dc, const Window& w, const Frame& f, bool active) {
    RECT outer = rectOf(0, 0, w.width, w.height);
    frameSolid(dc, outer, GetSysColor(COLOR_WINDOWFRAME));
    if (f.border < 2) return;
    COLORREF band = (w.style & WS_THICKFRAME) ? GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                              : GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
    for (int i = 1; i < f.border; ++i) frameSolid(dc, rectOf(i, i, w.width - i, w.height - i), band);
}

// A grey square with a bar across, as the old platform's system menu button.
int paintSystemMenuBox(HDC dc, int left, int top, int size) {
    fillSolid(dc, rectOf(left, top, left + size, top + size), GetSysColor(COLOR_BTNFACE));
    fillSolid(dc, rectOf(left + size - 1, top, left + size, top + size), GetSysColor(COLOR_WINDOWFRAME));
    int barLeft = left + 3, barTop = top + size / 2 - 2;
    RECT bar = rectOf(barLeft, barTop, left + size - 4, barTop + 3);
    fillSolid(dc, bar, GetSysColor(COLOR_WINDOW));
    frameSolid(dc, bar, GetSysColor(COLOR_WINDOWFRAME));
    return size;
}

void paintCaption(HDC dc, const Window& w, const Frame& f, bool active) {
    int left = f.border, top = f.border, right = w.width - f.border;
    int barBottom = top + f.caption - 1;   // the last row is the line under the bar
    if (right <= left) return;
    fillSolid(dc, rectOf(left, top, right, barBottom),
              GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    fillSolid(dc, rectOf(left, barBottom, right, barBottom + 1), GetSysColor(COLOR_WINDOWFRAME));
    if (w.style & WS_SYSMENU) left += paintSystemMenuBox(dc, left, top, barBottom - top);
    if (w.text.empty()) return;
    int width = textWidth(w.text);
    int x = left + (right - left - width) / 2;
    if (x < left + 2) x = left + 2;
    int y = top + (barBottom - top - 16) / 2;
    IntersectClipRect(dc, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(barBottom));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), w.text.c_str(), static_cast<int16_t>(w.text.size()));
}

}   // namespace

void paintWindowFrame(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || w->destroying || !isShown(hwnd)) return;
    Frame f = frameOf(*w);
    if (!f.border && !f.caption && !hasWindowScrollBars(*w)) return;
    HDC dc = createWindowDC(hwnd, false);
    if (!dc) return;
    bool active = isActive(hwnd);
    if (f.border) paintBorder(dc, *w, f, active);
    if (f.caption) paintCaption(dc, *w, f, active);
    paintWindowScrollBars(hwnd, dc);
    releaseWindowDC(dc);
}

void activationChanged(HWND previous, HWND now) {
    for (HWND hwnd : {previous, now}) {
        Window* w = findWindow(hwnd);
        if (!w || !isShown(hwnd)) continue;
        w->needsFrame = true;
        paintFrameIfNeeded(hwnd);
    }
}

}   // namespace user
}   // namespace platform
