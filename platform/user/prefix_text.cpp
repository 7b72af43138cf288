/*
 * Control texts with mnemonics, as statics and buttons show them: "&" before
 * a character underlines it and makes it the control's mnemonic (Alt and the
 * letter), "&&" shows one "&".  The "&" itself takes no room.  Texts are code
 * page 932, so the second byte of a double-byte character is never taken
 * for an "&".
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The underline sits on the lowest row of the 16-row cell, under the glyph's baseline.
constexpr int UnderlineRow = 15;
constexpr int CellWidth = 8;

}   // namespace

PrefixedText parsePrefix(const std::string& text) {
    PrefixedText parsed;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            parsed.shown += text.substr(i, 2);
            ++i;
            continue;
        }
        if (c != '&') {
            parsed.shown += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;   // a lone "&" at the end shows nothing
        if (text[i + 1] == '&') {
            parsed.shown += '&';
            ++i;
            continue;
        }
        // the first marked character is the one underlined and the mnemonic
        if (parsed.underline < 0) {
            parsed.underline = static_cast<int>(parsed.shown.size());
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            parsed.underlineBytes = isLeadByte(next) && i + 2 < text.size() ? 2 : 1;
            if (next < 0x80)
                parsed.mnemonic =
                    next >= 'a' && next <= 'z' ? static_cast<char>(next - 'a' + 'A') : static_cast<char>(next);
        }
    }
    return parsed;
}

void drawPrefixedText(HDC dc, const RECT& rect, const std::string& text, TextAlign align, bool enabled, bool prefix) {
    drawPrefixedTextIn(dc, rect, text, align, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT), prefix);
}

void drawPrefixedTextIn(HDC dc, const RECT& rect, const std::string& text, TextAlign align, COLORREF colour,
                        bool prefix) {
    if (!prefix) {
        drawTextIn(dc, rect, text, align, colour);
        return;
    }
    PrefixedText parsed = parsePrefix(text);
    drawTextIn(dc, rect, parsed.shown, align, colour);
    if (!dc || parsed.underline < 0) return;
    // the same placement drawTextIn gives the text
    int width = textWidth(parsed.shown);
    int x = rect.left;
    if (align == TextAlign::Centre) x = rect.left + (rect.right - rect.left - width) / 2;
    if (align == TextAlign::Right) x = rect.right - width;
    int y = textTop(rect);
    int left = x + parsed.underline * CellWidth;
    RECT line{static_cast<int16_t>(left), static_cast<int16_t>(y + UnderlineRow),
              static_cast<int16_t>(left + parsed.underlineBytes * CellWidth),
              static_cast<int16_t>(y + UnderlineRow + 1)};
    fillSolid(dc, line, colour);
}

}   // namespace user
}   // namespace platform
