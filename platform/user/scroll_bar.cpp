/*
 * Scroll bar controls (horizontal, or vertical with SBS_VERT) and the range
 * and position calls.  The bar does not move its own thumb: it reports to
 * its parent with WM_HSCROLL (WM_VSCROLL) - code in wParam, position in the
 * low word and the bar in the high word of lParam - and the parent answers
 * with SetScrollPos.  Arrows send the line codes, the shaft the page codes,
 * the thumb SB_THUMBTRACK while dragged and SB_THUMBPOSITION where it is
 * let go; every press ends with SB_ENDSCROLL.  Arrow keys, Page Up/Down,
 * Home and End do the same from the keyboard.
 */
#include <strings.h>

#include <algorithm>
#include <map>

#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

struct Range {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

enum class Part { None, LineDown, LineUp, PageUp, PageDown, Thumb };

struct ScrollState : ControlState {
    Range range;
    Part tracking = Part::None;
    int trackPosition = 0;
    int grabOffset = 0;   // pointer distance from the thumb's start when it was grabbed
};

// Window scroll bars (SB_HORZ, SB_VERT) of ordinary windows: kept only as numbers.
std::map<std::pair<HWND, int>, Range> windowBars;

bool vertical(const Window& w) { return (w.style & SBS_VERT) != 0; }

struct Layout {
    int length = 0;      // along the bar
    int arrow = 0;       // each arrow's length
    int thumb = 0;       // the thumb's length
    int thumbStart = 0;  // along the bar
};

Layout layoutOf(const Window& w, const Range& r, int position) {
    Layout l;
    int across = vertical(w) ? clientWidth(w) : clientHeight(w);
    l.length = vertical(w) ? clientHeight(w) : clientWidth(w);
    l.arrow = std::min(across, l.length / 3);
    l.thumb = std::min(across, std::max(0, l.length - 2 * l.arrow));
    int travel = l.length - 2 * l.arrow - l.thumb;
    int span = r.maximum - r.minimum;
    l.thumbStart = l.arrow + (span > 0 && travel > 0 ? (position - r.minimum) * travel / span : 0);
    return l;
}

int positionFromThumbStart(const Layout& l, const Range& r, int start) {
    int travel = l.length - 2 * l.arrow - l.thumb;
    if (travel <= 0) return r.minimum;
    int offset = std::clamp(start - l.arrow, 0, travel);
    return r.minimum + (offset * (r.maximum - r.minimum) + travel / 2) / travel;
}

int along(const Window& w, LPARAM lParam) {
    return vertical(w) ? static_cast<int16_t>(HIWORD(lParam)) : static_cast<int16_t>(LOWORD(lParam));
}

Part partAt(const Layout& l, int at) {
    if (at < 0 || at >= l.length) return Part::None;
    if (at < l.arrow) return Part::LineUp;
    if (at >= l.length - l.arrow) return Part::LineDown;
    if (at < l.thumbStart) return Part::PageUp;
    if (at >= l.thumbStart + l.thumb) return Part::PageDown;
    return Part::Thumb;
}

void report(HWND hwnd, WORD code, int position) {
    Window* w = findWindow(hwnd);
    if (!w || !findWindow(w->parent)) return;
    SendMessage(w->parent, vertical(*w) ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(position, hwnd));
}

WORD codeOf(Part part) {
    switch (part) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_THUMBTRACK;
    }
}

void press(HWND hwnd, Window& w, ScrollState& s, LPARAM lParam) {
    if (w.style & WS_TABSTOP) SetFocus(hwnd);
    Window* now = findWindow(hwnd);
    if (!now) return;
    Layout l = layoutOf(w, s.range, s.range.position);
    int at = along(w, lParam);
    Part part = partAt(l, at);
    if (part == Part::None) return;
    SetCapture(hwnd);
    s.tracking = part;
    if (part == Part::Thumb) {
        s.trackPosition = s.range.position;
        s.grabOffset = at - l.thumbStart;
        return;
    }
    report(hwnd, codeOf(part), 0);
}

void drag(HWND hwnd, Window& w, ScrollState& s, LPARAM lParam) {
    if (s.tracking != Part::Thumb) return;
    Layout l = layoutOf(w, s.range, s.range.position);
    int position = positionFromThumbStart(l, s.range, along(w, lParam) - s.grabOffset);
    if (position == s.trackPosition) return;
    s.trackPosition = position;
    InvalidateRect(hwnd, nullptr, FALSE);
    report(hwnd, SB_THUMBTRACK, position);
}

void release(HWND hwnd, ScrollState& s) {
    if (s.tracking == Part::None) return;
    Part part = s.tracking;
    s.tracking = Part::None;
    ReleaseCapture();
    if (part == Part::Thumb) report(hwnd, SB_THUMBPOSITION, s.trackPosition);
    if (findWindow(hwnd)) report(hwnd, SB_ENDSCROLL, 0);
}

bool keyCode(WPARAM key, WORD* code) {
    switch (key) {
    case VK_LEFT:
    case VK_UP: *code = SB_LINEUP; return true;
    case VK_RIGHT:
    case VK_DOWN: *code = SB_LINEDOWN; return true;
    case VK_PRIOR: *code = SB_PAGEUP; return true;
    case VK_NEXT: *code = SB_PAGEDOWN; return true;
    case VK_HOME: *code = SB_TOP; return true;
    case VK_END: *code = SB_BOTTOM; return true;
    default: return false;
    }
}

RECT partRect(const Window& w, int start, int length) {
    int across = vertical(w) ? clientWidth(w) : clientHeight(w);
    if (vertical(w)) return RECT{0, static_cast<int16_t>(start), static_cast<int16_t>(across), static_cast<int16_t>(start + length)};
    return RECT{static_cast<int16_t>(start), 0, static_cast<int16_t>(start + length), static_cast<int16_t>(across)};
}

void paintArrow(HDC dc, const Window& w, const RECT& r, bool towardsStart, bool enabled) {
    fillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    frameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 4; ++i) {
        int tip = towardsStart ? -2 + i : 2 - i;   // the point of the triangle faces the bar's end
        RECT line = vertical(w) ? RECT{static_cast<int16_t>(cx - i), static_cast<int16_t>(cy + tip),
                                       static_cast<int16_t>(cx + i + 1), static_cast<int16_t>(cy + tip + 1)}
                                : RECT{static_cast<int16_t>(cx + tip), static_cast<int16_t>(cy - i),
                                       static_cast<int16_t>(cx + tip + 1), static_cast<int16_t>(cy + i + 1)};
        fillSolid(dc, line, ink);
    }
}

void paint(HWND hwnd) {
    Window* w = findWindow(hwnd);
    ScrollState* s = controlState<ScrollState>(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w && s) {
        bool enabled = IsWindowEnabled(hwnd) != 0;
        int position = s->tracking == Part::Thumb ? s->trackPosition : s->range.position;
        Layout l = layoutOf(*w, s->range, position);
        RECT all = partRect(*w, 0, l.length);
        fillSolid(dc, all, GetSysColor(COLOR_SCROLLBAR));
        frameSolid(dc, all, GetSysColor(COLOR_WINDOWFRAME));
        paintArrow(dc, *w, partRect(*w, 0, l.arrow), true, enabled);
        paintArrow(dc, *w, partRect(*w, l.length - l.arrow, l.arrow), false, enabled);
        if (enabled && s->range.maximum > s->range.minimum) {
            RECT thumb = partRect(*w, l.thumbStart, l.thumb);
            fillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
            frameSolid(dc, thumb, GetSysColor(COLOR_WINDOWFRAME));
        }
    }
    EndPaint(hwnd, &ps);
}

Range* rangeOf(HWND hwnd, int16_t bar) {
    Window* w = findWindow(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) {
        if (strcasecmp(w->windowClass.name.c_str(), "scrollbar") != 0) return nullptr;
        ScrollState* s = controlState<ScrollState>(hwnd);
        return s ? &s->range : nullptr;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &windowBars[{hwnd, bar}];
}

}  // namespace

LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ScrollState* s = controlState<ScrollState>(hwnd);
    Window* w = findWindow(hwnd);
    if (!s || !w) return 0;
    WORD code = 0;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        press(hwnd, *w, *s, lParam);
        return 0;
    case WM_MOUSEMOVE:
        drag(hwnd, *w, *s, lParam);
        return 0;
    case WM_LBUTTONUP:
        release(hwnd, *s);
        return 0;
    case WM_KEYDOWN:
        if (keyCode(wParam, &code)) report(hwnd, code, 0);
        return 0;
    case WM_KEYUP:
        if (keyCode(wParam, &code)) report(hwnd, SB_ENDSCROLL, 0);
        return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE:
        if (message == WM_ENABLE && wParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        if (s->tracking != Part::None && GetCapture() == hwnd) ReleaseCapture();
        s->tracking = Part::None;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void forgetWindowScrollBars(HWND hwnd) {
    windowBars.erase({hwnd, SB_HORZ});
    windowBars.erase({hwnd, SB_VERT});
}

}  // namespace user
}  // namespace platform

using namespace platform::user;

extern "C" {

int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t position, BOOL redraw) {
    Range* r = rangeOf(hwnd, bar);
    if (!r) return 0;
    int16_t previous = static_cast<int16_t>(r->position);
    r->position = std::clamp<int>(position, std::min(r->minimum, r->maximum), std::max(r->minimum, r->maximum));
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return previous;
}

int16_t GetScrollPos(HWND hwnd, int16_t bar) {
    Range* r = rangeOf(hwnd, bar);
    return r ? static_cast<int16_t>(r->position) : 0;
}

void SetScrollRange(HWND hwnd, int16_t bar, int16_t minimum, int16_t maximum, BOOL redraw) {
    Range* r = rangeOf(hwnd, bar);
    if (!r) return;
    r->minimum = minimum;
    r->maximum = maximum;
    r->position = std::clamp<int>(r->position, std::min<int>(minimum, maximum), std::max<int>(minimum, maximum));
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void GetScrollRange(HWND hwnd, int16_t bar, int16_t FAR* minimum, int16_t FAR* maximum) {
    Range* r = rangeOf(hwnd, bar);
    if (minimum) *minimum = r ? static_cast<int16_t>(r->minimum) : 0;
    if (maximum) *maximum = r ? static_cast<int16_t>(r->maximum) : 0;
}

}  // extern "C"
