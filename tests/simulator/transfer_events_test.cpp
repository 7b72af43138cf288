// What the scanner tells a test about a transfer as it runs: the unit
// events a test uses to act at a chosen point, and the record of the exact
// component data that went out.
#include <gtest/gtest.h>

#include "scanner_link.h"
#include "simulator/test_chart.h"

using namespace simtest;
using simulator::ScannerConfig;
using simulator::VirtualScanner;

namespace {

// Runs scans on a VirtualScanner through its byte protocol and checks what it reports to a test: a
// callback with the number of each unit, and a record of the lines sent. Each test builds a
// scanner, downloads settings, starts the scan with ESC G, and then plays the driver through
// receivePage or receiveUntilCancelled. The settings are asserted because the expected unit and
// line counts depend on them. Callbacks capture locals by reference, so those locals must still
// exist while the scan runs.
VirtualScanner scannerFor(const std::string& model) {
    ScannerConfig config;
    config.model = model;
    return VirtualScanner(config);
}

// Plays the driver: reads each unit, and at a unit without the end flag
// sends CAN once *cancel is set (as the driver does at a block's end),
// else ACK.  Returns the number of units read.
size_t receiveUntilCancelled(VirtualScanner& s, const bool& cancel) {
    const bool blocks = s.generation() == simulator::Generation::OptionUnit;
    size_t units = 0;
    for (;;) {
        Bytes header = takeExactly(s, blocks ? 6 : 4);
        // A short header means that nothing more is queued, so this also ends the loop when the
        // scanner stops without an end flag.
        if (header.size() < 4) return units;
        const size_t lineBytes = header[2] | (header[3] << 8);
        const size_t count = blocks ? (header[4] | (header[5] << 8)) : 1;
        takeExactly(s, lineBytes * count);
        ++units;
        // A unit with the end flag gets no answer. It ends a plane but perhaps not the scan, so
        // the loop goes on while the scanner is still transferring.
        if (header[1] & 0x20) {
            if (!s.transferring()) return units;
            continue;
        }
        // The flag is copied before answering because s.receive may run the action that sets it.
        // Testing cancel itself afterwards could end the loop after an ACK, one unit early and
        // with no CAN sent.
        const bool cancelling = cancel;
        s.receive(Bytes{uint8_t(cancelling ? 0x18 : 0x06)}.data(), 1);
        if (cancelling) return units;
    }
}

TEST(TransferEvents, ObserverCountsUnitsFromOneAtEachScanAfterTheyAreQueued) {
    for (const char* model : {"KD-7310", "KD-5210"}) {
        VirtualScanner s = scannerFor(model);
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 3}));
        std::vector<size_t> seen;
        s.setTransferObserver([&](size_t n) {
            EXPECT_GT(s.pending(), 0u) << "unit " << n << " is already waiting for the driver";
            seen.push_back(n);
        });
        // A block length of 1 gives one line per unit on the block generation too, so both models
        // send three units for three lines.
        receivePage(s, 3, 1);
        receivePage(s, 3, 1);
        EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3, 1, 2, 3})) << model;
    }
}

TEST(TransferEvents, PageSequentialPlanesEachCountAsAUnit) {
    VirtualScanner s = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(s, 1, 8, 100, {0, 0, 8, 2}));
    std::vector<size_t> seen;
    s.setTransferObserver([&](size_t n) { seen.push_back(n); });
    // Three planes of two lines make six lines, and blocks of two lines let each plane fill
    // exactly one unit.
    receivePage(s, 6, 2);
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3})) << "one end-flag block per plane";
}

TEST(TransferEvents, ActionAtUnitNLetsTheDriverCancelAfterThatUnit) {
    for (const char* model : {"KD-7310", "KD-5220"}) {
        VirtualScanner s = scannerFor(model);
        ASSERT_TRUE(downloadScan(s, 0x00, 1, 100, {0, 0, 8, 6}));
        if (s.generation() == simulator::Generation::OptionUnit) {
            ASSERT_EQ(setting(s, 'd', {1}), "06 06");
        }
        bool cancel = false;
        int runs = 0;
        s.onUnitSent(3, [&] {
            ++runs;
            cancel = true;
        });
        s.receive(Bytes{0x1B, 'G'}.data(), 2);
        EXPECT_EQ(receiveUntilCancelled(s, cancel), 3u) << model;
        EXPECT_EQ(hex(takeAll(s)), "06") << "the cancel is acknowledged";
        EXPECT_FALSE(s.transferring());

        cancel = false;
        s.receive(Bytes{0x1B, 'G'}.data(), 2);
        // The settings persist from the first scan, so six lines in one-line units give six units
        // when nothing cancels.
        EXPECT_EQ(receiveUntilCancelled(s, cancel), 6u) << "the action ran once only";
        EXPECT_EQ(runs, 1);
    }
}

TEST(SentLines, RecordTheExactComponentDataOfTheScan) {
    ScannerConfig config;
    config.recordSentLines = true;
    VirtualScanner s(config);
    // across the red and green patches, so that the planes differ
    const uint16_t left = uint16_t(
        simulator::chart::firstPixelFrom(simulator::chart::PatchesLeftMm + simulator::chart::PatchWidthMm, 100 * 100) -
        8);
    const uint16_t top = uint16_t(simulator::chart::pixelHolding(simulator::chart::PatchesTopMm + 5, 100 * 100));
    // Sixteen pixels at 2 bits make 4 bytes a line, and three rows in three components make the
    // nine lines read below.
    ASSERT_TRUE(downloadScan(s, 2, 2, 100, {left, top, 16, 3}));
    const std::vector<Unit> units = receivePage(s, 9, 6);
    std::vector<std::string> wire;
    for (const Unit& u : units) wire.insert(wire.end(), u.lines.begin(), u.lines.end());
    std::vector<std::string> recorded;
    for (const Bytes& line : s.sentLines()) recorded.push_back(hex(line));
    EXPECT_EQ(recorded, wire);
    EXPECT_EQ(recorded.size(), 9u);

    ASSERT_EQ(setting(s, 'A', areaBytes({0, 0, 8, 1})), "06 06");
    receivePage(s, 3, 3);
    EXPECT_EQ(s.sentLines().size(), 3u) << "each ESC G starts a new record";
}

TEST(SentLines, AreOffByDefaultAndShowACutUnitAsSent) {
    VirtualScanner plain = scannerFor("KD-7310");
    ASSERT_TRUE(downloadScan(plain, 0x00, 8, 100, {0, 0, 8, 2}));
    receivePage(plain, 2);
    EXPECT_TRUE(plain.sentLines().empty());

    ScannerConfig config;
    config.faults.shortUnit = 2;
    VirtualScanner s(config);
    s.recordSentLines(true);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 8, 6}));
    ASSERT_EQ(setting(s, 'd', {2}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // The first unit is discarded unread, and the ACK then brings the second, which is the one
    // configured to be cut short.
    takeAll(s);
    s.receive(Bytes{0x06}.data(), 1);
    EXPECT_EQ(hex(takeExactly(s, 6)), "02 00 08 00 02 00") << "announces two lines";
    EXPECT_EQ(s.pending(), 8u) << "sends one";
    EXPECT_FALSE(s.transferring());
    // Two lines from the full first unit plus one from the cut second, although the headers
    // announced four.
    ASSERT_EQ(s.sentLines().size(), 3u);
    EXPECT_EQ(s.sentLines()[2].size(), 8u);
}

}   // namespace
