// The built-in test chart.  Every feature lies at a fixed position in
// millimetres from the document's top-left corner (across, down), so that a
// test can work out which output pixel shows it for any resolution, zoom
// and scan area: firstPixelFrom and pixelHolding turn a position into a
// pixel counted from the source's origin; subtract the scan area's left (or
// top) for the column (or row) within the scan.  The chart is a function of
// position, sharp at every resolution; it is white wherever no feature is.
#ifndef SIMULATOR_TEST_CHART_H
#define SIMULATOR_TEST_CHART_H

#include <cstdint>
#include <vector>

#include "simulator/document.h"

namespace simulator {
namespace chart {

// A black frame whose outer edges lie at these positions, FrameLineMm wide
// inside them.  It fits the smallest document table of the models.
constexpr double FrameLeftMm = 5, FrameTopMm = 5, FrameRightMm = 205, FrameBottomMm = 285;
constexpr double FrameLineMm = 1;

// Colour patches side by side, PatchWidthMm wide each, from PatchesLeftMm.
constexpr double PatchesTopMm = 15, PatchesBottomMm = 35, PatchesLeftMm = 15, PatchWidthMm = 20;
constexpr int PatchCount = 8;
constexpr Rgb PatchColours[PatchCount] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                          {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                          {0, 0, 0},     {128, 128, 128}};
enum Patch { RedPatch, GreenPatch, BluePatch, CyanPatch, MagentaPatch, YellowPatch, BlackPatch, GreyPatch };

// Grey steps from black to white: step k has the level StepLevel * k.
constexpr double StepsTopMm = 40, StepsBottomMm = 60, StepsLeftMm = 15, StepWidthMm = 10;
constexpr int StepCount = 16;
constexpr int StepLevel = 17;

// Two gratings of black lines LineWidthMm wide at a pitch of LinePitchMm:
// vertical lines, line k from VerticalLinesLeftMm + k * pitch, then
// horizontal lines, line k from LinesTopMm + k * pitch.  Each field ends at
// its right edge and at LinesBottomMm.
constexpr double LinesTopMm = 65, LinesBottomMm = 85, LineWidthMm = 0.5, LinePitchMm = 2;
constexpr double VerticalLinesLeftMm = 15, VerticalLinesRightMm = 95;
constexpr double HorizontalLinesLeftMm = 105, HorizontalLinesRightMm = 175;

// A grey ramp from black at RampLeftMm towards white at RampRightMm: at x mm
// the level is floor((x - RampLeftMm) * 255 / (RampRightMm - RampLeftMm)).
constexpr double RampTopMm = 90, RampBottomMm = 110, RampLeftMm = 15, RampRightMm = 175;

// Text-like detail: TextLine in a 5 x 7 dot font, each dot a black square,
// characters TextPitchDots dots apart, from TextLeftMm.  The same line is
// printed twice: large dots from TextTopMm, small ones from SmallTextTopMm.
constexpr const char* TextLine = "KD SCAN TEST CHART";
constexpr int TextPitchDots = 6, GlyphColumns = 5, GlyphRows = 7;
constexpr double TextLeftMm = 15;
constexpr double TextTopMm = 113, TextDotMm = 0.5;
constexpr double SmallTextTopMm = 118, SmallTextDotMm = 0.25;
// Whether dot (column, row) of a character of the font is black; false for
// characters the font does not have and outside the 5 x 7 cell.
bool glyphDot(char c, int column, int row);

// The colour of the chart at a position in millimetres.
Rgb colourAtMm(double xMm, double yMm);

// Where the chart may change colour, in PositionUnitsPerInch units,
// ascending: along a row (across) and down a column (down).  Between two
// neighbouring edges of an axis, and before the first or from the last on,
// the colour does not change along that axis wherever the position on the
// other lies, so a scan reads each such stretch once instead of per pixel.
struct FeatureEdges {
    std::vector<uint64_t> across;
    std::vector<uint64_t> down;
};
const FeatureEdges& featureEdges();

// The first pixel whose sample point (its centre) lies at or beyond mm, at
// sampling = dpi * zoom percent (ScanSettings::samplingX/Y): the first
// pixel showing a feature that starts at mm.
uint32_t firstPixelFrom(double mm, uint32_t sampling);
// The pixel whose extent holds mm (its sample point may lie on either side).
uint32_t pixelHolding(double mm, uint32_t sampling);

}  // namespace chart
}  // namespace simulator

#endif
