// The built-in test chart, drawn as a function of position from the
// feature positions in test_chart.h, the edges where its colour can change
// (which scans use to read it a stretch at a time), and the pixel
// arithmetic that tells a test where a feature lands.
#include "simulator/test_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "simulator/scan_pass.h"

namespace simulator {
namespace chart {

namespace {

int64_t units(double mm) { return std::llround(mm * PositionUnitsPerMm); }

bool within(int64_t v, double fromMm, double toMm) { return v >= units(fromMm) && v < units(toMm); }

Rgb grey(int level) { return Rgb{uint8_t(level), uint8_t(level), uint8_t(level)}; }

constexpr Rgb White = {255, 255, 255};
constexpr Rgb Black = {0, 0, 0};

// Rows of the 5 x 7 font, the leftmost dot in bit 4.
struct Glyph {
    char c;
    uint8_t rows[GlyphRows];
};

constexpr Glyph Font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
};

bool onFrame(int64_t x, int64_t y) {
    if (!within(x, FrameLeftMm, FrameRightMm) || !within(y, FrameTopMm, FrameBottomMm)) return false;
    return !within(x, FrameLeftMm + FrameLineMm, FrameRightMm - FrameLineMm) ||
           !within(y, FrameTopMm + FrameLineMm, FrameBottomMm - FrameLineMm);
}

bool onGratingLine(int64_t offset) { return offset % units(LinePitchMm) < units(LineWidthMm); }

bool onText(int64_t x, int64_t y, double topMm, double dotMm) {
    const int64_t dot = units(dotMm);
    const int64_t left = units(TextLeftMm), top = units(topMm);
    if (x < left || y < top) return false;
    const int64_t column = (x - left) / dot, row = (y - top) / dot;
    const int64_t character = column / TextPitchDots;
    if (row >= GlyphRows || character >= int64_t(std::strlen(TextLine))) return false;
    return glyphDot(TextLine[character], int(column % TextPitchDots), int(row));
}

Rgb chartColour(int64_t x, int64_t y) {
    if (onFrame(x, y)) return Black;
    if (within(y, PatchesTopMm, PatchesBottomMm) &&
        within(x, PatchesLeftMm, PatchesLeftMm + PatchCount * PatchWidthMm))
        return PatchColours[(x - units(PatchesLeftMm)) / units(PatchWidthMm)];
    if (within(y, StepsTopMm, StepsBottomMm) && within(x, StepsLeftMm, StepsLeftMm + StepCount * StepWidthMm))
        return grey(int((x - units(StepsLeftMm)) / units(StepWidthMm)) * StepLevel);
    if (within(y, LinesTopMm, LinesBottomMm)) {
        if (within(x, VerticalLinesLeftMm, VerticalLinesRightMm))
            return onGratingLine(x - units(VerticalLinesLeftMm)) ? Black : White;
        if (within(x, HorizontalLinesLeftMm, HorizontalLinesRightMm))
            return onGratingLine(y - units(LinesTopMm)) ? Black : White;
    }
    if (within(y, RampTopMm, RampBottomMm) && within(x, RampLeftMm, RampRightMm))
        return grey(int((x - units(RampLeftMm)) * 255 / (units(RampRightMm) - units(RampLeftMm))));
    if (onText(x, y, TextTopMm, TextDotMm) || onText(x, y, SmallTextTopMm, SmallTextDotMm)) return Black;
    return White;
}

// Edges of the ranges [fromMm, toMm) that within() tests.
void addRange(std::vector<uint64_t>& edges, double fromMm, double toMm) {
    edges.push_back(uint64_t(units(fromMm)));
    edges.push_back(uint64_t(units(toMm)));
}

// Edges of `count` cells `pitch` units wide from `from`: patches, steps,
// text dots.
void addCells(std::vector<uint64_t>& edges, int64_t from, int64_t pitch, int64_t count) {
    for (int64_t k = 0; k <= count; ++k) edges.push_back(uint64_t(from + k * pitch));
}

// Both edges of every grating line in [from, to), as onGratingLine draws them.
void addGrating(std::vector<uint64_t>& edges, int64_t from, int64_t to) {
    for (int64_t line = from; line < to; line += units(LinePitchMm)) {
        edges.push_back(uint64_t(line));
        edges.push_back(uint64_t(line + units(LineWidthMm)));
    }
}

// The ramp's level k starts where (x - left) * 255 first reaches k * span.
void addRampLevels(std::vector<uint64_t>& edges) {
    const int64_t left = units(RampLeftMm), span = units(RampRightMm) - units(RampLeftMm);
    for (int64_t k = 0; k <= 255; ++k) edges.push_back(uint64_t(left + (k * span + 254) / 255));
}

std::vector<uint64_t> edgesAcross() {
    std::vector<uint64_t> e;
    addRange(e, FrameLeftMm, FrameRightMm);
    addRange(e, FrameLeftMm + FrameLineMm, FrameRightMm - FrameLineMm);
    addRange(e, PatchesLeftMm, PatchesLeftMm + PatchCount * PatchWidthMm);
    addCells(e, units(PatchesLeftMm), units(PatchWidthMm), PatchCount);
    addRange(e, StepsLeftMm, StepsLeftMm + StepCount * StepWidthMm);
    addCells(e, units(StepsLeftMm), units(StepWidthMm), StepCount);
    addRange(e, VerticalLinesLeftMm, VerticalLinesRightMm);
    addGrating(e, units(VerticalLinesLeftMm), units(VerticalLinesRightMm));
    addRange(e, HorizontalLinesLeftMm, HorizontalLinesRightMm);
    addRange(e, RampLeftMm, RampRightMm);
    addRampLevels(e);
    const int64_t textDots = int64_t(std::strlen(TextLine)) * TextPitchDots;
    addCells(e, units(TextLeftMm), units(TextDotMm), textDots);
    addCells(e, units(TextLeftMm), units(SmallTextDotMm), textDots);
    return e;
}

std::vector<uint64_t> edgesDown() {
    std::vector<uint64_t> e;
    addRange(e, FrameTopMm, FrameBottomMm);
    addRange(e, FrameTopMm + FrameLineMm, FrameBottomMm - FrameLineMm);
    addRange(e, PatchesTopMm, PatchesBottomMm);
    addRange(e, StepsTopMm, StepsBottomMm);
    addRange(e, LinesTopMm, LinesBottomMm);
    addGrating(e, units(LinesTopMm), units(LinesBottomMm));
    addRange(e, RampTopMm, RampBottomMm);
    addCells(e, units(TextTopMm), units(TextDotMm), GlyphRows);
    addCells(e, units(SmallTextTopMm), units(SmallTextDotMm), GlyphRows);
    return e;
}

std::vector<uint64_t> sortedUnique(std::vector<uint64_t> edges) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

}  // namespace

const FeatureEdges& featureEdges() {
    static const FeatureEdges edges{sortedUnique(edgesAcross()), sortedUnique(edgesDown())};
    return edges;
}

bool glyphDot(char c, int column, int row) {
    if (column < 0 || column >= GlyphColumns || row < 0 || row >= GlyphRows) return false;
    for (const Glyph& g : Font)
        if (g.c == c) return (g.rows[row] >> (GlyphColumns - 1 - column)) & 1;
    return false;
}

Rgb colourAtMm(double xMm, double yMm) { return chartColour(units(xMm), units(yMm)); }

uint32_t firstPixelFrom(double mm, uint32_t sampling) {
    const uint64_t position = uint64_t(std::max<int64_t>(0, units(mm)));
    uint32_t pixel = pixelHolding(mm, sampling);
    while (pixel > 0 && samplePosition(pixel - 1, sampling) >= position) --pixel;
    while (samplePosition(pixel, sampling) < position) ++pixel;
    return pixel;
}

uint32_t pixelHolding(double mm, uint32_t sampling) {
    const uint64_t position = uint64_t(std::max<int64_t>(0, units(mm)));
    return uint32_t(position * sampling / (uint64_t(PositionUnitsPerInch) * 100));
}

}  // namespace chart

Rgb testChartColour(uint64_t x, uint64_t y) { return chart::chartColour(int64_t(x), int64_t(y)); }

}  // namespace simulator
