// The virtual scanner as the installed DOS device, driven through the
// platform's DOS services exactly as the driver's channel does.
#include <gtest/gtest.h>

#include "platform_testing.h"
#include "simulator/virtual_scanner.h"

namespace {

using simulator::ScannerConfig;
using simulator::VirtualScanner;

// Puts a VirtualScanner behind the DOS device name KDSCAN$$ and checks what opening, reading,
// writing and closing that device report. A test calls install() first, then opens a handle,
// usually with openRaw(), and sends command bytes and takes replies through it. Time is simulated:
// the device reads nowMs_ and sleeps by advancing it, so waits_ holds the exact waits asked for.
// The scanner belongs to the fixture, and TearDown() removes the device while the scanner still
// exists.
class DeviceFixture : public ::testing::Test {
protected:
    // A readTimeoutMs of 0 sets no time-out of the device's own; the one given to
    // DosSetDeviceTimeout then applies.
    void install(const ScannerConfig& config = ScannerConfig(), unsigned readTimeoutMs = 5000) {
        scanner_ = std::make_unique<VirtualScanner>(config);
        // a clock of our own: waits are counted, not spent
        simulator::DeviceTiming timing;
        timing.readTimeoutMs = readTimeoutMs;
        timing.nowMs = [this] { return nowMs_; };
        // The clock has to move with each sleep: a delayed reply comes due by this clock, so a
        // second read waits only for what is left of the delay.
        timing.sleepMs = [this](unsigned ms) { nowMs_ += ms, waits_.push_back(ms); };
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner_, timing));
    }
    // Writes the bytes and reads up to `count` bytes once; what came.
    size_t ask(WORD handle, const char* bytes, WORD length, WORD count) {
        WORD result = 0;
        EXPECT_TRUE(DosWrite(handle, bytes, length, &result));
        return readOnce(handle, count);
    }
    size_t readOnce(WORD handle, WORD count) {
        // The buffer bounds `count`: callers may ask for at most 64 bytes.
        BYTE reply[64] = {};
        WORD result = 0;
        EXPECT_TRUE(DosRead(handle, reply, count, &result));
        return result;
    }
    uint64_t nowMs_ = 1000;
    std::vector<unsigned> waits_;
    void TearDown() override {
        // scanner_ is null when a test never called install(), and then there is no device to
        // remove.
        if (scanner_) DosRemoveDevice("KDSCAN$$");
    }
    WORD openRaw(bool expectRaw = true) {
        WORD handle = 0, result = 0, info = 0;
        // Access mode 2 opens the device for both reading and writing.
        EXPECT_TRUE(DosOpen("KDSCAN$$", 2, &handle));
        EXPECT_TRUE(DosGetDeviceInfo(handle, &info));
        // Only the low byte of the device information may be passed back when setting it, so the
        // high byte that DosGetDeviceInfo may have filled is masked off.
        EXPECT_EQ(bool(DosSetDeviceInfo(handle, (info | DEVINFO_RAW) & 0xFF, &result)), expectRaw);
        return handle;
    }
    std::unique_ptr<VirtualScanner> scanner_;
};

TEST_F(DeviceFixture, ReadsReturnAtOnceWithWhatIsQueued) {
    install();
    const WORD handle = openRaw();
    WORD result = 0;
    ASSERT_TRUE(DosWrite(handle,
                         "\x1b"
                         "f",
                         2, &result));
    EXPECT_EQ(result, 2);
    BYTE reply[64] = {};
    // The status reply is 20 bytes, a header of 4 and 16 of data. Reading 4 leaves 16, so the
    // request for 64 comes back short, and the one after it succeeds with 0 bytes: an empty queue
    // is not an error.
    ASSERT_TRUE(DosRead(handle, reply, 4, &result));
    EXPECT_EQ(result, 4);
    EXPECT_EQ(reply[0], 0x02);
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 16) << "short: only the status data was left";
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(DosClose(handle, &result));
}

// A delay holds back each reply once, however many reads take it in.
TEST_F(DeviceFixture, ADelayHoldsEachReplyOnce) {
    ScannerConfig config;
    config.faults.delayMs = 300;
    install(config);
    const WORD handle = openRaw();
    EXPECT_EQ(ask(handle,
                  "\x1b"
                  "f",
                  2, 4),
              4u)
        << "the status header, after the delay";
    EXPECT_EQ(readOnce(handle, 64), 16u) << "the rest of the same reply, at once";
    EXPECT_EQ(readOnce(handle, 64), 0u) << "nothing more: no wait";
    EXPECT_EQ(ask(handle,
                  "\x1b"
                  "L",
                  2, 1),
              1u)
        << "the next reply waits again";
    // Four reads but two waits, one for each command that was answered.
    EXPECT_EQ(waits_, (std::vector<unsigned>{300, 300}));
    WORD result = 0;
    DosClose(handle, &result);
}

// A reply held back longer than the read time-out is not there when the
// read gives up, as over a slow link; a later read finds it.
TEST_F(DeviceFixture, AReadGivesUpAtTheTimeOut) {
    ScannerConfig config;
    config.faults.delayMs = 6000;
    install(config, 5000);
    const WORD handle = openRaw();
    // The clock starts at 1000, so the reply is due at 7000 and the read gives up at 6000. DosRead
    // still succeeds, with 0 bytes.
    EXPECT_EQ(ask(handle,
                  "\x1b"
                  "L",
                  2, 1),
              0u);
    EXPECT_EQ(waits_, (std::vector<unsigned>{5000}));
    EXPECT_EQ(readOnce(handle, 1), 1u) << "arrived a second later";
    EXPECT_EQ(waits_, (std::vector<unsigned>{5000, 1000}));
    WORD result = 0;
    DosClose(handle, &result);
}

// Unless told otherwise, the device waits as long as the platform's own
// transports would: the time-out a host set with DosSetDeviceTimeout.
TEST_F(DeviceFixture, TheTimeOutIsTheOneTheHostSet) {
    ScannerConfig config;
    config.faults.delayMs = 2000;
    install(config, 0);
    DosSetDeviceTimeout(700);
    const WORD handle = openRaw();
    EXPECT_EQ(ask(handle,
                  "\x1b"
                  "L",
                  2, 1),
              0u);
    EXPECT_EQ(waits_, (std::vector<unsigned>{700}));
    // Changed while the handle is open: the next read already uses the new value. Of the 2000 ms
    // delay 700 have passed, so it waits the remaining 1300.
    DosSetDeviceTimeout(5000);
    EXPECT_EQ(readOnce(handle, 1), 1u) << "arrived within the longer time-out";
    EXPECT_EQ(waits_, (std::vector<unsigned>{700, 1300}));
    WORD result = 0;
    DosClose(handle, &result);
}

TEST_F(DeviceFixture, ClosingTheDeviceDropsUnreadReplies) {
    install();
    WORD handle = openRaw(), result = 0;
    ASSERT_TRUE(DosWrite(handle,
                         "\x1b"
                         "f",
                         2, &result));
    ASSERT_TRUE(DosClose(handle, &result));
    // Without this the 20 bytes of the old status reply would be read below as the answer to ESC
    // L.
    EXPECT_EQ(scanner_->pending(), 0u);
    handle = openRaw();
    BYTE ack[2] = {};
    ASSERT_TRUE(DosWrite(handle,
                         "\x1b"
                         "L",
                         2, &result));
    ASSERT_TRUE(DosRead(handle, ack, 2, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ack[0], 0x06);
    DosClose(handle, &result);
}

TEST_F(DeviceFixture, RefusedRawModeFailsTheSetting) {
    ScannerConfig config;
    config.faults.refuseRawMode = true;
    install(config);
    WORD result = 0;
    // The check is inside openRaw(): opening must still succeed, and only the raw setting must
    // fail.
    const WORD handle = openRaw(false);
    DosClose(handle, &result);
}

TEST_F(DeviceFixture, UseWithoutRawModeIsNoted) {
    install();
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("KDSCAN$$", 2, &handle));
    DosWrite(handle,
             "\x1b"
             "L",
             2, &result);
    DosClose(handle, &result);
    const std::vector<std::string> lines = scanner_->transcript().lines();
    ASSERT_FALSE(lines.empty());
    // The note comes ahead of the entry for the command itself.
    EXPECT_EQ(lines.front(), "# device used without raw mode");
}

TEST_F(DeviceFixture, ADroppedLinkFailsReadsAndWrites) {
    ScannerConfig config;
    config.faults.dropAfterBytes = 2;
    install(config);
    const WORD handle = openRaw();
    WORD result = 0;
    BYTE reply[8];
    ASSERT_TRUE(DosWrite(handle,
                         "\x1b"
                         "f",
                         2, &result));
    // The limit counts reply bytes, not the 2 written. The read that reaches it still succeeds
    // with those 2; the failures start with the next call.
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_FALSE(DosWrite(handle,
                          "\x1b"
                          "f",
                          2, &result));
    DosClose(handle, &result);
}

}   // namespace
