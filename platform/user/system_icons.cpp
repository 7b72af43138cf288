/*
 * The system icons that a message box shows, drawn with plain shapes in a
 * 32 x 32 cell: the exclamation mark on a yellow disc, the stop hand as a
 * white cross on a red disc, the question mark on a blue disc and the
 * information sign on a white one.  A static control of style SS_ICON names
 * its icon by its text: "!", "X", "?" or "i".
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

void disc(HDC dc, int x, int y, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, int16_t(x), int16_t(y), int16_t(x + 32), int16_t(y + 32));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void block(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    fillSolid(dc, RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, colour);
}

void thickLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 3, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, int16_t(x0), int16_t(y0));
    LineTo(dc, int16_t(x1), int16_t(y1));
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The system font's glyph, made bold by drawing it twice a pixel apart.
void boldGlyph(HDC dc, int x, int y, const char* text, COLORREF colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    for (int dx = 0; dx < 2; ++dx) TextOut(dc, int16_t(x + dx), int16_t(y), text, 1);
}

}   // namespace

void drawSystemIcon(HDC dc, int x, int y, const std::string& name) {
    if (name == "!") {
        disc(dc, x, y, Yellow);
        block(dc, x + 14, y + 6, x + 18, y + 20, Black);
        block(dc, x + 14, y + 23, x + 18, y + 27, Black);
    } else if (name == "X") {
        disc(dc, x, y, Red);
        thickLine(dc, x + 10, y + 10, x + 22, y + 22, White);
        thickLine(dc, x + 21, y + 10, x + 9, y + 22, White);
    } else if (name == "?") {
        disc(dc, x, y, Blue);
        boldGlyph(dc, x + 12, y + 8, "?", White);
    } else if (name == "i") {
        disc(dc, x, y, White);
        block(dc, x + 14, y + 6, x + 18, y + 10, Blue);
        block(dc, x + 14, y + 13, x + 18, y + 25, Blue);
        block(dc, x + 12, y + 13, x + 14, y + 15, Blue);
        block(dc, x + 12, y + 23, x + 20, y + 25, Blue);
    }
}

}   // namespace user
}   // namespace platform
