// The test chart's features land on the pixels its published positions
// predict, at every resolution, zoom and scan area.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scanner_link.h"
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

    // The eight pixels from (column, row) of the source: one line per plane
    // (green, red, blue) in colour, one grey line otherwise.
    std::vector<Bytes> scan(uint32_t column, uint32_t row, bool colour) const {
        simulator::VirtualScanner s;
        const Sampling& at = GetParam();
        EXPECT_TRUE(downloadScan(s, colour ? 2 : 0x00, 8, at.dpi, {uint16_t(column), uint16_t(row), 8, 1}));
        EXPECT_EQ(setting(s, 'H', {at.zoom, at.zoom}), "06 06");
        std::vector<Bytes> lines;
        for (const Unit& u : receivePage(s, colour ? 3 : 1))
            for (const std::string& line : u.lines) {
                Bytes b;
                for (size_t i = 0; i < line.size(); i += 3) b.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
                lines.push_back(b);
            }
        return lines;
    }
    // Grey of the pixels `before` and `before + 1` of a window whose pixel
    // `before` is `column`.
    std::pair<int, int> greyPair(uint32_t column, uint32_t row) const {
        const Bytes line = scan(column - 1, row, false).at(0);
        return {line[0], line[1]};
    }
};

TEST_P(ChartFeatures, FrameEdgesFallOnTheirFirstPixels) {
    const uint32_t row = pixelAt(150);
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameLeftMm), row), std::make_pair(255, 0)) << "outer edge";
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameLeftMm + chart::FrameLineMm), row), std::make_pair(0, 255))
        << "inner edge";
    EXPECT_EQ(greyPair(pixelFrom(chart::FrameRightMm), row), std::make_pair(0, 255)) << "right edge";
    const uint32_t column = pixelAt(100);
    const Bytes top = scan(column, pixelFrom(chart::FrameTopMm) - 1, false).at(0);
    const Bytes first = scan(column, pixelFrom(chart::FrameTopMm), false).at(0);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(first[0], 0) << "top edge";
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
        EXPECT_EQ(scan(column, stepRow, false).at(0)[0], k * chart::StepLevel) << "step " << k;
    }
    const uint32_t rampRow = pixelAt((chart::RampTopMm + chart::RampBottomMm) / 2);
    EXPECT_EQ(scan(pixelFrom(chart::RampLeftMm), rampRow, false).at(0)[0], 0);
    const int middle = scan(pixelAt((chart::RampLeftMm + chart::RampRightMm) / 2), rampRow, false).at(0)[0];
    EXPECT_NEAR(middle, 127, 3);
    const Bytes nearEnd = scan(pixelFrom(chart::RampRightMm) - 8, rampRow, false).at(0);
    EXPECT_GT(nearEnd[7], 245);
    EXPECT_TRUE(std::is_sorted(nearEnd.begin(), nearEnd.end()));
}

TEST_P(ChartFeatures, GratingLinesAndTextDotsWhereResolved) {
    // A feature shows only when a pixel's sample point falls on it: lines
    // of half a millimetre need pixels finer than that.
    if (GetParam().value() < 100 * 100) GTEST_SKIP() << "pixels coarser than the detail";
    const uint32_t linesRow = pixelAt((chart::LinesTopMm + chart::LinesBottomMm) / 2);
    const double line3 = chart::VerticalLinesLeftMm + 3 * chart::LinePitchMm;
    EXPECT_EQ(greyPair(pixelFrom(line3), linesRow), std::make_pair(255, 0)) << "vertical line 3 starts";
    EXPECT_EQ(greyPair(pixelFrom(line3 + chart::LineWidthMm), linesRow), std::make_pair(0, 255))
        << "and ends";
    const uint32_t horizontalColumn = pixelAt(chart::HorizontalLinesLeftMm + 10);
    const double line2 = chart::LinesTopMm + 2 * chart::LinePitchMm;
    EXPECT_EQ(scan(horizontalColumn, pixelFrom(line2), false).at(0)[0], 0) << "horizontal line 2";
    EXPECT_EQ(scan(horizontalColumn, pixelFrom(line2) - 1, false).at(0)[0], 255);

    // The first character, K: its left column is solid, its second column
    // is white but in the middle row.
    const double dot = chart::TextDotMm;
    auto textGrey = [&](int column, int row) {
        return scan(pixelAt(chart::TextLeftMm + (column + 0.5) * dot),
                    pixelAt(chart::TextTopMm + (row + 0.5) * dot), false)
            .at(0)[0];
    };
    for (int row = 0; row < chart::GlyphRows; ++row) {
        EXPECT_EQ(textGrey(0, row), 0) << "K column 0 row " << row;
        EXPECT_EQ(textGrey(1, row), row == 3 ? 0 : 255) << "K column 1 row " << row;
    }
    EXPECT_EQ(textGrey(5, 0), 255) << "the gap between characters";
}

INSTANTIATE_TEST_SUITE_P(Samplings, ChartFeatures,
                         ::testing::Values(Sampling{50, 100}, Sampling{100, 100}, Sampling{300, 50},
                                           Sampling{360, 100}, Sampling{600, 150}, Sampling{400, 200}),
                         [](const auto& info) {
                             return std::to_string(info.param.dpi) + "dpi" + std::to_string(info.param.zoom);
                         });

TEST(ChartFont, HasTheCharactersOfItsTextLine) {
    for (const char* c = chart::TextLine; *c; ++c) {
        if (*c == ' ') continue;
        int dots = 0;
        for (int row = 0; row < chart::GlyphRows; ++row)
            for (int column = 0; column < chart::GlyphColumns; ++column) dots += chart::glyphDot(*c, column, row);
        EXPECT_GT(dots, 8) << *c;
    }
    EXPECT_FALSE(chart::glyphDot('K', 5, 0)) << "outside the cell";
}

// Scans read the chart once per stretch between its feature edges, so the
// colour must not change inside one.  Every stretch of one axis is probed
// at its ends and middle, on lines of the other axis through the first and
// last position of each of its stretches.
std::vector<uint64_t> stretchBounds(const std::vector<uint64_t>& edges, uint64_t pageEnd) {
    std::vector<uint64_t> bounds{0};
    bounds.insert(bounds.end(), edges.begin(), edges.end());
    bounds.push_back(pageEnd);
    return bounds;
}

std::vector<uint64_t> probeLines(const std::vector<uint64_t>& bounds) {
    std::vector<uint64_t> lines;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        lines.push_back(bounds[i]);
        lines.push_back(bounds[i + 1] - 1);
    }
    return lines;
}

// The first probe inside a stretch whose colour differs from its start; 0 if none.
uint64_t changeInside(uint64_t from, uint64_t to, const std::function<simulator::Rgb(uint64_t)>& colourAt) {
    const simulator::Rgb first = colourAt(from);
    for (uint64_t probe : {from + 1, from + (to - from) / 2, to - 1})
        if (probe < to && !(colourAt(probe) == first)) return probe;
    return 0;
}

TEST(ChartFeatureEdges, ColourIsConstantBetweenNeighbouringEdges) {
    const chart::FeatureEdges& edges = chart::featureEdges();
    ASSERT_TRUE(std::is_sorted(edges.across.begin(), edges.across.end()));
    ASSERT_TRUE(std::is_sorted(edges.down.begin(), edges.down.end()));
    const std::vector<uint64_t> across = stretchBounds(edges.across, 230000);
    const std::vector<uint64_t> down = stretchBounds(edges.down, 300000);
    int failures = 0;
    for (uint64_t y : probeLines(down))
        for (size_t i = 0; i + 1 < across.size() && failures < 5; ++i)
            if (uint64_t x = changeInside(across[i], across[i + 1], [&](uint64_t p) { return simulator::testChartColour(p, y); })) {
                ADD_FAILURE() << "row " << y << ": colour changes at " << x << " after edge " << across[i];
                ++failures;
            }
    for (uint64_t x : probeLines(across))
        for (size_t i = 0; i + 1 < down.size() && failures < 5; ++i)
            if (uint64_t y = changeInside(down[i], down[i + 1], [&](uint64_t p) { return simulator::testChartColour(x, p); })) {
                ADD_FAILURE() << "column " << x << ": colour changes at " << y << " after edge " << down[i];
                ++failures;
            }
}

}  // namespace
