// The chart's font: the GNU Unifont glyphs built into the simulator (see
// cmake/ChartGlyphs.cmake), 16 rows of 8 or 16 dots.
#ifndef SIMULATOR_CHART_FONT_H
#define SIMULATOR_CHART_FONT_H

#include <cstdint>

namespace simulator {
namespace chart {

struct Glyph {
    char32_t code;
    int columns;         // 8 or 16
    uint16_t rows[16];   // the leftmost dot in bit columns - 1
};

// The glyph of a code point; null when the font lacks it.
const Glyph* findGlyph(char32_t code);

}   // namespace chart
}   // namespace simulator

#endif
