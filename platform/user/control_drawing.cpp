/*
 * The flat drawing of the standard controls (and the message box), on the
 * drawing layer's calls: solid fills and frames, the dotted focus mark and
 * single lines of text in the system font's cell.
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {

// The system font's cell: 8 pixels per single-byte character, 16 per double-byte one.
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;

int textWidth(const std::string& text) { return static_cast<int>(text.size()) * CellWidth; }

void fillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    if (!dc) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void frameSolid(HDC dc, const RECT& rect, COLORREF colour) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top) return;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void drawFocusMark(HDC dc, const RECT& rect) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top) return;
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // every other pixel along the edges, as the old platform's dotted focus frame
    for (int x = rect.left; x < rect.right; x += 2) {
        SetPixel(dc, static_cast<int16_t>(x), rect.top, ink);
        SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(rect.bottom - 1), ink);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        SetPixel(dc, rect.left, static_cast<int16_t>(y), ink);
        SetPixel(dc, static_cast<int16_t>(rect.right - 1), static_cast<int16_t>(y), ink);
    }
}

int textTop(const RECT& rect) {
    int y = rect.top + (rect.bottom - rect.top - CellHeight) / 2;
    return y < rect.top ? rect.top : y;
}

void drawText(HDC dc, const RECT& rect, const std::string& text, TextAlign align, bool enabled) {
    drawTextIn(dc, rect, text, align, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void drawTextIn(HDC dc, const RECT& rect, const std::string& text, TextAlign align, COLORREF colour) {
    if (!dc || text.empty()) return;
    int width = textWidth(text);
    int x = rect.left;
    if (align == TextAlign::Centre) x = rect.left + (rect.right - rect.left - width) / 2;
    if (align == TextAlign::Right) x = rect.right - width;
    int y = textTop(rect);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), text.c_str(), static_cast<int16_t>(text.size()));
}

}   // namespace user
}   // namespace platform
