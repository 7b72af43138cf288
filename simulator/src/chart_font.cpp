// Decodes the built-in Unifont rows once, into a table sorted by code point.
#include "chart_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace simulator {
namespace chart {

namespace {

// Turns glyphs written as hex strings into dot rows and finds them by code point. The first
// findGlyph call makes glyphs() decode and sort the whole table; later calls bisect that same
// table, which works only because it is sorted.
struct HexGlyph {
    char32_t code;
    const char* hex;
};

constexpr HexGlyph HexGlyphs[] = {
#include "chart_glyphs.inc"
};

unsigned hexDigit(char c) { return unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); }

Glyph decode(const HexGlyph& h) {
    Glyph g{h.code, 8, {}};
    const size_t digits = std::strlen(h.hex);
    // Four dots per digit over 16 rows: 64 digits make a glyph 16 dots wide, 32 make one 8 wide. A
    // string needs at least 32 digits.
    g.columns = digits >= 64 ? 16 : 8;
    const size_t perRow = size_t(g.columns / 4);
    for (size_t row = 0; row < 16; ++row)
        for (size_t d = 0; d < perRow; ++d)
            g.rows[row] = uint16_t(g.rows[row] << 4 | hexDigit(h.hex[row * perRow + d]));
    return g;
}

const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> table = [] {
        std::vector<Glyph> t;
        for (const HexGlyph& h : HexGlyphs) t.push_back(decode(h));
        std::sort(t.begin(), t.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
        return t;
    }();
    return table;
}

}   // namespace

const Glyph* findGlyph(char32_t code) {
    const std::vector<Glyph>& t = glyphs();
    const auto at = std::lower_bound(t.begin(), t.end(), code, [](const Glyph& g, char32_t c) { return g.code < c; });
    return at != t.end() && at->code == code ? &*at : nullptr;
}

}   // namespace chart
}   // namespace simulator
