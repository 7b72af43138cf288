// Command framing, status, option-unit control, eject and the settings
// download, byte for byte.
#include <gtest/gtest.h>

#include "scanner_link.h"

using namespace simtest;
using simulator::OptionUnit;
using simulator::ScannerConfig;
using simulator::VirtualScanner;

namespace {

// Feeds command bytes to a VirtualScanner inside the test process and compares its replies, as hex
// text, and its state with what is expected. Tests build their own scanner, through scannerFor or
// from a ScannerConfig when sheets or faults matter, so no state passes between them. A command
// with parameters is answered twice, after its letter and after its parameters: "06 15" means the
// command was accepted and its value refused, while a lone "15" refuses the command itself.
// Settings, the option unit's switch and a running transfer live in the scanner between calls, so
// the order of calls within a test matters.
VirtualScanner scannerFor(const std::string& model, OptionUnit unit = OptionUnit::None) {
    ScannerConfig config;
    config.model = model;
    config.optionUnit = unit;
    return VirtualScanner(config);
}

// One command and its complete reply. The name becomes part of the test's name, so it must be
// unique within the suite and hold just letters, digits and underscores.
struct FramingCase {
    const char* name;
    const char* model;
    Bytes sent;
    const char* answer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FramingCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, AnswersEachStepWithOneByte) {
    VirtualScanner s = scannerFor(GetParam().model);
    EXPECT_EQ(exchange(s, GetParam().sent), GetParam().answer);
}

// Resolution and area values are 16 bits, low byte first: 20 03 is 800. An area is left, top,
// width and height, so the two area cases send widths of 0 and 9. Brightness and sharpness are
// signed bytes: FD is -3 and FE is -2. Commands the earlier models lack are sent without
// parameters, because the refusal follows the letter at once.
INSTANTIATE_TEST_SUITE_P(
    BothGenerations, Framing,
    ::testing::Values(FramingCase{"ColourModeLineSequential", "KD-7310", {0x1B, 'C', 0x02}, "06 06"},
                      FramingCase{"ColourModeDropoutBlue", "KD-5210", {0x1B, 'C', 0x30}, "06 06"},
                      FramingCase{"ColourModeUnknownValue", "KD-7310", {0x1B, 'C', 0x03}, "06 15"},
                      FramingCase{"ComponentBitsThree", "KD-7310", {0x1B, 'D', 0x03}, "06 15"},
                      FramingCase{"Resolution100", "KD-7310", {0x1B, 'R', 0x64, 0, 0x64, 0}, "06 06"},
                      FramingCase{"Resolution800OnKD7310", "KD-7310", {0x1B, 'R', 0x20, 3, 0x20, 3}, "06 15"},
                      FramingCase{"Resolution800OnKD7320", "KD-7320", {0x1B, 'R', 0x20, 3, 0x20, 3}, "06 06"},
                      FramingCase{"Resolution60OnKD5210", "KD-5210", {0x1B, 'R', 60, 0, 60, 0}, "06 15"},
                      FramingCase{"Zoom200", "KD-7310", {0x1B, 'H', 0xC8, 0xC8}, "06 06"},
                      FramingCase{"Zoom49", "KD-7310", {0x1B, 'H', 49, 100}, "06 15"},
                      FramingCase{"AreaZeroWidth", "KD-7310", {0x1B, 'A', 0, 0, 0, 0, 0, 0, 1, 0}, "06 15"},
                      FramingCase{"AreaWidthNotMultipleOf8", "KD-7310", {0x1B, 'A', 0, 0, 0, 0, 9, 0, 1, 0}, "06 15"},
                      FramingCase{"DitherOnOptionUnit", "KD-7310", {0x1B, 'B', 0x80}, "06 06"},
                      FramingCase{"DitherOnEarlier", "KD-5220", {0x1B, 'B', 0x80}, "06 15"},
                      FramingCase{"BrightnessMinus3", "KD-7310", {0x1B, 'L', 0xFD}, "06 06"},
                      FramingCase{"BrightnessPlus4", "KD-7310", {0x1B, 'L', 0x04}, "06 15"},
                      FramingCase{"GammaPrinterC", "KD-5210", {0x1B, 'Z', 0x20}, "06 06"},
                      FramingCase{"ColourCorrectionUnknown", "KD-7310", {0x1B, 'M', 0x01}, "06 15"},
                      FramingCase{"SharpnessMinus2", "KD-7310", {0x1B, 'Q', 0xFE}, "06 06"},
                      FramingCase{"SharpnessOnEarlier", "KD-5210", {0x1B, 'Q'}, "15"},
                      FramingCase{"ScanModeOnEarlier", "KD-5220", {0x1B, 'g'}, "15"},
                      FramingCase{"StatusOnEarlier", "KD-5210", {0x1B, 'f'}, "15"},
                      FramingCase{"BlockSizeOnEarlier", "KD-5210", {0x1B, 'd'}, "15"},
                      FramingCase{"BlockSizeZero", "KD-7310", {0x1B, 'd', 0x00}, "06 15"},
                      FramingCase{"EjectOnEarlier", "KD-5210", {0x0C}, "15"},
                      FramingCase{"StrayAck", "KD-7310", {0x06}, "15"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Framing, RefusedValueKeepsThePreviousSetting) {
    // A zoom of 250 is refused, so zoomX must still read 150 from the accepted command before it.
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_EQ(setting(s, 'H', {150, 120}), "06 06");
    ASSERT_EQ(setting(s, 'H', {250, 120}), "06 15");
    EXPECT_EQ(s.settings().zoomX, 150);
    EXPECT_EQ(s.settings().zoomY, 120);
}

// The feeder and transparency members are the expected status bytes; the others set up the
// scanner.
struct StatusCase {
    const char* name;
    OptionUnit unit;
    unsigned sheets;
    bool notReady, error;
    uint8_t feeder, transparency;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class Status : public ::testing::TestWithParam<StatusCase> {};

TEST_P(Status, ReportsUnitStates) {
    const StatusCase& c = GetParam();
    ScannerConfig config;
    config.optionUnit = c.unit;
    config.feederSheets = c.sheets;
    config.faults.unitNotReady = c.notReady;
    config.faults.unitError = c.error;
    VirtualScanner s(config);
    // The header ends in the data length, low byte first: 10 00 is 16. With the data the reply is
    // 20 bytes, and data bytes other than 1 and 6 must be zero.
    Bytes expected = {0x02, 0x00, 0x10, 0x00};
    Bytes data(16, 0);
    data[1] = c.feeder;
    data[6] = c.transparency;
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(exchange(s, {0x1B, 'f'}), hex(expected));
}

// The expected bytes add up from bits: 80 for an installed unit, 40 for ready and 20 for an error.
// A feeder with a sheet gives 80 + 40 = C0, and an error makes that E0. A transparency unit that
// is not ready and in error gives 80 + 20 = A0. The sheet count matters for the feeder alone: the
// transparency unit is ready with none.
INSTANTIATE_TEST_SUITE_P(
    Units, Status,
    ::testing::Values(StatusCase{"NoUnit", OptionUnit::None, 1, false, false, 0x00, 0x00},
                      StatusCase{"FeederWithSheet", OptionUnit::Feeder, 1, false, false, 0xC0, 0x00},
                      StatusCase{"FeederEmpty", OptionUnit::Feeder, 0, false, false, 0x80, 0x00},
                      StatusCase{"FeederInError", OptionUnit::Feeder, 1, false, true, 0xE0, 0x00},
                      StatusCase{"Transparency", OptionUnit::TransparencyUnit, 0, false, false, 0x00, 0xC0},
                      StatusCase{"TransparencyNotReady", OptionUnit::TransparencyUnit, 0, true, false, 0x00, 0x80},
                      StatusCase{"TransparencyNotReadyInError", OptionUnit::TransparencyUnit, 0, true, true, 0x00,
                                 0xA0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionUnit, SwitchesTheInstalledUnitOnAndOff) {
    VirtualScanner s = scannerFor("KD-7310", OptionUnit::TransparencyUnit);
    EXPECT_EQ(setting(s, 'e', {0x01}), "06 06");
    EXPECT_TRUE(s.optionUnitOn());
    EXPECT_EQ(setting(s, 'e', {0x00}), "06 06");
    EXPECT_FALSE(s.optionUnitOn());
    EXPECT_EQ(setting(s, 'e', {0x02}), "06 15");
}

// Switching off is accepted even with no unit installed; switching on is not.
TEST(OptionUnit, CannotSwitchOnAUnitThatIsNotThere) {
    VirtualScanner s = scannerFor("KD-7310");
    EXPECT_EQ(setting(s, 'e', {0x01}), "06 15");
    EXPECT_EQ(setting(s, 'e', {0x00}), "06 06");
    EXPECT_FALSE(s.optionUnitOn());
}

// The count goes 2, 2, 1, 0: an eject takes a sheet away only after a page has been scanned from
// the feeder, yet it is acknowledged either way.
TEST(Eject, TakesTheScannedSheetOutOfTheFeeder) {
    ScannerConfig config;
    config.optionUnit = OptionUnit::Feeder;
    config.feederSheets = 2;
    VirtualScanner s(config);
    EXPECT_EQ(exchange(s, {0x0C}), "06");   // nothing loaded yet: nothing leaves
    EXPECT_EQ(s.feederSheetsLeft(), 2u);
    ASSERT_EQ(setting(s, 'e', {0x01}), "06 06");
    // The area is 8 wide and 1 high, which keeps the page small.
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 50, {0, 0, 8, 1}));
    ASSERT_EQ(receivePage(s, 1).size(), 1u);
    EXPECT_EQ(exchange(s, {0x0C}), "06");
    EXPECT_EQ(s.feederSheetsLeft(), 1u);
    // The second page needs no new download, since the settings outlast the eject.
    ASSERT_EQ(receivePage(s, 1).size(), 1u);
    EXPECT_EQ(exchange(s, {0x0C}), "06");
    EXPECT_EQ(s.feederSheetsLeft(), 0u);
    // An empty feeder is not ready, and a scan from it is refused.
    EXPECT_EQ(s.statusData()[1], 0x80);
    EXPECT_EQ(exchange(s, {0x1B, 'G'}), "15");
}

// A unit is installed here, but of the other kind, so the refusal depends on the feeder and not on
// having some unit.
TEST(Eject, IsRefusedWithoutAFeeder) {
    VirtualScanner s = scannerFor("KD-7310", OptionUnit::TransparencyUnit);
    EXPECT_EQ(exchange(s, {0x0C}), "15");
}

// The whole download as each generation's driver sends it.
TEST(SettingsDownload, OptionUnitGenerationAcceptsElevenCommands) {
    // This model is needed because the download asks for 800, which a KD-7310 refuses. Horizontal
    // and vertical values differ, so swapped axes would be caught. The area's 50 03 is 848, a
    // multiple of 8 as widths must be, and 91 04 is 1169.
    VirtualScanner s = scannerFor("KD-7320");
    const std::vector<std::pair<uint8_t, Bytes>> download = {{'C', {0x01}},
                                                             {'D', {0x04}},
                                                             {'R', {0x20, 0x03, 0x90, 0x01}},
                                                             {'H', {0xC8, 0x32}},
                                                             {'A', {0x10, 0x00, 0x20, 0x00, 0x50, 0x03, 0x91, 0x04}},
                                                             {'B', {0xB0}},
                                                             {'L', {0xFF}},
                                                             {'Z', {0x10}},
                                                             {'M', {0x40}},
                                                             {'Q', {0x02}},
                                                             {'g', {0x01}}};
    // EXPECT lets the loop go on after a failure, and the letter in the message tells which
    // command it was.
    for (const auto& [letter, params] : download) EXPECT_EQ(setting(s, letter, params), "06 06") << letter;
    const simulator::ScanSettings& got = s.settings();
    EXPECT_TRUE(got.colour() && got.pageSequential());
    EXPECT_EQ(got.componentBits, 4);
    EXPECT_EQ(got.resolutionX, 800);
    EXPECT_EQ(got.resolutionY, 400);
    EXPECT_EQ(got.zoomX, 200);
    EXPECT_EQ(got.zoomY, 50);
    EXPECT_EQ(got.areaLeft, 16);
    EXPECT_EQ(got.areaTop, 32);
    EXPECT_EQ(got.areaWidth, 848);
    EXPECT_EQ(got.areaHeight, 1169);
    EXPECT_EQ(got.halftone, 0xB0);
    // The byte FF was sent, which is -1 as a signed value.
    EXPECT_EQ(got.brightness, -1);
    EXPECT_EQ(got.gamma, 0x10);
    EXPECT_EQ(got.colourCorrection, 0x40);
    EXPECT_EQ(got.sharpness, 2);
    EXPECT_EQ(got.scanMode, 1);
}

TEST(SettingsDownload, EarlierGenerationAcceptsNineCommands) {
    // The list leaves out 'Q' and 'g', which the earlier models refuse. The width 58 03 is 856, or
    // 107 times 8, and the height 88 04 is 1160.
    VirtualScanner s = scannerFor("KD-5220");
    const std::vector<std::pair<uint8_t, Bytes>> download = {{'C', {0x10}},
                                                             {'D', {0x01}},
                                                             {'R', {0x90, 0x01, 0x32, 0x00}},
                                                             {'H', {0x64, 0x64}},
                                                             {'A', {0, 0, 0, 0, 0x58, 0x03, 0x88, 0x04}},
                                                             {'B', {0x20}},
                                                             {'L', {0x03}},
                                                             {'Z', {0x01}},
                                                             {'M', {0x10}}};
    for (const auto& [letter, params] : download) EXPECT_EQ(setting(s, letter, params), "06 06") << letter;
    // Mode 0x10 is not zero and still not colour, so colour() cannot be a plain test for a nonzero
    // mode.
    EXPECT_FALSE(s.settings().colour());
    EXPECT_EQ(s.settings().colourMode, 0x10);
    EXPECT_EQ(s.settings().resolutionX, 400);
    EXPECT_EQ(s.settings().areaWidth, 856);
    EXPECT_EQ(s.settings().areaHeight, 1160);
}

TEST(Reset, RestoresPowerOnSettings) {
    VirtualScanner s = scannerFor("KD-7310", OptionUnit::Feeder);
    ASSERT_EQ(setting(s, 'e', {0x01}), "06 06");
    ASSERT_EQ(setting(s, 'L', {0x02}), "06 06");
    // The temporary ends with this statement, so the pointer is valid just for the call.
    s.receive(Bytes{0x1B}.data(), 1);   // half a command
    s.reset();
    EXPECT_FALSE(s.optionUnitOn());
    EXPECT_EQ(s.settings().brightness, 0);
    // Had the lone 1B survived the reset, the 1B sent here would be taken as its command letter
    // and the answer would differ.
    EXPECT_EQ(exchange(s, {0x1B, 'L', 0x01}), "06 06");
}

TEST(Link, ClosingDropsQueuedBytesAndAbandonsTheTransfer) {
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 50, {0, 0, 8, 4}));
    ASSERT_EQ(setting(s, 'd', {1}), "06 06");
    // Passed to receive directly, so the reply stays queued for linkClosed to drop.
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    ASSERT_GT(s.pending(), 0u);
    // Unlike reset, which puts brightness back to 0 in the test above, closing the link leaves the
    // downloaded settings alone.
    s.linkClosed();
    EXPECT_EQ(s.pending(), 0u);
    EXPECT_FALSE(s.transferring());
    EXPECT_EQ(s.settings().areaHeight, 4);   // settings survive
    EXPECT_EQ(exchange(s, {0x06}), "15");    // no transfer waits for an answer
}

}   // namespace
