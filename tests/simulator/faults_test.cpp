// Injected faults, their text forms, and the transcript.
#include <gtest/gtest.h>

#include "scanner_link.h"

using namespace simtest;
using simulator::Faults;
using simulator::ScannerConfig;
using simulator::VirtualScanner;

namespace {

// Checks how injected faults change the bytes a VirtualScanner sends, the state of its link and
// feeder, and what its transcript records. Faults are given as text through parseFault() or set
// directly in the configuration. The scan tests prepare the scanner with downloadScan() and
// setting(), start it with ESC G, and acknowledge a unit with 06 when they want the next one.
// Replies are compared as hex text, where 06 is an ACK and 15 a NAK.
std::string statusReply(size_t announced, size_t sent, uint8_t lead = 0x02) {
    // The length goes low byte first, so 40 becomes 28 00. It is given apart from the bytes sent
    // because a short reply still announces its full length: 16 announced, 8 sent.
    Bytes b = {lead, 0x00, uint8_t(announced), uint8_t(announced >> 8)};
    // The data is expected to be all zeros, which holds for the default scanner with no option
    // unit configured.
    b.resize(4 + sent, 0);
    return hex(b);
}

// One row of the table: `text` goes to parseFault(), `sent` is passed to the scanner in one piece,
// and `answer` is the whole reply in hex, empty when the scanner must stay silent.
struct FaultCase {
    const char* name;
    const char* text;
    Bytes sent;
    std::string answer;
};

// GoogleTest finds this by its name and uses it to print a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CommandFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CommandFaults, ChangeTheAnswer) {
    ScannerConfig config;
    std::string error;
    ASSERT_TRUE(simulator::parseFault(GetParam().text, config.faults, &error)) << error;
    VirtualScanner s(config);
    EXPECT_EQ(exchange(s, GetParam().sent), GetParam().answer);
}

// A command and its value are acknowledged separately, hence the two 06 for ESC D 08. In the
// silent case the value 02 gets no answer either. FF names the eject byte 0C, which has no ESC
// before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandFaults,
    ::testing::Values(FaultCase{"RefuseCommand", "refuse:C", {0x1B, 'C'}, "15"},
                      FaultCase{"RefuseLeavesOthersAlone", "refuse:C", {0x1B, 'D', 0x08}, "06 06"},
                      FaultCase{"RefuseEject", "refuse:FF", {0x0C}, "15"},
                      FaultCase{"SilentCommand", "silent:C", {0x1B, 'C', 0x02}, ""},
                      FaultCase{"SilentStatus", "silent:f", {0x1B, 'f'}, ""},
                      FaultCase{"ShortAck", "short:R", {0x1B, 'R'}, ""},
                      FaultCase{"ShortStatus", "short:f", {0x1B, 'f'}, statusReply(16, 8)},
                      FaultCase{"BadStatusLead", "bad-lead:status", {0x1B, 'f'}, statusReply(16, 16, 0x03)},
                      FaultCase{"LongStatus", "long-status:40", {0x1B, 'f'}, statusReply(40, 40)},
                      FaultCase{"EmptyStatus", "status-length:0", {0x1B, 'f'}, statusReply(0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultTexts, RejectUnknownOrIncompleteTexts) {
    // Here the number can be wrong too: 20 is refused as a status length while 40 is accepted in
    // the table above.
    for (const char* text : {"refuse", "refuse:CC", "bad-lead:x", "long-status:20", "drop-after:-1",
                             "delay:", "unit:sleepy", "meltdown"}) {
        Faults f;
        std::string error;
        EXPECT_FALSE(simulator::parseFault(text, f, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // The error pointer may be null. Sheets and units count from 1, so 0 is refused; 1FF does not
    // fit the single reply byte; zero-length takes no value at all.
    for (const char* text : {"jam:0", "jam:x", "cancel-reply:", "cancel-reply:1FF", "cancel-reply:zz", "zero-length:1",
                             "short-unit:0", "drop-in-unit:"}) {
        Faults f;
        EXPECT_FALSE(simulator::parseFault(text, f, nullptr)) << text;
    }
    // One Faults takes all the texts in turn: each sets its own field and leaves the earlier ones
    // standing.
    Faults f;
    for (const char* text : {"jam:2", "cancel-reply:15", "zero-length", "short-unit:3", "drop-in-unit:4"})
        ASSERT_TRUE(simulator::parseFault(text, f, nullptr)) << text;
    EXPECT_EQ(f.feederJamsAtSheet, 2u);
    EXPECT_EQ(f.cancelReply, 0x15);
    EXPECT_TRUE(f.zeroLineLength);
    EXPECT_EQ(f.shortUnit, 3u);
    EXPECT_EQ(f.dropInUnit, 4u);
    // Without a number the jam is at the first sheet, and it replaces the 2 set before.
    ASSERT_TRUE(simulator::parseFault("jam", f, nullptr));
    EXPECT_EQ(f.feederJamsAtSheet, 1u);
    ASSERT_TRUE(simulator::parseFault("delay:250", f, nullptr));
    ASSERT_TRUE(simulator::parseFault("drop-after:7", f, nullptr));
    ASSERT_TRUE(simulator::parseFault("refuse-raw", f, nullptr));
    EXPECT_EQ(f.delayMs, 250u);
    EXPECT_EQ(f.dropAfterBytes, 7);
    EXPECT_TRUE(f.refuseRawMode);
}

// `text` has to be one that parseFault() accepts, since its result is not looked at here.
VirtualScanner scannerWith(const char* text) {
    ScannerConfig config;
    simulator::parseFault(text, config.faults, nullptr);
    return VirtualScanner(config);
}

TEST(DataFaults, BadLeadOnBlockHeaders) {
    VirtualScanner s = scannerWith("bad-lead:data");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    ASSERT_EQ(setting(s, 'd', {4}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // Only the lead differs, 03 for 02. The rest is a normal header: 20 as on a block that ends
    // the page, 8 bytes a line, 1 line. Four lines a block were allowed, but the area has just
    // one.
    EXPECT_EQ(hex(takeExactly(s, 6)), "03 20 08 00 01 00");
}

TEST(DataFaults, OversizedBlockCarriesOneLineMoreThanAsked) {
    VirtualScanner s = scannerWith("oversized-block");
    // The area needs more lines than the 2 asked for, so that there is a third to send.
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 4}));
    ASSERT_EQ(setting(s, 'd', {2}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    EXPECT_EQ(hex(takeExactly(s, 6)), "02 00 08 00 03 00");
    // Three lines of 8 bytes; the 6 header bytes are already taken.
    EXPECT_EQ(s.pending(), 24u);
}

TEST(DataFaults, OversizedLineOnTheEarlierGeneration) {
    ScannerConfig config;
    config.model = "KD-5210";
    config.faults.oversizedBlock = true;
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // This generation sends single lines under a 4-byte header with no line count, so the excess
    // shows in the length instead: 16 bytes for a line of 8.
    EXPECT_EQ(hex(takeExactly(s, 4)), "02 20 10 00");
    EXPECT_EQ(s.pending(), 16u);
}

TEST(DataFaults, ShortFirstBlockStopsTheScan) {
    VirtualScanner s = scannerWith("short:G");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 16, 1}));
    ASSERT_EQ(setting(s, 'd', {1}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // The header still promises 16 bytes, but only 8 follow, and the transfer is over without
    // waiting for an ACK.
    EXPECT_EQ(hex(takeExactly(s, 6)), "02 20 10 00 01 00");
    EXPECT_EQ(s.pending(), 8u);
    EXPECT_FALSE(s.transferring());
}

TEST(LinkFaults, LinkDropsAfterTheGivenBytes) {
    VirtualScanner s = scannerWith("drop-after:3");
    s.receive(Bytes{0x1B, 'f'}.data(), 2);
    uint8_t buffer[32];
    EXPECT_EQ(s.take(buffer, sizeof buffer), 3u);
    EXPECT_TRUE(s.linkDown());
    // The other 17 bytes of the 20-byte status reply are discarded, not kept for when the link
    // returns.
    EXPECT_EQ(s.pending(), 0u);
    EXPECT_EQ(exchange(s, {0x1B, 'f'}), "") << "nothing passes a dropped link";
    s.reset();
    EXPECT_FALSE(s.linkDown());
}

TEST(DataFaults, ZeroLineLengthInBothGenerations) {
    for (const char* model : {"KD-7310", "KD-5210"}) {
        ScannerConfig config;
        config.model = model;
        config.faults.zeroLineLength = true;
        VirtualScanner s(config);
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 2}));
        // Only this generation sends blocks: it takes ESC d for the lines in a block, and its
        // header has two more bytes for the line count.
        const bool blocks = s.generation() == simulator::Generation::OptionUnit;
        if (blocks) {
            ASSERT_EQ(setting(s, 'd', {1}), "06 06");
        }
        // The header is the whole reply: with a length of 0 no data follows, though the block
        // still counts 1 line.
        EXPECT_EQ(exchange(s, {0x1B, 'G'}), blocks ? "02 00 00 00 01 00" : "02 00 00 00") << model;
    }
}

TEST(DataFaults, CancelAnsweredWithSomethingElse) {
    VirtualScanner s = scannerWith("cancel-reply:15");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 2}));
    // One line a block out of two leaves the scan unfinished, so there is something to cancel.
    ASSERT_EQ(setting(s, 'd', {1}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // Empties the queue, so that the next exchange returns the answer to the cancel alone.
    takeAll(s);
    EXPECT_EQ(exchange(s, {0x18}), "15");
    // The scan ends even though the answer was not an ACK.
    EXPECT_FALSE(s.transferring());
}

TEST(DataFaults, ShortUnitLaterInThePage) {
    for (const char* model : {"KD-7310", "KD-5210"}) {
        ScannerConfig config;
        config.model = model;
        config.faults.shortUnit = 2;
        VirtualScanner s(config);
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 16, 3}));
        const bool blocks = s.generation() == simulator::Generation::OptionUnit;
        if (blocks) {
            ASSERT_EQ(setting(s, 'd', {1}), "06 06");
        }
        s.receive(Bytes{0x1B, 'G'}.data(), 2);
        EXPECT_EQ(takeAll(s).size(), (blocks ? 6u : 4u) + 16u) << "the first unit is whole";
        // The ACK asks for the second unit, the one the fault is set for. Half of its 16 bytes
        // come, 14 in all with a block header or 12 with a line header, and the third line is
        // never sent.
        s.receive(Bytes{0x06}.data(), 1);
        EXPECT_EQ(takeAll(s).size(), (blocks ? 6u : 4u) + 8u) << model;
        EXPECT_FALSE(s.transferring());
    }
}

TEST(LinkFaults, LinkDropsHalfwayThroughAChosenUnit) {
    VirtualScanner s = scannerWith("drop-in-unit:2");
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 16, 3}));
    ASSERT_EQ(setting(s, 'd', {1}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // The first block passes whole: 6 header bytes and 16 of data.
    EXPECT_EQ(takeAll(s).size(), 22u);
    EXPECT_FALSE(s.linkDown());
    s.receive(Bytes{0x06}.data(), 1);
    uint8_t buffer[64];
    // The link goes down as the bytes are taken, so this read still gets its 14.
    EXPECT_EQ(s.take(buffer, sizeof buffer), 6u + 8u) << "the header and half the data";
    EXPECT_TRUE(s.linkDown());
    s.reset();
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 16, 1})) << "a reset brings the link back";
}

TEST(LinkFaults, DropAfterZeroCutsTheLinkBeforeAnyByte) {
    // Zero is a real limit here and not the absence of the fault.
    VirtualScanner s = scannerWith("drop-after:0");
    EXPECT_EQ(exchange(s, {0x1B, 'f'}), "");
    EXPECT_TRUE(s.linkDown());
}

TEST(UnitFaults, AUnitNotReadyRefusesToScan) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::TransparencyUnit;
    config.faults.unitError = true;
    VirtualScanner s(config);
    // The unit has to be switched on with ESC e before its error can stop a scan.
    ASSERT_EQ(setting(s, 'e', {1}), "06 06");
    EXPECT_EQ(exchange(s, {0x1B, 'G'}), "15");
    // faults() reaches the scanner in use: the change counts from the next command, with no reset.
    s.faults().unitError = false;
    EXPECT_NE(exchange(s, {0x1B, 'G'}), "15");
}

TEST(UnitFaults, FeederJamsDrawingTheChosenSheet) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.feederSheets = 3;
    config.faults.feederJamsAtSheet = 2;
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    ASSERT_EQ(setting(s, 'e', {1}), "06 06");
    // In this byte 80 stands for installed, 40 for ready and 20 for in error, so C0 is a feeder
    // ready to scan and A0 a jammed one.
    EXPECT_EQ(s.statusData()[simulator::FeederStateOffset], 0xC0);
    EXPECT_EQ(receivePage(s, 1).size(), 1u) << "the first sheet feeds";
    // Ejecting the first sheet brings the second one up, which is where the jam happens.
    EXPECT_EQ(exchange(s, {0x0C}), "06");
    // the driver's check before the next page sees the jam
    EXPECT_EQ(exchange(s, {0x1B, 'f'}).substr(0, 17), "02 00 10 00 00 A0") << "installed, in error, not ready";
    EXPECT_EQ(exchange(s, {0x1B, 'G'}), "15") << "the second does not scan";
    EXPECT_EQ(s.statusData()[simulator::FeederStateOffset], 0xA0);
    EXPECT_EQ(exchange(s, {0x1B, 'G'}), "15") << "and stays jammed";
    s.reset();
    EXPECT_EQ(s.statusData()[simulator::FeederStateOffset], 0xC0);
}

TEST(UnitFaults, AJamAtTheFirstSheetShowsInTheFirstStatus) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.faults.feederJamsAtSheet = 1;
    VirtualScanner s(config);
    // The 17 characters are six bytes: the 4-byte header and the first two of the data, the last
    // being the feeder's state.
    EXPECT_EQ(exchange(s, {0x1B, 'f'}).substr(0, 17), "02 00 10 00 00 C0") << "switched off: nothing drawn";
    ASSERT_EQ(setting(s, 'e', {1}), "06 06");
    // Switching the feeder on is enough to bring up the jam; no scan or eject comes before it.
    EXPECT_EQ(exchange(s, {0x1B, 'f'}).substr(0, 17), "02 00 10 00 00 A0");
}

TEST(UnitFaults, AnEmptyFeederRefusesToScan) {
    ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.feederSheets = 1;
    VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 1}));
    ASSERT_EQ(setting(s, 'e', {1}), "06 06");
    EXPECT_EQ(receivePage(s, 1).size(), 1u);
    EXPECT_EQ(exchange(s, {0x0C}), "06");
    // An empty feeder is installed but not ready, and unlike a jam it is not in error: 80, not A0.
    EXPECT_EQ(s.statusData()[simulator::FeederStateOffset], 0x80);
    EXPECT_EQ(exchange(s, {0x1B, 'G'}), "15");
}

TEST(Transcript, ShowsCommandsAndHeadersInFullAndSummarisesData) {
    VirtualScanner s;
    setting(s, 'C', {0x00});
    setting(s, 'A', areaBytes({0, 0, 16, 2}));
    setting(s, 'd', {1});
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // Takes the first block without acknowledging it, so the second line is never sent and the
    // transcript shows one block for a scan of two lines.
    takeAll(s);
    exchange(s, {0x18});
    exchange(s, {0x1B, 'Z'});
    // After ESC Z the scanner is waiting for a value, so 07 is read as one and refused.
    exchange(s, {0x07});
    // Lines with > went to the scanner, those with < came from it, and # marks a note. Of a block
    // only the header is spelled out; its 16 data bytes are just counted.
    EXPECT_EQ(s.transcript().lines(), (std::vector<std::string>{"> 1B 43  ESC C",
                                                                "< 06  ACK",
                                                                "> 00",
                                                                "< 06  ACK",
                                                                "> 1B 41  ESC A",
                                                                "< 06  ACK",
                                                                "> 00 00 00 00 10 00 02 00",
                                                                "< 06  ACK",
                                                                "> 1B 64  ESC d",
                                                                "< 06  ACK",
                                                                "> 01",
                                                                "< 06  ACK",
                                                                "> 1B 47  ESC G",
                                                                "# scan 16x2, 2 lines",
                                                                "< 02 00 10 00 01 00 +16 data  block",
                                                                "> 18  CAN",
                                                                "< 06  ACK scan cancelled",
                                                                "> 1B 5A  ESC Z",
                                                                "< 06  ACK",
                                                                "> 07",
                                                                "< 15  NAK value refused"}));
}

TEST(Transcript, IsBoundedAndFeedsItsSink) {
    ScannerConfig config;
    config.transcriptLimit = 3;
    VirtualScanner s(config);
    std::vector<std::string> sunk;
    s.transcript().setSink([&](const std::string& line) { sunk.push_back(line); });
    // Makes four entries: the command, its ACK, the value and its ACK. The sink gets all four,
    // while the limit of 3 pushes the oldest out of the stored lines.
    exchange(s, {0x1B, 'L', 0x01});
    EXPECT_EQ(sunk.size(), 4u);
    EXPECT_EQ(s.transcript().lines().size(), 3u);
    EXPECT_EQ(s.transcript().dropped(), 1u);
    // The notice of dropped lines appears in text() only; it is not among the 3 that lines()
    // returns.
    EXPECT_EQ(s.transcript().text().substr(0, 26), "# 1 earlier lines dropped\n");
}

}   // namespace
