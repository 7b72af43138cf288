// Image transfer: block and line headers, colour sequences, sampled pixel
// values of the test chart, processing settings and cancel.  At 100 dpi and
// 100 % the chart's colour patches start at column 25 + 100k (rows 50..149:
// red, green, blue, cyan, magenta, yellow, black, grey 128) and its grey
// steps at column 25 + 50j (rows 200..299, level 17j).
#include <gtest/gtest.h>

#include "scanner_link.h"

using namespace simtest;
using simulator::ScannerConfig;
using simulator::VirtualScanner;

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Chart, EveryImageType,
    ::testing::Values(
        TypeCase{"FullColourLineSequentialRed", 2, 8, 40, 100, "02 20 10 00 06 00",
                 {repeat("00", 16), repeat("FF", 16), repeat("00", 16)}},
        TypeCase{"FullColourPageSequentialRed", 1, 8, 40, 100, "02 20 10 00 02 00",
                 {repeat("00", 16), repeat("FF", 16), repeat("00", 16)}},
        TypeCase{"MonochromeBlackToGrey128", 0x00, 1, 720, 100, "02 20 02 00 02 00", {"07 FF"}},
        TypeCase{"FourLevelGreyStep85", 0x00, 2, 275, 250, "02 20 04 00 02 00", {repeat("55", 4)}},
        TypeCase{"SixteenLevelGreyStep51", 0x00, 4, 175, 250, "02 20 08 00 02 00", {repeat("33", 8)}},
        TypeCase{"GreyStep85", 0x00, 8, 275, 250, "02 20 10 00 02 00", {repeat("55", 16)}},
        TypeCase{"GreyOfRedPatch", 0x00, 8, 40, 100, "02 20 10 00 02 00", {repeat("4C", 16)}},
        TypeCase{"GreyOfRedPatchRedDropout", 0x10, 8, 40, 100, "02 20 10 00 02 00", {repeat("FF", 16)}},
        TypeCase{"GreyOfRedPatchGreenDropout", 0x20, 8, 40, 100, "02 20 10 00 02 00", {repeat("00", 16)}},
        TypeCase{"EightColoursYellow", 2, 1, 540, 100, "02 20 02 00 06 00", {"FF FF", "FF FF", "00 00"}},
        TypeCase{"SixtyFourColoursCyan", 2, 2, 340, 100, "02 20 04 00 06 00",
                 {repeat("FF", 4), repeat("00", 4), repeat("FF", 4)}},
        TypeCase{"TwoHundredFiftySixColoursGrey128PageSequential", 1, 4, 740, 100,
                 "02 20 08 00 02 00", {repeat("88", 8), repeat("88", 8), repeat("88", 8)}}),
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
    EXPECT_FALSE(s.transferring());
}

TEST(BlockTransfer, PageSequentialSendsThreePlanesWithoutWaiting) {
    VirtualScanner s = scannerFor("KD-7320");
    ASSERT_TRUE(downloadScan(s, 1, 8, 100, {40, 100, 8, 3}));
    ASSERT_EQ(setting(s, 'd', {2}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    std::vector<std::string> headers;
    for (int plane = 0; plane < 3; ++plane) {
        headers.push_back(hex(takeExactly(s, 6)));
        takeExactly(s, 16);
        s.receive(Bytes{0x06}.data(), 1);
        headers.push_back(hex(takeExactly(s, 6)));
        takeExactly(s, 8);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"02 00 08 00 02 00", "02 20 08 00 01 00",
                                                  "02 00 08 00 02 00", "02 20 08 00 01 00",
                                                  "02 00 08 00 02 00", "02 20 08 00 01 00"}));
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
        EXPECT_EQ(u.header.substr(6), "08 00");  // bytes of the line
    }
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_FALSE(s.transferring());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, EarlierGenerationLines,
    ::testing::Values(LineStatusCase{"LineSequential", 2, 8, {0x04, 0x08, 0x0C, 0x04, 0x08, 0x2C}},
                      LineStatusCase{"PageSequential", 1, 8, {0x04, 0x24, 0x08, 0x28, 0x0C, 0x2C}},
                      LineStatusCase{"Grey", 0x00, 8, {0x00, 0x20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarlierGeneration, WaitsForAnAnswerAfterEveryLine) {
    VirtualScanner s = scannerFor("KD-5220");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {40, 100, 8, 3}));
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    EXPECT_EQ(hex(takeAll(s)), "02 00 08 00 " + repeat("4C", 8));
    s.receive(Bytes{0x06}.data(), 1);
    EXPECT_EQ(hex(takeExactly(s, 4)), "02 00 08 00");
}

TEST(Cancel, StopsTheTransferAndIsAcknowledged) {
    for (const char* model : {"KD-7310", "KD-5210"}) {
        VirtualScanner s = scannerFor(model);
        ASSERT_TRUE(downloadScan(s, 0x00, 1, 100, {0, 0, 8, 4}));
        if (s.generation() == simulator::Generation::OptionUnit) {
            ASSERT_EQ(setting(s, 'd', {1}), "06 06");
        }
        s.receive(Bytes{0x1B, 'G'}.data(), 2);
        ASSERT_GT(takeAll(s).size(), 0u);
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
    for (const Case& c : {Case{'L', 0x01, "6D"}, Case{'L', 0xFF, "3D"}, Case{'Z', 0x01, "2A"}}) {
        VirtualScanner s = scannerFor("KD-7310");
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {275, 250, 8, 1}));
        ASSERT_EQ(setting(s, c.letter, {c.value}), "06 06");
        const std::vector<Unit> units = receivePage(s, 1);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].lines[0], repeat(c.expected, 8)) << char(c.letter);
    }
}

// Edge enhancement at the border of grey steps 85 and 102 (columns 324 | 325).
TEST(Processing, SharpnessSteepensEdges) {
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {320, 250, 8, 1}));
    ASSERT_EQ(setting(s, 'Q', {0x02}), "06 06");
    const std::vector<Unit> units = receivePage(s, 1);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].lines[0], "55 55 55 55 51 6A 66 66");
}

TEST(Processing, ZoomScalesTheSampling) {
    // 50 dpi at 200 % samples like 100 dpi at 100 %
    VirtualScanner a = scannerFor("KD-7310"), b = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(a, 2, 8, 100, {16, 40, 64, 2}));
    ASSERT_TRUE(downloadScan(b, 2, 8, 50, {16, 40, 64, 2}));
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
        ASSERT_TRUE(downloadScan(s, 0x00, 1, 100, {426, 210, 48, 8}, code));
        const std::vector<Unit> units = receivePage(s, 8);
        ASSERT_EQ(units.size(), 1u);
        std::string all;
        int ones = 0;
        for (const std::string& line : units[0].lines) {
            all += line;
            for (size_t i = 0; i < line.size(); i += 3) ones += __builtin_popcount(std::stoi(line.substr(i, 2), nullptr, 16));
        }
        EXPECT_NEAR(ones, 384 * 136 / 255, 20) << "halftone " << int(code);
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
    black.pixels.assign(300, 0);
    config.transparencyDocument = simulator::Document::fromImage(black, 10);
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    EXPECT_EQ(receivePage(s, 1)[0].lines[0], repeat("FF", 8)) << "table: white margin of the chart";
    ASSERT_EQ(setting(s, 'e', {0x01}), "06 06");
    EXPECT_EQ(receivePage(s, 1)[0].lines[0], repeat("00", 8)) << "transparency: the black film";
}

}  // namespace
