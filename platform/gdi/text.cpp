/*
 * Text output in the system font.  Every character takes a cell 16 pixels
 * high and 8 pixels wide per byte of its code page 932 form, so measuring
 * needs no glyphs.  In opaque mode the cell is filled with the background
 * colour first; a character the font lacks shows as a box.
 */
#include <vector>

#include "cp932.h"
#include "raster.h"
#include "system_font.h"

using namespace platform::gdi;

namespace {

// Runs of set pixels in each glyph row are written as rows of the text colour.
void drawGlyph(const Surface& surface, const Glyph& glyph, int x, int y, int cellWidth, Rgb colour) {
    int offset = glyph.width < cellWidth ? (cellWidth - glyph.width) / 2 : 0;
    int shown = glyph.width < cellWidth ? glyph.width : cellWidth;
    std::vector<Rgb> run(shown, colour);
    for (int row = 0; row < FontHeight; ++row) {
        for (int gx = 0; gx < shown;) {
            if (!glyph.pixel(gx, row)) {
                ++gx;
                continue;
            }
            int start = gx;
            while (gx < shown && glyph.pixel(gx, row)) ++gx;
            copyRow(surface, x + offset + start, y + row, run.data(), gx - start);
        }
    }
}

void drawMissingBox(const Surface& surface, int x, int y, int cellWidth, Rgb colour) {
    int left = x + 1, right = x + cellWidth - 1, top = y + 2, bottom = y + FontHeight - 2;
    fillRect(surface, left, top, right, top + 1, PixelOp::Copy, colour);
    fillRect(surface, left, bottom - 1, right, bottom, PixelOp::Copy, colour);
    fillRect(surface, left, top, left + 1, bottom, PixelOp::Copy, colour);
    fillRect(surface, right - 1, top, right, bottom, PixelOp::Copy, colour);
}

void drawText(const DeviceContext& context, const Surface& surface, int x, int y,
              const std::vector<DecodedChar>& chars) {
    Rgb foreground = resolveColour(context, context.textColour);
    Rgb background = resolveColour(context, context.backgroundColour);
    for (const DecodedChar& c : chars) {
        int cellWidth = c.bytes * HalfWidth;
        if (context.backgroundMode == OPAQUE)
            fillRect(surface, x, y, x + cellWidth, y + FontHeight, PixelOp::Copy, background);
        if (const Glyph* glyph = findGlyph(c.codePoint))
            drawGlyph(surface, *glyph, x, y, cellWidth, foreground);
        else
            drawMissingBox(surface, x, y, cellWidth, foreground);
        x += cellWidth;
    }
}

}   // namespace

extern "C" {

BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count) {
    if (count < 0 || (count > 0 && !text)) return FALSE;
    std::vector<DecodedChar> chars = decodeCp932(text, count);
    return drawOn(
        dc, [&](const DeviceContext& context, const Surface& surface) { drawText(context, surface, x, y, chars); });
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int16_t count) {
    if (!findDeviceContext(dc) || count < 0 || (count > 0 && !text)) return 0;
    long width = 0;
    for (const DecodedChar& c : decodeCp932(text, count)) width += c.bytes * HalfWidth;
    return MAKELONG(WORD(width > 0x7FFF ? 0x7FFF : width), FontHeight);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC FAR* metrics) {
    if (!findDeviceContext(dc) || !metrics) return FALSE;
    TEXTMETRIC m = {};
    m.tmHeight = FontHeight;
    m.tmAscent = 14;
    m.tmDescent = 2;
    m.tmExternalLeading = ExternalLeading;
    m.tmAveCharWidth = HalfWidth;
    m.tmMaxCharWidth = 2 * HalfWidth;
    m.tmWeight = 400;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFC;
    m.tmDefaultChar = '?';
    m.tmBreakChar = ' ';
    m.tmPitchAndFamily = 0;   // clear low bit: fixed pitch
    m.tmCharSet = SHIFTJIS_CHARSET;
    m.tmDigitizedAspectX = 96;
    m.tmDigitizedAspectY = 96;
    *metrics = m;
    return TRUE;
}

}   // extern "C"
