/*
 * The system font: GNU Unifont's Japanese glyph file, loaded once on first
 * use.  Glyphs are 16 rows of 8 or 16 pixels, leftmost pixel in the high bit.
 */
#ifndef PLATFORM_GDI_SYSTEM_FONT_H
#define PLATFORM_GDI_SYSTEM_FONT_H

#include <cstdint>

namespace platform {
namespace gdi {

constexpr int FontHeight = 16;
constexpr int HalfWidth = 8;
// The space the font asks for between lines, below the 16-row cell: a line
// of text takes 18 rows, which is also the dialog manager's vertical unit
// (the old platform's dialog templates were laid out for it: 8 units down
// are one line).
constexpr int ExternalLeading = 2;

struct Glyph {
    uint8_t width = 0;       // 8 or 16
    uint8_t bits[32] = {};   // 16 rows of width / 8 bytes
    bool pixel(int x, int y) const {
        int bytesPerRow = width / 8;
        return (bits[y * bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
    }
};

// The glyph of a code point, or nullptr when the font lacks it or could not be loaded.
const Glyph* findGlyph(uint32_t codePoint);
// Forget the loaded font and take it from this file at the next use (nullptr: the default file).
void useSystemFontFile(const char* path);

}   // namespace gdi
}   // namespace platform

#endif
