// The test chart's features land on the pixels its published positions
// predict, at every resolution, zoom and scan area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "scanner_link.h"
#include "simulator/scan_pass.h"
#include "simulator/test_chart.h"

using namespace simtest;
namespace chart = simulator::chart;

namespace {

struct Sampling {
    uint16_t dpi;
    uint8_t zoom;
    uint32_t value() const { return uint32_t(dpi) * zoom; }
};

void PrintTo(const Sampling& s, std::ostream* os) { *os << s.dpi << " dpi " << int(s.zoom) << " %"; }

class ChartFeatures : public ::testing::TestWithParam<Sampling> {
protected:
    uint32_t pixelFrom(double mm) const { return chart::firstPixelFrom(mm, GetParam().value()); }
    uint32_t pixelAt(double mm) const { return chart::pixelHolding(mm, GetParam().value()); }
    double pitchMm() const { return 25.4 * 100 / GetParam().value(); }

    // The lines of a scan of the window from (column, row) of the source:
    // one line per plane (green, red, blue) in colour, one grey line
    // otherwise, for each row.
    std::vector<Bytes> scanArea(uint32_t column, uint32_t row, uint32_t width, uint32_t height, bool colour) const {
        simulator::VirtualScanner s;
        const Sampling& at = GetParam();
        EXPECT_TRUE(downloadScan(s, colour ? 2 : 0x00, 8, at.dpi,
                                 {uint16_t(column), uint16_t(row), uint16_t(width), uint16_t(height)}));
        EXPECT_EQ(setting(s, 'H', {at.zoom, at.zoom}), "06 06");
        std::vector<Bytes> lines;
        for (const Unit& u : receivePage(s, (colour ? 3 : 1) * height))
            for (const std::string& line : u.lines) {
                Bytes b;
                for (size_t i = 0; i < line.size(); i += 3)
                    b.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
                lines.push_back(b);
            }
        return lines;
    }
    // The eight pixels from (column, row) of the source.
    std::vector<Bytes> scan(uint32_t column, uint32_t row, bool colour) const {
        return scanArea(column, row, 8, 1, colour);
    }
    int greyAt(uint32_t column, uint32_t row) const { return scan(column, row, false).at(0)[0]; }
    // Grey of the pixels `before` and `before + 1` of a window whose pixel
    // `before` is `column`.
    std::pair<int, int> greyPair(uint32_t column, uint32_t row) const {
        const Bytes line = scan(column - 1, row, false).at(0);
        return {line[0], line[1]};
    }
    // The grey pixels of the row from fromMm to toMm across at downMm, or
    // of the column from fromMm to toMm down at acrossMm.
    Bytes greyAcross(double fromMm, double toMm, double downMm) const {
        // windows are whole bytes wide: scan up to 7 pixels more, keep those asked for
        const uint32_t width = pixelAt(toMm) - pixelAt(fromMm);
        Bytes row = scanArea(pixelAt(fromMm), pixelAt(downMm), (width + 7) / 8 * 8, 1, false).at(0);
        row.resize(width);
        return row;
    }
    Bytes greyDown(double fromMm, double toMm, double acrossMm) const {
        Bytes column;
        for (const Bytes& line :
             scanArea(pixelAt(acrossMm), pixelAt(fromMm), 8, pixelAt(toMm) - pixelAt(fromMm), false))
            column.push_back(line.at(0));
        return column;
    }
    // Starts of the runs of black pixels.
    static std::vector<size_t> blackRuns(const Bytes& pixels) {
        std::vector<size_t> starts;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] == 0 && (i == 0 || pixels[i - 1] != 0)) starts.push_back(i);
        return starts;
    }
};

TEST_P(ChartFeatures, FrameEdgesFallOnTheirFirstPixels) {
    // a row between two ticks of the left scale
    const uint32_t row = pixelFrom(150.4);
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameLeftMm), row), std::make_pair(255, 0)) << "outer edge";
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameLeftMm + chart::FrameLineMm), row), std::make_pair(0, 255))
        << "inner edge";
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameRightMm), row), std::make_pair(0, 255)) << "right edge";
    const uint32_t column = pixelAt(100);
    EXPECT_EQ(greyAt(column, pixelFrom(chart::FrameTopMm) - 1), 255);
    EXPECT_EQ(greyAt(column, pixelFrom(chart::FrameTopMm)), 0) << "top edge";
}

TEST_P(ChartFeatures, MillimetreTicksLandOnTheirPixels) {
    // A tick shows wherever a pixel is narrower than it; coarser pixels
    // may fall between ticks.
    if (pitchMm() >= chart::ScaleTickMm) GTEST_SKIP() << "pixels coarser than a tick";
    const double base = chart::ScaleBaseMm;
    // across the top, through the shortest ticks; down the left likewise
    const Bytes top = greyAcross(0, chart::ScaleLastAcrossMm + 2, base + chart::ScaleTickLengthMm / 2);
    const Bytes left = greyDown(0, chart::ScaleLastDownMm + 2, base + chart::ScaleTickLengthMm / 2);
    for (const Bytes* scale : {&top, &left}) {
        const int last = scale == &top ? chart::ScaleLastAcrossMm : chart::ScaleLastDownMm;
        std::vector<size_t> want;
        for (int k = chart::ScaleFirstMm; k <= last; ++k) want.push_back(pixelFrom(k));
        std::vector<size_t> got = blackRuns(*scale);
        // the frame's line, where the scan starts left of (or above) it
        got.erase(
            std::remove_if(got.begin(), got.end(), [&](size_t p) { return p < pixelAt(chart::ScaleFirstMm - 1); }),
            got.end());
        EXPECT_EQ(got, want) << (scale == &top ? "top" : "left") << " scale";
        for (int k : {chart::ScaleFirstMm, 50, last})
            EXPECT_EQ((*scale)[pixelFrom(k + chart::ScaleTickMm)], 255) << "tick " << k << " ends";
    }
    // every tenth tick reaches further than the others
    const Bytes deep = greyAcross(0, 55, base + (chart::ScaleTickLength5Mm + chart::ScaleTickLength10Mm) / 2);
    std::vector<size_t> tens;
    for (int k = 10; k <= 50; k += 10) tens.push_back(pixelFrom(k));
    std::vector<size_t> got = blackRuns(deep);
    got.erase(std::remove_if(got.begin(), got.end(), [&](size_t p) { return p < pixelAt(9); }), got.end());
    EXPECT_EQ(got, tens);
}

TEST_P(ChartFeatures, PatchesShowTheirColours) {
    const uint32_t row = pixelAt((chart::PatchesTopMm + chart::PatchesBottomMm) / 2);
    for (int k = 0; k < chart::PatchCount; ++k) {
        const uint32_t column = pixelAt(chart::PatchesLeftMm + (k + 0.5) * chart::PatchWidthMm);
        const std::vector<Bytes> planes = scan(column, row, true);
        ASSERT_EQ(planes.size(), 3u);
        const simulator::Rgb want = chart::PatchColours[k];
        EXPECT_EQ(planes[1][0], want.r) << "patch " << k;
        EXPECT_EQ(planes[0][0], want.g) << "patch " << k;
        EXPECT_EQ(planes[2][0], want.b) << "patch " << k;
    }
}

TEST_P(ChartFeatures, GreyStepsAndRampRiseAcross) {
    const uint32_t stepRow = pixelAt((chart::StepsTopMm + chart::StepsBottomMm) / 2);
    for (int k = 0; k < chart::StepCount; ++k) {
        const uint32_t column = pixelFrom(chart::StepsLeftMm + k * chart::StepWidthMm);
        EXPECT_EQ(greyAt(column, stepRow), k * chart::StepLevel) << "step " << k;
    }
    // the steps, the shadow and highlight steps and the ramp rise
    // monotonically all the way across
    struct Strip {
        double fromMm, toMm, downMm;
        int first, last;
    };
    const Strip strips[] = {
        {chart::StepsLeftMm + 0.5, chart::StepsLeftMm + chart::StepCount * chart::StepWidthMm - 0.5,
         (chart::StepsTopMm + chart::StepsBottomMm) / 2, 0, 255},
        {chart::ShadowsLeftMm + 0.5, chart::ShadowsLeftMm + chart::ToneSteps * chart::ToneStepWidthMm - 0.5,
         (chart::ToneStepsTopMm + chart::ToneStepsBottomMm) / 2, 0, (chart::ToneSteps - 1) * chart::ToneStepLevel},
        {chart::HighlightsLeftMm + 0.5, chart::HighlightsLeftMm + chart::ToneSteps * chart::ToneStepWidthMm - 0.5,
         (chart::ToneStepsTopMm + chart::ToneStepsBottomMm) / 2, 255 - (chart::ToneSteps - 1) * chart::ToneStepLevel,
         255},
    };
    for (const Strip& strip : strips) {
        const Bytes levels = greyAcross(strip.fromMm, strip.toMm, strip.downMm);
        EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << "from " << strip.fromMm << " mm";
        EXPECT_EQ(levels.front(), strip.first);
        EXPECT_EQ(levels.back(), strip.last);
    }
    const uint32_t rampRow = pixelAt((chart::RampTopMm + chart::RampBottomMm) / 2);
    EXPECT_EQ(greyAt(pixelFrom(chart::RampLeftMm), rampRow), 0);
    EXPECT_NEAR(greyAt(pixelAt((chart::RampLeftMm + chart::RampRightMm) / 2), rampRow), 127, 3);
    const Bytes ramp =
        greyAcross(chart::RampLeftMm + 0.5, chart::RampRightMm - 0.5, (chart::RampTopMm + chart::RampBottomMm) / 2);
    EXPECT_TRUE(std::is_sorted(ramp.begin(), ramp.end()));
    EXPECT_GT(ramp.back(), 245);
}

TEST_P(ChartFeatures, LinePairsResolveWhilePixelsAreFinerThanALine) {
    // Nearest sampling shows every line of a group while pixels are
    // narrower than a line; with pixels coarser than a whole pair there
    // are fewer samples than lines, so some must be lost.
    int resolved = 0;
    for (int g = 0; g < chart::LinePairGroups; ++g) {
        const double width = chart::LinePairWidthsMm[g];
        const double top = chart::LinePairsTopMm + g * chart::LinePairGroupPitchMm;
        const double groupEnd = (2 * chart::LinePairs - 1) * width;
        const Bytes vertical =
            greyAcross(chart::VerticalPairsLeftMm - 1, chart::VerticalPairsLeftMm + groupEnd + 1, top + 4);
        const Bytes horizontal = greyDown(top - 0.5, top + groupEnd + 0.5, chart::HorizontalPairsLeftMm + 5);
        for (const Bytes* lines : {&vertical, &horizontal}) {
            const size_t runs = blackRuns(*lines).size();
            if (pitchMm() < width) {
                EXPECT_EQ(runs, size_t(chart::LinePairs)) << width << " mm lines";
            } else if (pitchMm() > 2 * width) {
                EXPECT_LT(runs, size_t(chart::LinePairs)) << width << " mm lines";
            }
        }
        resolved += pitchMm() < width;
    }
    if (GetParam().value() >= 300 * 100) {
        EXPECT_GE(resolved, 3) << "fine scans resolve the finer groups";
    }
}

TEST_P(ChartFeatures, RoundFeaturesAndSmoothRegionWhereTheyBelong) {
    const uint32_t centreRow = pixelAt(chart::RoundCentreDownMm);
    // the colour wheel: white at its centre, red at the rim to the right,
    // and about cyan opposite
    const std::vector<Bytes> right = scan(pixelAt(chart::WheelCentreMm + chart::RoundRadiusMm - 1), centreRow, true);
    EXPECT_GT(right[1][0], 240);
    EXPECT_LT(right[0][0], 60);
    EXPECT_LT(right[2][0], 60);
    const std::vector<Bytes> left = scan(pixelAt(chart::WheelCentreMm - chart::RoundRadiusMm + 1), centreRow, true);
    EXPECT_LT(left[1][0], 60);
    EXPECT_GT(left[0][0], 200);
    EXPECT_GT(left[2][0], 200);
    EXPECT_EQ(greyAt(pixelAt(chart::WheelCentreMm + chart::RoundRadiusMm + 0.5), centreRow), 255) << "outside";
    // the star alternates black and white around its rim
    const Bytes rim = greyDown(chart::RoundCentreDownMm - 2, chart::RoundCentreDownMm + 2,
                               chart::StarCentreMm + chart::RoundRadiusMm - 0.5);
    EXPECT_EQ(blackRuns(rim).size(), 1u) << "one spoke across the axis at the rim";
    EXPECT_EQ(greyAt(pixelAt(chart::StarCentreMm + chart::RoundRadiusMm + 0.5), centreRow), 255);
    // the slanted square: dark inside, and its left edge 1 mm further left
    // 10 mm further down
    EXPECT_EQ(greyAt(pixelAt(chart::SlantedCentreMm), centreRow), chart::SlantedLevel);
    auto leftEdge = [&](double downMm) {
        const Bytes row = greyAcross(chart::SlantedCentreMm - 25, chart::SlantedCentreMm, downMm);
        return std::find(row.begin(), row.end(), chart::SlantedLevel) - row.begin();
    };
    const double shift = (leftEdge(chart::RoundCentreDownMm + 5) - leftEdge(chart::RoundCentreDownMm - 5)) * pitchMm();
    EXPECT_NEAR(shift, -1.0, 2 * pitchMm() + 0.01) << "edge slope";
    // the smooth region: many levels, small steps between neighbours
    const Bytes photo =
        greyDown(chart::PhotoTopMm + 1, chart::PhotoBottomMm - 1, (chart::PhotoLeftMm + chart::PhotoRightMm) / 2);
    std::vector<bool> seen(256);
    int largestStep = 0;
    for (size_t i = 0; i < photo.size(); ++i) {
        seen[photo[i]] = true;
        if (i) largestStep = std::max(largestStep, std::abs(int(photo[i]) - int(photo[i - 1])));
    }
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 24);
    EXPECT_LE(largestStep, 16 + int(2 * pitchMm() * 16)) << "no sharp edges in the smooth region";
}

TEST_P(ChartFeatures, TextDotsWhereResolved) {
    // A dot shows only when a pixel's sample point falls on it: the large
    // text's dots of half a millimetre need pixels finer than that.
    if (GetParam().value() < 100 * 100) GTEST_SKIP() << "pixels coarser than the detail";
    // The first character of the title, K, and of the Japanese title,
    // whose fifth row is a bar over its right nine columns.
    struct Dot {
        int line, column, row;
        int grey;
    };
    for (const Dot& d : {Dot{0, 1, 4, 0}, Dot{0, 1, 13, 0}, Dot{0, 1, 3, 255}, Dot{0, 0, 8, 255}, Dot{0, 6, 4, 0},
                         Dot{0, 4, 4, 255}, Dot{1, 15, 4, 0}, Dot{1, 7, 4, 0}, Dot{1, 6, 4, 255}}) {
        const chart::TextLine& line = chart::TextLines[d.line];
        const uint32_t column = pixelAt(line.leftMm + (d.column + 0.5) * line.dotMm);
        const uint32_t row = pixelAt(line.topMm + (d.row + 0.5) * line.dotMm);
        EXPECT_EQ(greyAt(column, row), d.grey) << "line " << d.line << " dot " << d.column << "," << d.row;
    }
}

INSTANTIATE_TEST_SUITE_P(Samplings, ChartFeatures,
                         ::testing::Values(Sampling{50, 100}, Sampling{100, 100}, Sampling{300, 50}, Sampling{360, 100},
                                           Sampling{600, 150}, Sampling{400, 200}),
                         [](const auto& info) {
                             return std::to_string(info.param.dpi) + "dpi" + std::to_string(info.param.zoom);
                         });

TEST(ChartFont, EveryCharacterOfTheTextHasItsGlyph) {
    for (const chart::TextLine& line : chart::TextLines)
        for (char32_t c : chart::codePoints(line.utf8))
            EXPECT_EQ(chart::glyphColumns(c), c < 0x80 ? 8 : 16)
                << "U+" << std::hex << uint32_t(c) << " in " << line.utf8;
    // the Unifont rows of K: a stem in column 1 from row 4 to 13
    for (int row = 0; row < chart::GlyphRows; ++row) {
        EXPECT_EQ(chart::textDot(0, 1, row), row >= 4 && row <= 13) << "row " << row;
        EXPECT_FALSE(chart::textDot(0, 0, row));
    }
    EXPECT_FALSE(chart::textDot(0, 1, chart::GlyphRows)) << "below the cell";
    EXPECT_FALSE(chart::textDot(0, -1, 4));
}

// Pixel rows of the page at 300 dpi, as positions.
std::vector<uint64_t> positionsAt(uint32_t sampling, uint64_t pageEnd) {
    std::vector<uint64_t> positions;
    for (uint32_t i = 0; simulator::samplePosition(i, sampling) < pageEnd; ++i)
        positions.push_back(simulator::samplePosition(i, sampling));
    return positions;
}

// A scan paints a row at once and paints a row once per key; a painted row
// must match the chart point by point, and rows of one key must match.
TEST(ChartRows, PaintedRowsMatchTheChartAndRowsOfOneKeyMatch) {
    const std::vector<uint64_t> columns = positionsAt(300 * 100, 210000);
    std::vector<uint8_t> rgb(columns.size() * 3), previous(columns.size() * 3);
    uint64_t previousKey = ~uint64_t(0);
    int failures = 0;
    for (uint64_t y : positionsAt(150 * 100, 297000)) {
        chart::paintRow(y, columns, rgb.data());
        for (size_t x = 0; x < columns.size() && failures < 5; x += 7) {
            const simulator::Rgb c = simulator::testChartColour(columns[x], y);
            if (rgb[3 * x] != c.r || rgb[3 * x + 1] != c.g || rgb[3 * x + 2] != c.b) {
                ADD_FAILURE() << "row " << y << " column " << columns[x] << " painted unlike the chart";
                ++failures;
            }
        }
        const uint64_t key = chart::rowKey(y);
        if (key == previousKey && rgb != previous && failures < 5) {
            ADD_FAILURE() << "row " << y << " has its predecessor's key but not its pixels";
            ++failures;
        }
        previousKey = key;
        previous.swap(rgb);
    }
}

// Rows painted ahead on their own thread are the rows painted when asked,
// whichever of the announced rows the pass asks for: each in turn, some
// passed over, one not announced, one above the last asked for, and past
// the end of the list.
TEST(ChartRows, RowsPaintedAheadAreTheRowsAskedFor) {
    const std::vector<uint64_t> columns = positionsAt(200 * 100, 210000);
    const std::vector<uint64_t> rows = positionsAt(200 * 100, 297000);
    // announced: every third row through the round features and the photograph,
    // from rows that differ from one another
    std::vector<uint64_t> announced;
    for (size_t i = 0; i < rows.size(); i += 3)
        if (rows[i] >= 90000 && rows[i] < 205000) announced.push_back(rows[i]);
    ASSERT_GT(announced.size(), 100u);
    const std::vector<uint64_t> asked = {announced[0],     announced[1],     announced[2],          announced[5],
                                         announced[5] + 1, announced[6],     announced[3],          announced[7],
                                         announced[40],    announced.back(), announced.back() + 50, 280000};
    const auto document = simulator::Document::testChart();
    simulator::RowSampler ahead(*document, columns), onDemand(*document, columns);
    ahead.paintAhead(announced);
    for (uint64_t y : asked) {
        const simulator::RowSampler::Gather got = ahead.row(y), want = onDemand.row(y);
        ASSERT_EQ(got.inside, want.inside);
        EXPECT_TRUE(std::equal(got.pixels, got.pixels + 3 * got.inside, want.pixels)) << "row at " << y;
    }
}

// The page is used from top to bottom: no white band inside the frame
// (beside the left scale) is more than a few millimetres high.
TEST(ChartRows, NoEmptyBandInsideTheFrame) {
    const std::vector<uint64_t> all = positionsAt(100 * 100, 204000);
    const std::vector<uint64_t> columns(std::lower_bound(all.begin(), all.end(), uint64_t(11000)), all.end());
    std::vector<uint8_t> rgb(columns.size() * 3);
    uint64_t emptyFrom = 0, largest = 0;
    bool inEmpty = false;
    for (uint64_t y : positionsAt(100 * 100, 284000)) {
        if (y < 6000) continue;
        chart::paintRow(y, columns, rgb.data());
        const bool empty = std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 255; });
        if (empty && !inEmpty) emptyFrom = y;
        if (!empty && inEmpty) largest = std::max(largest, y - emptyFrom);
        inEmpty = empty;
    }
    EXPECT_LT(largest, 8000u) << "position units";
}

}   // namespace
