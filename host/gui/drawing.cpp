/*
 * Draws on a device context the caller supplies: a rectangle in one colour, a line of text, or a
 * line cut to fit a width. The cut text is measured and shortened by private helpers, then drawn
 * by the same routine as an uncut one. Text goes over whatever is already there, so a caller that
 * repaints must fill the area first.
 */
#include "drawing.h"

#include <algorithm>

namespace host {
namespace gui {

void fillArea(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    // The brush belongs to this one call and is deleted after the fill; without that, each repaint
    // would leave a GDI object behind.
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void drawLabel(HDC dc, int x, int y, const std::string& text, COLORREF colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), text.c_str(), static_cast<int16_t>(text.size()));
}

namespace {

int textWidth(HDC dc, const std::string& text) {
    // The low word of the extent is the width. The length is capped at 0x7FFF because the call
    // takes a signed 16-bit count.
    return LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int16_t>(std::min<size_t>(text.size(), 0x7FFF))));
}

std::string fittedText(HDC dc, const std::string& text, int width) {
    if (textWidth(dc, text) <= width) return text;
    const std::string tail = "...";
    // Whole characters (a two-byte one is never split), as many as leave room for the tail.
    const int room = width - textWidth(dc, tail);
    int used = 0;
    size_t fit = 0;
    // With width 100, a tail 12 wide and characters 8 wide, room is 88: eleven characters fit and
    // the twelfth would make 96. If room is negative nothing fits and the tail stands alone.
    while (fit < text.size()) {
        // A lead byte that ends the text counts as one byte, so fit never passes the end.
        const size_t length = IsDBCSLeadByte(static_cast<BYTE>(text[fit])) && fit + 1 < text.size() ? 2 : 1;
        const int characterWidth = textWidth(dc, text.substr(fit, length));
        if (used + characterWidth > room) break;
        used += characterWidth;
        fit += length;
    }
    return text.substr(0, fit) + tail;
}

}   // namespace

void drawLabelWithin(HDC dc, int x, int y, int width, const std::string& text, COLORREF colour) {
    drawLabel(dc, x, y, fittedText(dc, text, width), colour);
}

}   // namespace gui
}   // namespace host
