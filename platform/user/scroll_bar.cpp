/*
 * Scroll bar controls (horizontal, or vertical with SBS_VERT) and the range
 * and position calls.  The bar does not move its own thumb: it reports to
 * its parent with WM_HSCROLL (WM_VSCROLL) - code in wParam, position in the
 * low word and the bar in the high word of lParam - and the parent answers
 * with SetScrollPos.  Arrows send the line codes, the shaft the page codes,
 * the thumb SB_THUMBTRACK while dragged and SB_THUMBPOSITION where it is
 * let go; every press ends with SB_ENDSCROLL.  An arrow or the shaft held
 * down repeats its code, after a pause, for as long as the pointer stays on
 * it.  A thumb let go where it was grabbed keeps its position exactly, also
 * when the bar is too short for it to travel.  Arrow keys, Page Up/Down,
 * Home and End do the same from the keyboard.  A focused bar marks its thumb.
 */
#include <strings.h>

#include <algorithm>

#include "control.h"
#include "platform/gdi.h"

namespace platform {
namespace user {
namespace {

using Range = ScrollRange;

using Part = ScrollPart;

struct ScrollBar : Control {
    Range range;
    Part tracking = Part::None;
    int trackPosition = 0;
    int grabOffset = 0;   // pointer distance from the thumb's start when it was grabbed
    int pointer = 0;      // where along the bar the pointer is while an arrow or the shaft is held

    UINT colourKind() const override { return CTLCOLOR_SCROLLBAR; }
    LRESULT dialogCode(const Window&) const override { return DLGC_WANTARROWS; }
    void focusChanged(HWND hwnd, Window& w, bool gained) override;
    void enableChanged(HWND hwnd, Window& w, bool enabled) override;
    bool handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) override;
    void paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) override;
};

// The held arrow or shaft repeats as on the old platform: a pause, then a steady rate.
constexpr WORD RepeatTimer = 0xFFF0;
constexpr WORD FirstRepeatDelay = 400, RepeatInterval = 50;

bool vertical(const Window& w) { return (w.style & SBS_VERT) != 0; }

struct Layout {
    int length = 0;       // along the bar
    int arrow = 0;        // each arrow's length
    int thumb = 0;        // the thumb's length
    int thumbStart = 0;   // along the bar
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

int travelOf(const Layout& l) { return l.length - 2 * l.arrow - l.thumb; }

// The position whose thumb lies nearest to a thumb dragged to `start`.  The
// thumb's place is rounded down from the position, so several positions may
// share a place: where the dragged thumb stands on the tracked position's
// own place, that position is kept, which makes a click without travel
// change nothing.  A thumb with no room to travel keeps its position.
int positionFromThumbStart(const Window& w, const Range& r, int start, int tracked) {
    Layout l = layoutOf(w, r, tracked);
    int travel = travelOf(l);
    int span = r.maximum - r.minimum;
    if (travel <= 0 || span <= 0) return tracked;
    int offset = std::clamp(start - l.arrow, 0, travel);
    auto placeOf = [&](int position) { return (position - r.minimum) * travel / span; };
    if (placeOf(tracked) == offset) return tracked;
    int position = r.minimum + (offset * span + travel / 2) / travel;
    auto distance = [&](int p) { return std::abs(placeOf(p) - offset); };
    while (position > r.minimum && distance(position - 1) < distance(position)) --position;
    while (position < r.maximum && distance(position + 1) < distance(position)) ++position;
    return position;
}

int along(const Window& w, LPARAM lParam) {
    return vertical(w) ? static_cast<int16_t>(HIWORD(lParam)) : static_cast<int16_t>(LOWORD(lParam));
}

Part partAt(const Layout& l, int at) { return scrollPartAt(at, l.length, l.arrow, l.thumbStart, l.thumb); }

void report(HWND hwnd, WORD code, int position) {
    Window* w = findWindow(hwnd);
    if (!w || !findWindow(w->parent)) return;
    SendMessage(w->parent, vertical(*w) ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(position, hwnd));
}

WORD codeOf(Part part) { return scrollCodeOf(part); }

void press(HWND hwnd, Window& w, ScrollBar& s, LPARAM lParam) {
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
    s.pointer = at;
    SetTimer(hwnd, RepeatTimer, FirstRepeatDelay, nullptr);
    report(hwnd, codeOf(part), 0);
}

void drag(HWND hwnd, Window& w, ScrollBar& s, LPARAM lParam) {
    if (s.tracking == Part::None) return;
    if (s.tracking != Part::Thumb) {
        s.pointer = along(w, lParam);
        return;
    }
    int position = positionFromThumbStart(w, s.range, along(w, lParam) - s.grabOffset, s.trackPosition);
    if (position == s.trackPosition) return;
    s.trackPosition = position;
    InvalidateRect(hwnd, nullptr, FALSE);
    report(hwnd, SB_THUMBTRACK, position);
}

// The held arrow or shaft acts again while the pointer is still on it; a
// page stops once the thumb has come to the pointer.
void repeat(HWND hwnd, Window& w, ScrollBar& s) {
    if (s.tracking == Part::None || s.tracking == Part::Thumb) {
        KillTimer(hwnd, RepeatTimer);
        return;
    }
    SetTimer(hwnd, RepeatTimer, RepeatInterval, nullptr);
    if (partAt(layoutOf(w, s.range, s.range.position), s.pointer) == s.tracking) report(hwnd, codeOf(s.tracking), 0);
}

void stopTracking(HWND hwnd, ScrollBar& s) {
    s.tracking = Part::None;
    KillTimer(hwnd, RepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
}

void release(HWND hwnd, ScrollBar& s) {
    if (s.tracking == Part::None) return;
    Part part = s.tracking;
    stopTracking(hwnd, s);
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
    if (vertical(w))
        return RECT{0, static_cast<int16_t>(start), static_cast<int16_t>(across), static_cast<int16_t>(start + length)};
    return RECT{static_cast<int16_t>(start), 0, static_cast<int16_t>(start + length), static_cast<int16_t>(across)};
}

void paintArrow(HDC dc, const Window& w, const RECT& r, bool towardsStart, bool enabled) {
    drawScrollArrow(dc, r, vertical(w), towardsStart, enabled);
}

// The shaft is the paper; arrows and thumb keep their face.
void ScrollBar::paint(HWND, HDC dc, Window& w, const RECT&, const ControlColours& colours) {
    int position = tracking == Part::Thumb ? trackPosition : range.position;
    Layout l = layoutOf(w, range, position);
    RECT all = partRect(w, 0, l.length);
    fillPaper(dc, all, colours, GetSysColor(COLOR_SCROLLBAR));
    frameSolid(dc, all, GetSysColor(COLOR_WINDOWFRAME));
    paintArrow(dc, w, partRect(w, 0, l.arrow), true, colours.enabled);
    paintArrow(dc, w, partRect(w, l.length - l.arrow, l.arrow), false, colours.enabled);
    if (!colours.enabled || range.maximum <= range.minimum) return;
    RECT thumb = partRect(w, l.thumbStart, l.thumb);
    fillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
    frameSolid(dc, thumb, GetSysColor(COLOR_WINDOWFRAME));
    if (focused) {
        RECT mark{static_cast<int16_t>(thumb.left + 2), static_cast<int16_t>(thumb.top + 2),
                  static_cast<int16_t>(thumb.right - 2), static_cast<int16_t>(thumb.bottom - 2)};
        drawFocusMark(dc, mark);
    }
}

// Losing the focus ends a press and has the whole bar erased, as being disabled does.
void ScrollBar::focusChanged(HWND hwnd, Window&, bool gained) {
    if (gained) return;
    stopTracking(hwnd, *this);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollBar::enableChanged(HWND hwnd, Window&, bool enabled) {
    if (!enabled) stopTracking(hwnd, *this);
}

bool ScrollBar::handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
    WORD code = 0;
    switch (message) {
    case WM_LBUTTONDOWN: press(hwnd, w, *this, lParam); return true;
    case WM_MOUSEMOVE: drag(hwnd, w, *this, lParam); return true;
    case WM_LBUTTONUP: release(hwnd, *this); return true;
    case WM_KEYDOWN:
        if (keyCode(wParam, &code)) report(hwnd, code, 0);
        return true;
    case WM_KEYUP:
        if (keyCode(wParam, &code)) report(hwnd, SB_ENDSCROLL, 0);
        return true;
    case WM_TIMER:
        if (wParam == RepeatTimer) repeat(hwnd, w, *this);
        return true;
    default: return false;
    }
}

Range* rangeOf(HWND hwnd, int16_t bar) {
    Window* w = findWindow(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) {
        if (strcasecmp(w->windowClass.name.c_str(), "scrollbar") != 0) return nullptr;
        ScrollBar* s = controlState<ScrollBar>(hwnd);
        return s ? &s->range : nullptr;
    }
    return windowScrollRange(hwnd, bar);
}

}   // namespace

LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<ScrollBar>(hwnd, message, wParam, lParam);
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t position, BOOL redraw) {
    Range* r = rangeOf(hwnd, bar);
    if (!r) return 0;
    int16_t previous = static_cast<int16_t>(r->position);
    r->position = std::clamp<int>(position, std::min(r->minimum, r->maximum), std::max(r->minimum, r->maximum));
    if (bar != SB_CTL)
        windowScrollBarsChanged(hwnd, windowBarsShown(hwnd), redraw && r->position != previous);
    else if (redraw)
        InvalidateRect(hwnd, nullptr, FALSE);
    return previous;
}

int16_t GetScrollPos(HWND hwnd, int16_t bar) {
    Range* r = rangeOf(hwnd, bar);
    return r ? static_cast<int16_t>(r->position) : 0;
}

void SetScrollRange(HWND hwnd, int16_t bar, int16_t minimum, int16_t maximum, BOOL redraw) {
    Range* r = rangeOf(hwnd, bar);
    if (!r) return;
    const WindowBarsShown before = windowBarsShown(hwnd);
    r->minimum = minimum;
    r->maximum = maximum;
    r->position = std::clamp<int>(r->position, std::min<int>(minimum, maximum), std::max<int>(minimum, maximum));
    if (bar != SB_CTL)
        windowScrollBarsChanged(hwnd, before, redraw);
    else if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void GetScrollRange(HWND hwnd, int16_t bar, int16_t FAR* minimum, int16_t FAR* maximum) {
    Range* r = rangeOf(hwnd, bar);
    if (minimum) *minimum = r ? static_cast<int16_t>(r->minimum) : 0;
    if (maximum) *maximum = r ? static_cast<int16_t>(r->maximum) : 0;
}

}   // extern "C"
