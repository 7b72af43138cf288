/*
 * Loading of the Unifont ".hex" format: one glyph per line, "XXXX:" with the
 * code point in hex, then 32 hex digits (8 x 16) or 64 (16 x 16), row by row.
 * A missing file is reported on stderr once; text then shows as boxes.
 */
#include "system_font.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>

namespace platform {
namespace gdi {
namespace {

const char* const DefaultFontFile = "/usr/share/unifont/unifont_jp.hex";

struct SystemFont {
    bool loaded = false;
    std::string path = DefaultFontFile;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

SystemFont& systemFont() {
    static SystemFont font;
    return font;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parseLine(const std::string& line, uint32_t* codePoint, Glyph* glyph) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 8) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < colon; ++i) {
        int d = hexDigit(line[i]);
        if (d < 0) return false;
        value = value * 16 + uint32_t(d);
    }
    std::string digits = line.substr(colon + 1);
    while (!digits.empty() && (digits.back() == '\r' || digits.back() == ' ')) digits.pop_back();
    if (digits.size() != 32 && digits.size() != 64) return false;
    glyph->width = digits.size() == 32 ? 8 : 16;
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        int high = hexDigit(digits[2 * i]), low = hexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        glyph->bits[i] = uint8_t(high * 16 + low);
    }
    *codePoint = value;
    return true;
}

void load(SystemFont& font) {
    font.loaded = true;
    std::ifstream in(font.path);
    if (!in) {
        std::fprintf(stderr, "platform: system font %s not found; text is drawn as boxes\n", font.path.c_str());
        return;
    }
    std::string line;
    uint32_t codePoint = 0;
    Glyph glyph;
    while (std::getline(in, line))
        if (parseLine(line, &codePoint, &glyph)) font.glyphs[codePoint] = glyph;
}

}  // namespace

const Glyph* findGlyph(uint32_t codePoint) {
    SystemFont& font = systemFont();
    if (!font.loaded) load(font);
    auto found = font.glyphs.find(codePoint);
    return found == font.glyphs.end() ? nullptr : &found->second;
}

void useSystemFontFile(const char* path) {
    SystemFont& font = systemFont();
    font.loaded = false;
    font.glyphs.clear();
    font.path = path ? path : DefaultFontFile;
}

}  // namespace gdi
}  // namespace platform
