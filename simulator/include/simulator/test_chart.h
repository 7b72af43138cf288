// The built-in test chart.  Every feature lies at a fixed position in
// millimetres from the document's top-left corner (across, down), so that a
// test can work out which output pixel shows it for any resolution, zoom
// and scan area: firstPixelFrom and pixelHolding turn a position into a
// pixel counted from the source's origin; subtract the scan area's left (or
// top) for the column (or row) within the scan.  The chart is a function of
// position, sharp at every resolution; it is white wherever no feature is.
//
// A scan paints the chart a row at a time (paintRow): each feature that
// crosses the row fills its own columns, in integer arithmetic, and rows
// with the same rowKey paint alike, so a scan paints each band once.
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

// Millimetre scales along the inside of the frame's top and left edges:
// tick k (a position k mm from the page's corner, ScaleFirstMm to
// ScaleLast*Mm) is ScaleTickMm wide from k, and reaches from the frame
// inwards ScaleTickLengthMm, longer at every fifth and tenth millimetre.
constexpr double ScaleTickMm = 0.3, ScaleBaseMm = FrameLeftMm + FrameLineMm;
constexpr int ScaleFirstMm = 10, ScaleLastAcrossMm = 200, ScaleLastDownMm = 280;
constexpr double ScaleTickLengthMm = 2, ScaleTickLength5Mm = 3, ScaleTickLength10Mm = 4;

// Registration marks near the corners: a cross of bars RegistrationLineMm
// wide centred on each centre, RegistrationArmMm either way, inside a square
// ring of half-side RegistrationRingMm.
constexpr double RegistrationCentresMm[4][2] = {{20, 20}, {190, 20}, {20, 270}, {190, 270}};
constexpr double RegistrationArmMm = 5, RegistrationRingMm = 3, RegistrationLineMm = 0.3;

// Colour patches side by side, PatchWidthMm wide each, from PatchesLeftMm.
constexpr double PatchesTopMm = 27, PatchesBottomMm = 42, PatchesLeftMm = 16, PatchWidthMm = 14;
constexpr int PatchCount = 12;
constexpr Rgb PatchColours[PatchCount] = {{255, 0, 0},     {0, 255, 0},    {0, 0, 255},   {0, 255, 255},
                                          {255, 0, 255},   {255, 255, 0},  {0, 0, 0},     {128, 128, 128},
                                          {224, 160, 128}, {96, 128, 184}, {88, 120, 56}, {232, 136, 32}};
enum Patch { RedPatch, GreenPatch, BluePatch, CyanPatch, MagentaPatch, YellowPatch, BlackPatch, GreyPatch };

// Grey steps from black to white: step k has the level StepLevel * k.
constexpr double StepsTopMm = 45, StepsBottomMm = 57, StepsLeftMm = 16, StepWidthMm = 11;
constexpr int StepCount = 16;
constexpr int StepLevel = 17;

// A grey ramp from black at RampLeftMm towards white at RampRightMm: at x mm
// the level is floor((x - RampLeftMm) * 255 / (RampRightMm - RampLeftMm)).
constexpr double RampTopMm = 60, RampBottomMm = 68, RampLeftMm = 16, RampRightMm = 192;
// The hues at full saturation across the same width: red, yellow, green,
// cyan, blue, magenta and back towards red.
constexpr double SpectrumTopMm = 71, SpectrumBottomMm = 79;

// Round features of radius RoundRadiusMm on one band: a colour wheel (hue
// by angle, white at the centre, full saturation at the rim), a star of
// StarSpokes black spokes for resolution, and a dark square turned by a
// tenth (tan) for slanted edges, half-side SlantedHalfMm before turning.
constexpr double RoundBandTopMm = 83, RoundBandBottomMm = 139, RoundCentreDownMm = 111, RoundRadiusMm = 27;
constexpr double WheelCentreMm = 44, StarCentreMm = 104, SlantedCentreMm = 163, SlantedHalfMm = 18;
constexpr int StarSpokes = 36;
constexpr uint8_t SlantedLevel = 32;

// A photograph-like smooth region (a sky, soft round shapes) and, beside
// it, line pairs: LinePairGroups groups of LinePairs black lines, group g's
// lines LinePairWidthsMm[g] wide at twice that pitch, vertical lines from
// VerticalPairsLeftMm and horizontal ones from HorizontalPairsLeftMm, group
// g from LinePairsTopMm + g * LinePairGroupPitchMm, LinePairGroupHeightMm high.
constexpr double PhotoLeftMm = 16, PhotoRightMm = 136, PhotoTopMm = 145, PhotoBottomMm = 201;
constexpr int LinePairGroups = 6, LinePairs = 6;
constexpr double LinePairWidthsMm[LinePairGroups] = {0.5, 0.25, 0.2, 0.125, 0.1, 0.05};
constexpr double LinePairsTopMm = 145, LinePairGroupPitchMm = 9, LinePairGroupHeightMm = 8;
constexpr double VerticalPairsLeftMm = 142, HorizontalPairsLeftMm = 172, HorizontalPairsRightMm = 198;

// Shadow and highlight steps: ToneSteps steps ToneStepWidthMm wide, level
// ToneStepLevel * k from ShadowsLeftMm, 255 - ToneStepLevel * (ToneSteps-1-k)
// from HighlightsLeftMm.
constexpr double ToneStepsTopMm = 248, ToneStepsBottomMm = 260, ToneStepWidthMm = 5;
constexpr double ShadowsLeftMm = 30, HighlightsLeftMm = 110;
constexpr int ToneSteps = 16, ToneStepLevel = 2;

// Lines of text in GNU Unifont's glyphs (8 x 16 dots, 16 x 16 for wide
// characters), each dot a black square dotMm wide, from (leftMm, topMm).
struct TextLine {
    double leftMm, topMm, dotMm;
    const char* utf8;
};
constexpr int GlyphRows = 16;
constexpr TextLine TextLines[] = {
    {30, 12, 0.5, "KD SCAN TEST CHART"},
    {110, 12, 0.5, "試験用チャート"},
    {16, 205, 0.4, "The quick brown fox jumps over the lazy dog 0123456789"},
    {16, 212.4, 0.4, "試験用チャート 日本語の文字と細かい線"},
    {16, 220, 0.25, "The quick brown fox jumps over the lazy dog 0123456789"},
    {16, 225, 0.25, "試験用チャート 日本語の文字と細かい線"},
    {16, 230.5, 0.15, "The quick brown fox jumps over the lazy dog 0123456789"},
    {16, 234, 0.15, "試験用チャート 日本語の文字と細かい線"},
    {16, 238, 0.1, "The quick brown fox jumps over the lazy dog 0123456789"},
    {16, 240.5, 0.1, "試験用チャート 日本語の文字と細かい線"},
    {30, 277, 0.25, "Positions in millimetres from the top left corner of the page"},
};
constexpr int TextLineCount = int(sizeof(TextLines) / sizeof(TextLines[0]));
// Dot (column, row) of a line's text: false outside its characters.
bool textDot(int line, int column, int row);
// The code points of a line and the dot columns of each (0: no glyph).
std::vector<char32_t> codePoints(const char* utf8);
int glyphColumns(char32_t c);

// The colour of the chart at a position in millimetres.
Rgb colourAtMm(double xMm, double yMm);

// The row at y (PositionUnitsPerInch units) at the positions `columns`
// (ascending), three bytes a column into rgb.
void paintRow(uint64_t y, const std::vector<uint64_t>& columns, uint8_t* rgb);
// Rows whose keys are equal paint alike.
uint64_t rowKey(uint64_t y);

// The first pixel whose sample point (its centre) lies at or beyond mm, at
// sampling = dpi * zoom percent (ScanSettings::samplingX/Y): the first
// pixel showing a feature that starts at mm.
uint32_t firstPixelFrom(double mm, uint32_t sampling);
// The pixel whose extent holds mm (its sample point may lie on either side).
uint32_t pixelHolding(double mm, uint32_t sampling);

}   // namespace chart
}   // namespace simulator

#endif
