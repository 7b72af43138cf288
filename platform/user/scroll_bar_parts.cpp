/*
 * What the scroll bar control and a window's own scroll bars share: which
 * part lies where along a bar, the code a press on each part sends, and the
 * arrow boxes at the bar's ends.
 */
#include "user_internal.h"

namespace platform {
namespace user {

ScrollPart scrollPartAt(int at, int length, int arrow, int thumbStart, int thumb) {
    if (at < 0 || at >= length) return ScrollPart::None;
    if (at < arrow) return ScrollPart::LineUp;
    if (at >= length - arrow) return ScrollPart::LineDown;
    if (at < thumbStart) return ScrollPart::PageUp;
    if (at >= thumbStart + thumb) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

WORD scrollCodeOf(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_THUMBTRACK;
    }
}

void drawScrollArrow(HDC dc, const RECT& r, bool vertical, bool towardsStart, bool enabled) {
    fillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    frameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 4; ++i) {
        const int tip = towardsStart ? -2 + i : 2 - i;   // the point of the triangle faces the bar's end
        const RECT line = vertical ? RECT{static_cast<int16_t>(cx - i), static_cast<int16_t>(cy + tip),
                                          static_cast<int16_t>(cx + i + 1), static_cast<int16_t>(cy + tip + 1)}
                                   : RECT{static_cast<int16_t>(cx + tip), static_cast<int16_t>(cy - i),
                                          static_cast<int16_t>(cx + tip + 1), static_cast<int16_t>(cy + i + 1)};
        fillSolid(dc, line, ink);
    }
}

}   // namespace user
}   // namespace platform
