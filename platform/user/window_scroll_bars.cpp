/*
 * A window's own scroll bars (WS_HSCROLL, WS_VSCROLL on a window of a class
 * the program registered), as the old platform drew them in the non-client
 * area: the vertical bar along the right edge inside the border, the
 * horizontal one along the bottom, a grey box where both meet.  A bar shows
 * while its range is not empty; SetScrollRange with equal ends hides it and
 * gives its room back to the client area (the window hears WM_SIZE).  A press
 * on a bar runs the tracking loop here, in DefWindowProc's WM_NCLBUTTONDOWN:
 * the arrows send the line codes, the shaft the page codes, both repeated
 * after a pause while held and the pointer stays on them; the thumb sends
 * SB_THUMBTRACK while it is dragged and SB_THUMBPOSITION where it is let go;
 * every press ends with SB_ENDSCROLL.  The window moves the thumb itself with
 * SetScrollPos, as the old platform asked of it.
 */
#include <strings.h>

#include <algorithm>
#include <map>

#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

std::map<std::pair<HWND, int>, ScrollRange> ranges;

constexpr WORD RepeatTimer = 0xFFF1;
constexpr WORD FirstRepeatDelay = 400, RepeatInterval = 50;

bool hasOwnBars(const Window& w) { return w.windowClass.instance != 0 && (w.style & (WS_HSCROLL | WS_VSCROLL)); }

bool shown(const Window& w, int bar) {
    if (!hasOwnBars(w) || !(w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
    auto it = ranges.find({w.handle, bar});
    return it == ranges.end() || it->second.maximum != it->second.minimum;
}

RECT rectOf(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

// The bar's rectangle in window coordinates (empty when it is not shown).
RECT barRect(const Window& w, int bar) {
    if (!shown(w, bar)) return RECT{};
    Frame f = frameOf(w);
    const int right = w.width - f.border, bottom = w.height - f.border, top = f.border + f.caption;
    if (bar == SB_VERT)
        return rectOf(right - WindowScrollBarSize, top, right, bottom - (shown(w, SB_HORZ) ? WindowScrollBarSize : 0));
    return rectOf(f.border, bottom - WindowScrollBarSize, right - (shown(w, SB_VERT) ? WindowScrollBarSize : 0),
                  bottom);
}

struct Layout {
    int start = 0, length = 0;   // of the bar along its direction, in window coordinates
    int arrow = 0, thumb = 0, thumbStart = 0;
};

Layout layoutOf(const Window& w, int bar, int position) {
    const RECT r = barRect(w, bar);
    const ScrollRange& range = ranges[{w.handle, bar}];
    Layout l;
    const int across = bar == SB_VERT ? r.right - r.left : r.bottom - r.top;
    l.start = bar == SB_VERT ? r.top : r.left;
    l.length = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
    l.arrow = std::min(across, l.length / 2);
    l.thumb = std::min(across, std::max(0, l.length - 2 * l.arrow));
    const int travel = l.length - 2 * l.arrow - l.thumb, span = range.maximum - range.minimum;
    l.thumbStart = l.arrow + (span > 0 && travel > 0 ? (position - range.minimum) * travel / span : 0);
    return l;
}

using Part = ScrollPart;

Part partAt(const Layout& l, int along) {
    return scrollPartAt(along - l.start, l.length, l.arrow, l.thumbStart, l.thumb);
}

RECT partRect(const RECT& bar, int vertical, int from, int length) {
    if (vertical) return rectOf(bar.left, from, bar.right, from + length);
    return rectOf(from, bar.top, from + length, bar.bottom);
}

void paintBar(HDC dc, const Window& w, int bar, int position) {
    const RECT r = barRect(w, bar);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool vertical = bar == SB_VERT;
    const Layout l = layoutOf(w, bar, position);
    fillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
    frameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    drawScrollArrow(dc, partRect(r, vertical, l.start, l.arrow), vertical, true, true);
    drawScrollArrow(dc, partRect(r, vertical, l.start + l.length - l.arrow, l.arrow), vertical, false, true);
    if (l.thumb > 0) {
        const RECT thumb = partRect(r, vertical, l.start + l.thumbStart, l.thumb);
        fillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
        frameSolid(dc, thumb, GetSysColor(COLOR_WINDOWFRAME));
    }
}

// Draws the bars with the thumb of `bar` at `position` (the dragged place while it is tracked).
void paintBarsNow(HWND hwnd, int trackedBar, int trackedPosition) {
    Window* w = findWindow(hwnd);
    if (!w || !isShown(hwnd)) return;
    HDC dc = createWindowDC(hwnd, false);
    if (!dc) return;
    paintWindowScrollBars(hwnd, dc);
    if (trackedBar >= 0) paintBar(dc, *w, trackedBar, trackedPosition);
    releaseWindowDC(dc);
}

void report(HWND hwnd, int bar, WORD code, int position) {
    if (findWindow(hwnd)) SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(position, 0));
}

int alongIn(const Window& w, int bar, int screenX, int screenY) {
    int x = 0, y = 0;
    windowScreenOrigin(w, &x, &y);
    return bar == SB_VERT ? screenY - y : screenX - x;
}

// The position whose thumb lies nearest to a thumb dragged to `start`.
int positionAt(const Window& w, int bar, int start) {
    const Layout l = layoutOf(w, bar, 0);
    const ScrollRange& range = ranges[{w.handle, bar}];
    const int travel = l.length - 2 * l.arrow - l.thumb, span = range.maximum - range.minimum;
    if (travel <= 0 || span <= 0) return range.position;
    const int offset = std::clamp(start - l.start - l.arrow, 0, travel);
    return range.minimum + (offset * span + travel / 2) / travel;
}

}   // namespace

ScrollRange* windowScrollRange(HWND hwnd, int bar) {
    if (!findWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &ranges[{hwnd, bar}];
}

void forgetWindowScrollBars(HWND hwnd) {
    ranges.erase({hwnd, SB_HORZ});
    ranges.erase({hwnd, SB_VERT});
}

int windowScrollBarWidth(const Window& w) { return shown(w, SB_VERT) ? WindowScrollBarSize : 0; }
int windowScrollBarHeight(const Window& w) { return shown(w, SB_HORZ) ? WindowScrollBarSize : 0; }
bool hasWindowScrollBars(const Window& w) { return shown(w, SB_VERT) || shown(w, SB_HORZ); }

void windowScrollBarsChanged(HWND hwnd, const WindowBarsShown& before, bool redraw) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    const bool resized = before.horizontal != shown(*w, SB_HORZ) || before.vertical != shown(*w, SB_VERT);
    if (resized) {
        // The client area grew or shrank: drawn again whole, and told its size.
        invalidateWholeTree(hwnd);
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(clientWidth(*w), clientHeight(*w)));
        if (!findWindow(hwnd)) return;
    }
    if (redraw || resized) paintBarsNow(hwnd, -1, 0);
}

WindowBarsShown windowBarsShown(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return {};
    return {shown(*w, SB_HORZ), shown(*w, SB_VERT)};
}

void paintWindowScrollBars(HWND hwnd, HDC dc) {
    Window* w = findWindow(hwnd);
    if (!w || !hasWindowScrollBars(*w)) return;
    for (int bar : {SB_HORZ, SB_VERT}) paintBar(dc, *w, bar, ranges[{hwnd, bar}].position);
    if (shown(*w, SB_HORZ) && shown(*w, SB_VERT)) {
        const RECT v = barRect(*w, SB_VERT), h = barRect(*w, SB_HORZ);
        fillSolid(dc, rectOf(h.right, v.bottom, v.right, h.bottom), GetSysColor(COLOR_BTNFACE));
    }
}

int windowScrollBarAt(HWND hwnd, int screenX, int screenY) {
    Window* w = findWindow(hwnd);
    if (!w || !hasWindowScrollBars(*w)) return -1;
    int x = 0, y = 0;
    windowScreenOrigin(*w, &x, &y);
    for (int bar : {SB_HORZ, SB_VERT}) {
        const RECT r = barRect(*w, bar);
        if (screenX - x >= r.left && screenX - x < r.right && screenY - y >= r.top && screenY - y < r.bottom)
            return bar;
    }
    return -1;
}

// The old platform's own loop for a press on a bar: the mouse is captured
// and its messages taken here until the button comes up.
void trackWindowScrollBar(HWND hwnd, int bar, int screenX, int screenY) {
    WindowRef held = holdWindow(hwnd);
    Window* w = findWindow(hwnd);
    if (!w || !shown(*w, bar)) return;
    const ScrollRange start = ranges[{hwnd, bar}];
    int along = alongIn(*w, bar, screenX, screenY);
    const Layout l = layoutOf(*w, bar, start.position);
    const Part part = partAt(l, along);
    if (part == Part::None) return;
    SetCapture(hwnd);
    const int grab = along - l.start - l.thumbStart;
    int tracked = start.position;
    if (part != Part::Thumb) {
        report(hwnd, bar, scrollCodeOf(part), 0);
        SetTimer(hwnd, RepeatTimer, FirstRepeatDelay, nullptr);
    }
    MSG m;
    while (GetCapture() == hwnd && GetMessage(&m, 0, 0, 0)) {
        w = findWindow(hwnd);
        if (!w) break;
        if (m.message == WM_LBUTTONUP) break;
        if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
            POINT p{static_cast<int16_t>(LOWORD(m.lParam)), static_cast<int16_t>(HIWORD(m.lParam))};
            ClientToScreen(hwnd, &p);
            along = alongIn(*w, bar, p.x, p.y);
            if (part != Part::Thumb) continue;
            const int position = positionAt(*w, bar, along - grab);
            if (position == tracked) continue;
            tracked = position;
            paintBarsNow(hwnd, bar, tracked);
            report(hwnd, bar, SB_THUMBTRACK, tracked);
            continue;
        }
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == RepeatTimer) {
            SetTimer(hwnd, RepeatTimer, RepeatInterval, nullptr);
            const ScrollRange& now = ranges[{hwnd, bar}];
            if (partAt(layoutOf(*w, bar, now.position), along) == part) report(hwnd, bar, scrollCodeOf(part), 0);
            continue;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;   // the bar has the mouse
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (findWindow(hwnd)) KillTimer(hwnd, RepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (m.message == WM_QUIT) PostQuitMessage(static_cast<int16_t>(m.wParam));
    if (part == Part::Thumb) report(hwnd, bar, SB_THUMBPOSITION, tracked);
    report(hwnd, bar, SB_ENDSCROLL, 0);
    paintBarsNow(hwnd, -1, 0);
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" int16_t GetSystemMetrics(int16_t index) {
    switch (index) {
    case SM_CXSCREEN: return static_cast<int16_t>(platform::screenWidth());
    case SM_CYSCREEN: return static_cast<int16_t>(platform::screenHeight());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return WindowScrollBarSize;
    default: return 0;
    }
}
