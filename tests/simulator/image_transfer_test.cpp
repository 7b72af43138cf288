// Image transfer: block and line headers, colour sequences, sampled pixel
// values of the test chart, processing settings and cancel.  Scans here run
// at 100 dpi and 100 %, over windows placed on the chart's features.
#include <gtest/gtest.h>

#include "scanner_link.h"
#include "simulator/test_chart.h"

using namespace simtest;
using simulator::ScannerConfig;
using simulator::VirtualScanner;
namespace chart = simulator::chart;

namespace {

// Sampling density as dpi times zoom in percent, the form the chart functions take. 50 dpi at 200
// % gives the same 10000.
constexpr uint32_t At100Dpi = 100 * 100;

uint16_t pixelAt(double mm) { return uint16_t(chart::pixelHolding(mm, At100Dpi)); }
// Left column of a window `width` pixels wide centred on patch k, and the
// row in the middle of the patches.
uint16_t patchLeft(int k, uint16_t width) {
    // k counts patches from 0, and the added half puts the position at the middle of the patch.
    // Half the width is then taken off, so a 16 pixel window has 8 pixels to the left of the
    // centre pixel.
    return uint16_t(pixelAt(chart::PatchesLeftMm + (k + 0.5) * chart::PatchWidthMm) - width / 2);
}
uint16_t patchRow() { return pixelAt((chart::PatchesTopMm + chart::PatchesBottomMm) / 2); }
uint16_t stepLeft(int k, uint16_t width) {
    // Step k of the chart has grey 17 * k for the steps used here: 3 is 51, 5 is 85, 6 is 102 and
    // 8 is 136.
    return uint16_t(pixelAt(chart::StepsLeftMm + (k + 0.5) * chart::StepWidthMm) - width / 2);
}
uint16_t stepRow() { return pixelAt((chart::StepsTopMm + chart::StepsBottomMm) / 2); }
// Left column of a window whose `before` first pixels lie left of the
// boundary at mm.
uint16_t acrossEdge(double mm, uint16_t before) { return uint16_t(chart::firstPixelFrom(mm, At100Dpi) - before); }

// Gives a fresh scanner, so no setting carries over from one case to the next. The model decides
// the framing: the KD-7 models here send blocks with six-byte headers, the KD-5 models single
// lines with four-byte ones.
VirtualScanner scannerFor(const std::string& model) {
    ScannerConfig config;
    config.model = model;
    return VirtualScanner(config);
}

std::string repeat(const char* byte, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + std::string(byte);
    return out;
}

struct TypeCase {
    const char* name;
    uint8_t colourMode, bits;
    uint16_t left, top;
    // 02, the status, the bytes a line and the number of lines, the last two low byte first. 02 20
    // 10 00 06 00 is a block of six 16-byte lines, and the 20 says that it ends the page or plane.
    const char* firstHeader;
    // expected line of each plane (green, red, blue), the same on both rows
    std::vector<std::string> planeLines;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class EveryImageType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EveryImageType, DeliversTheSampledChart) {
    const TypeCase& c = GetParam();
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(s, c.colourMode, c.bits, 100, {c.left, c.top, 16, 2}));
    const unsigned planes = unsigned(c.planeLines.size());
    const std::vector<Unit> units = receivePage(s, planes * 2);
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units[0].header, c.firstHeader);
    std::vector<std::string> lines;
    for (const Unit& u : units) lines.insert(lines.end(), u.lines.begin(), u.lines.end());
    ASSERT_EQ(lines.size(), planes * 2);
    const bool pageSequential = c.colourMode == 1;
    for (unsigned i = 0; i < lines.size(); ++i) {
        const unsigned plane = pageSequential ? i / 2 : i % planes;
        EXPECT_EQ(lines[i], c.planeLines[plane]) << "line " << i;
    }
    EXPECT_FALSE(s.transferring());
    EXPECT_EQ(s.pending(), 0u);
}

// Pixels are packed from the highest bits down. 07 FF is five black pixels as 0 bits followed by
// eleven grey ones as 1. Grey 85 at two bits is level 1 of 3, so a byte of four pixels is 01010101
// = 55; grey 51 at four bits is level 3 and gives 33. A red patch has 4C, 76, in plain grey, but
// FF or 00 with the red or green drop-out, the value of that component alone.
INSTANTIATE_TEST_SUITE_P(
    Chart, EveryImageType,
    ::testing::Values(
        TypeCase{"FullColourLineSequentialRed",
                 2,
                 8,
                 patchLeft(chart::RedPatch, 16),
                 patchRow(),
                 "02 20 10 00 06 00",
                 {repeat("00", 16), repeat("FF", 16), repeat("00", 16)}},
        TypeCase{"FullColourPageSequentialRed",
                 1,
                 8,
                 patchLeft(chart::RedPatch, 16),
                 patchRow(),
                 "02 20 10 00 02 00",
                 {repeat("00", 16), repeat("FF", 16), repeat("00", 16)}},
        TypeCase{"MonochromeBlackToGrey128",
                 0x00,
                 1,
                 acrossEdge(chart::PatchesLeftMm + chart::GreyPatch * chart::PatchWidthMm, 5),
                 patchRow(),
                 "02 20 02 00 02 00",
                 {"07 FF"}},
        TypeCase{"FourLevelGreyStep85", 0x00, 2, stepLeft(5, 16), stepRow(), "02 20 04 00 02 00", {repeat("55", 4)}},
        TypeCase{"SixteenLevelGreyStep51", 0x00, 4, stepLeft(3, 16), stepRow(), "02 20 08 00 02 00", {repeat("33", 8)}},
        TypeCase{"GreyStep85", 0x00, 8, stepLeft(5, 16), stepRow(), "02 20 10 00 02 00", {repeat("55", 16)}},
        TypeCase{"GreyOfRedPatch",
                 0x00,
                 8,
                 patchLeft(chart::RedPatch, 16),
                 patchRow(),
                 "02 20 10 00 02 00",
                 {repeat("4C", 16)}},
        TypeCase{"GreyOfRedPatchRedDropout",
                 0x10,
                 8,
                 patchLeft(chart::RedPatch, 16),
                 patchRow(),
                 "02 20 10 00 02 00",
                 {repeat("FF", 16)}},
        TypeCase{"GreyOfRedPatchGreenDropout",
                 0x20,
                 8,
                 patchLeft(chart::RedPatch, 16),
                 patchRow(),
                 "02 20 10 00 02 00",
                 {repeat("00", 16)}},
        TypeCase{"EightColoursYellow",
                 2,
                 1,
                 patchLeft(chart::YellowPatch, 16),
                 patchRow(),
                 "02 20 02 00 06 00",
                 {"FF FF", "FF FF", "00 00"}},
        TypeCase{"SixtyFourColoursCyan",
                 2,
                 2,
                 patchLeft(chart::CyanPatch, 16),
                 patchRow(),
                 "02 20 04 00 06 00",
                 {repeat("FF", 4), repeat("00", 4), repeat("FF", 4)}},
        TypeCase{"TwoHundredFiftySixColoursGrey128PageSequential",
                 1,
                 4,
                 patchLeft(chart::GreyPatch, 16),
                 patchRow(),
                 "02 20 08 00 02 00",
                 {repeat("88", 8), repeat("88", 8), repeat("88", 8)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockTransfer, SplitsIntoAskedBlocksAndWaitsForEachAck) {
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(s, 2, 8, 100, {40, 100, 16, 2}));
    ASSERT_EQ(setting(s, 'd', {3}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // first block, no end flag; nothing more until the driver answers
    EXPECT_EQ(hex(takeExactly(s, 6)), "02 00 10 00 03 00");
    EXPECT_EQ(takeExactly(s, 48).size(), 48u);
    EXPECT_EQ(s.pending(), 0u);
    s.receive(Bytes{0x06}.data(), 1);
    EXPECT_EQ(hex(takeExactly(s, 6)), "02 20 10 00 03 00");
    EXPECT_EQ(takeExactly(s, 48).size(), 48u);
    // The transfer is over once the last byte is taken; the closing block needs no ACK.
    EXPECT_FALSE(s.transferring());
}

TEST(BlockTransfer, LineSequentialColourBlocksCarryWholeRows) {
    struct Case {
        uint8_t asked;
        std::vector<uint32_t> counts;
    };
    // The asked count is cut down to a multiple of three, but never below three, so that a block
    // holds whole rows of green, red and blue: 4 gives 3, 2 gives 3, 7 gives 6. 255 exceeds the
    // page and gives all 12 lines of its 4 rows.
    for (const Case& c : {Case{4, {3, 3, 3, 3}}, Case{2, {3, 3, 3, 3}}, Case{7, {6, 6}}, Case{255, {12}}}) {
        VirtualScanner s = scannerFor("KD-7310");
        ASSERT_TRUE(downloadScan(s, 2, 8, 100, {0, 0, 8, 4}));
        std::vector<uint32_t> counts;
        for (const Unit& u : receivePage(s, 12, c.asked)) counts.push_back(uint32_t(u.lines.size()));
        EXPECT_EQ(counts, c.counts) << "asked " << int(c.asked);
    }
}

TEST(BlockTransfer, PageSequentialSendsThreePlanesWithoutWaiting) {
    VirtualScanner s = scannerFor("KD-7320");
    ASSERT_TRUE(downloadScan(s, 1, 8, 100, {40, 100, 8, 3}));
    ASSERT_EQ(setting(s, 'd', {2}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    std::vector<std::string> headers;
    // Each plane of three 8-byte lines comes as a block of 2 and a block of 1. The ACK is sent
    // only between these two; the next plane's header must then follow by itself after the closing
    // block.
    for (int plane = 0; plane < 3; ++plane) {
        headers.push_back(hex(takeExactly(s, 6)));
        takeExactly(s, 16);
        s.receive(Bytes{0x06}.data(), 1);
        headers.push_back(hex(takeExactly(s, 6)));
        takeExactly(s, 8);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"02 00 08 00 02 00", "02 20 08 00 01 00", "02 00 08 00 02 00",
                                                 "02 20 08 00 01 00", "02 00 08 00 02 00", "02 20 08 00 01 00"}));
}

struct LineStatusCase {
    const char* name;
    uint8_t colourMode, bits;
    std::vector<uint8_t> statuses;
};

void PrintTo(const LineStatusCase& c, std::ostream* os) { *os << c.name; }

class EarlierGenerationLines : public ::testing::TestWithParam<LineStatusCase> {};

TEST_P(EarlierGenerationLines, CarryColourAndEndBitsInTheirStatus) {
    const LineStatusCase& c = GetParam();
    VirtualScanner s = scannerFor("KD-5210");
    ASSERT_TRUE(downloadScan(s, c.colourMode, c.bits, 100, {40, 100, 8, 2}));
    const std::vector<Unit> units = receivePage(s, uint32_t(c.statuses.size()));
    std::vector<uint8_t> statuses;
    for (const Unit& u : units) {
        statuses.push_back(u.status);
        EXPECT_EQ(u.header.substr(6), "08 00");   // bytes of the line
    }
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_FALSE(s.transferring());
}

// Bits 04, 08 and 0C number the colour of the line and 20 marks an end. Line-sequential colour has
// one end, on the last blue line as 0C + 20 = 2C, while page-sequential colour ends each plane,
// with 24, 28 and 2C.
INSTANTIATE_TEST_SUITE_P(Sequences, EarlierGenerationLines,
                         ::testing::Values(LineStatusCase{"LineSequential", 2, 8, {0x04, 0x08, 0x0C, 0x04, 0x08, 0x2C}},
                                           LineStatusCase{"PageSequential", 1, 8, {0x04, 0x24, 0x08, 0x28, 0x0C, 0x2C}},
                                           LineStatusCase{"Grey", 0x00, 8, {0x00, 0x20}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver ends a page (or a page-sequential plane) at the first line
// whose status has every bit of the end mask: 0x2C for line-sequential
// colour, 0x20 otherwise.  No other line may match it, whatever the height.
TEST(EarlierGeneration, OnlyTheEndingLinesMatchTheEndMask) {
    // Modes 00 and 30 are grey with a single plane, 1 and 2 colour with three. A height of 1 is
    // the extreme case in page-sequential order, where every line is an ending one.
    for (uint8_t mode : {uint8_t(2), uint8_t(1), uint8_t(0x00), uint8_t(0x30)}) {
        for (uint16_t height : {1, 4}) {
            for (uint8_t bits : {1, 8}) {
                VirtualScanner s = scannerFor("KD-5220");
                ASSERT_TRUE(downloadScan(s, mode, bits, 100, {40, 100, 8, height}));
                const bool colour = mode == 1 || mode == 2;
                const unsigned planes = colour ? 3 : 1;
                const std::vector<Unit> units = receivePage(s, planes * height);
                ASSERT_EQ(units.size(), planes * height);
                const uint8_t mask = mode == 2 ? 0x2C : 0x20;
                for (unsigned i = 0; i < units.size(); ++i) {
                    const unsigned plane = mode == 1 ? i / height : i % planes;
                    const bool ends = mode == 1 ? (i + 1) % height == 0 : i + 1 == units.size();
                    const uint8_t status = units[i].status;
                    EXPECT_EQ((status & mask) == mask, ends)
                        << "mode " << int(mode) << " height " << height << " line " << i;
                    // Planes 0, 1 and 2 give 04, 08 and 0C. The end flag is masked out, so ending
                    // lines are checked for their plane as well.
                    EXPECT_EQ(status & 0x0C, colour ? (plane + 1) << 2 : 0u) << "plane bits, line " << i;
                }
                EXPECT_FALSE(s.transferring());
            }
        }
    }
}

TEST(EarlierGeneration, WaitsForAnAnswerAfterEveryLine) {
    VirtualScanner s = scannerFor("KD-5220");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {patchLeft(chart::RedPatch, 8), patchRow(), 8, 3}));
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // takeAll empties whatever was sent, so an exact match with one header and 8 bytes proves that
    // the second line was not sent early.
    EXPECT_EQ(hex(takeAll(s)), "02 00 08 00 " + repeat("4C", 8)) << "grey of the red patch";
    s.receive(Bytes{0x06}.data(), 1);
    EXPECT_EQ(hex(takeExactly(s, 4)), "02 00 08 00");
}

TEST(Cancel, StopsTheTransferAndIsAcknowledged) {
    for (const char* model : {"KD-7310", "KD-5210"}) {
        VirtualScanner s = scannerFor(model);
        ASSERT_TRUE(downloadScan(s, 0x00, 1, 100, {0, 0, 8, 4}));
        if (s.generation() == simulator::Generation::OptionUnit) {
            // Blocks of one line leave three of the four rows unsent when the cancel comes. The
            // earlier generation sends single lines anyway and is not given this setting.
            ASSERT_EQ(setting(s, 'd', {1}), "06 06");
        }
        s.receive(Bytes{0x1B, 'G'}.data(), 2);
        ASSERT_GT(takeAll(s).size(), 0u);
        // 18 is CAN. takeAll has emptied the output before, so the answer must be the ACK alone,
        // with no image data behind it.
        EXPECT_EQ(exchange(s, {0x18}), "06") << model;
        EXPECT_FALSE(s.transferring());
        EXPECT_EQ(setting(s, 'L', {0x00}), "06 06") << "the scanner takes commands again";
    }
}

// Brightness and density correction on grey step 85.
TEST(Processing, ToneSettingsMoveGreyValues) {
    struct Case {
        uint8_t letter, value;
        const char* expected;
    };
    // The brightness value is a signed byte, so FF is -1. One step moves 85 by 24 either way, to
    // 6D = 109 and 3D = 61; the density curve takes it down to 2A = 42.
    for (const Case& c : {Case{'L', 0x01, "6D"}, Case{'L', 0xFF, "3D"}, Case{'Z', 0x01, "2A"}}) {
        VirtualScanner s = scannerFor("KD-7310");
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {stepLeft(5, 8), stepRow(), 8, 1}));
        ASSERT_EQ(setting(s, c.letter, {c.value}), "06 06");
        const std::vector<Unit> units = receivePage(s, 1);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].lines[0], repeat(c.expected, 8)) << char(c.letter);
    }
}

// Edge enhancement at the border of grey steps 85 and 102.
TEST(Processing, SharpnessSteepensEdges) {
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(
        downloadScan(s, 0x00, 8, 100, {acrossEdge(chart::StepsLeftMm + 6 * chart::StepWidthMm, 5), stepRow(), 8, 1}));
    ASSERT_EQ(setting(s, 'Q', {0x02}), "06 06");
    const std::vector<Unit> units = receivePage(s, 1);
    ASSERT_EQ(units.size(), 1u);
    // Five pixels of 85 (55) meet three of 102 (66). Only the two at the border change, to 81 and
    // 106, so the step grows from 17 to 25 while the flat parts stay as they were.
    EXPECT_EQ(units[0].lines[0], "55 55 55 55 51 6A 66 66");
}

TEST(Processing, ZoomScalesTheSampling) {
    // 50 dpi at 200 % samples like 100 dpi at 100 %
    VirtualScanner a = scannerFor("KD-7310"), b = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(a, 2, 8, 100, {16, 40, 64, 2}));
    ASSERT_TRUE(downloadScan(b, 2, 8, 50, {16, 40, 64, 2}));
    // Brings b to 50 * 200 = 100 * 100. The window numbers are the same in both scans, which means
    // that a window is counted in pixels after the zoom.
    ASSERT_EQ(setting(b, 'H', {200, 200}), "06 06");
    std::vector<Unit> expected = receivePage(a, 6), got = receivePage(b, 6);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].lines, expected[0].lines);
}

// Halftoning the flat grey step 136 sets about 136/255 of the pixels; each
// method has its own pattern.
TEST(Processing, HalftonesRenderMidGreyAsHalfTheDots) {
    std::vector<std::string> patterns;
    for (uint8_t code : {0x00, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0}) {
        VirtualScanner s = scannerFor("KD-7310");
        ASSERT_TRUE(downloadScan(s, 0x00, 1, 100, {stepLeft(8, 32), stepRow(), 32, 8}, code));
        const std::vector<Unit> units = receivePage(s, 8);
        ASSERT_EQ(units.size(), 1u);
        std::string all;
        int ones = 0;
        for (const std::string& line : units[0].lines) {
            all += line;
            for (size_t i = 0; i < line.size(); i += 3)
                ones += __builtin_popcount(std::stoi(line.substr(i, 2), nullptr, 16));
        }
        // The window has 32 * 8 = 256 dots, so the expected count is 256 * 136 / 255 = 136 in
        // whole numbers, and 120 to 152 passes, since a method need not hit the share exactly in
        // so small a window.
        EXPECT_NEAR(ones, 256 * 136 / 255, 16) << "halftone " << int(code);
        patterns.push_back(all);
    }
    for (size_t i = 1; i < patterns.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(patterns[i], patterns[j]) << i << " vs " << j;
}

TEST(Sources, TransparencyUnitScansItsOwnDocumentWhenOn) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::TransparencyUnit;
    simulator::RgbImage black;
    black.width = black.height = 10;
    // 10 by 10 pixels of three bytes. At 10 dpi the film is an inch wide, 100 pixels at the scan's
    // 100 dpi, so the window lies inside it.
    black.pixels.assign(300, 0);
    config.transparencyDocument = simulator::Document::fromImage(black, 10);
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    EXPECT_EQ(receivePage(s, 1)[0].lines[0], repeat("FF", 8)) << "table: white margin of the chart";
    // Switches the unit on without sending the scan settings again; the same window now falls on
    // the film.
    ASSERT_EQ(setting(s, 'e', {0x01}), "06 06");
    EXPECT_EQ(receivePage(s, 1)[0].lines[0], repeat("00", 8)) << "transparency: the black film";
}

simulator::RgbImage flatImage(uint8_t level) {
    simulator::RgbImage image;
    image.width = image.height = 10;
    image.pixels.assign(300, level);
    return image;
}

TEST(Sources, FeederSheetsEachShowTheirOwnDocument) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.feederSheets = 3;
    config.feederDocument = simulator::Document::fromImage(flatImage(0x40), 10);
    // The first sheet has its own black document, the second has none and the third is beyond the
    // end of the list; the last two both fall back to feederDocument, level 40.
    config.sheetDocuments = {simulator::Document::fromImage(flatImage(0x00), 10), nullptr};
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    ASSERT_EQ(setting(s, 'e', {0x01}), "06 06");
    std::vector<std::string> seen;
    for (int sheet = 0; sheet < 3; ++sheet) {
        seen.push_back(receivePage(s, 1).at(0).lines[0].substr(0, 2));
        seen.push_back(receivePage(s, 1).at(0).lines[0].substr(0, 2));   // the same sheet again
        // 0C moves on to the next sheet. Scanning alone does not, which is why each sheet is seen
        // twice before it.
        ASSERT_EQ(exchange(s, {0x0C}), "06");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"00", "00", "40", "40", "40", "40"}));
}

}   // namespace
