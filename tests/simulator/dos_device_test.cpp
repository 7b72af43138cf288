// The virtual scanner as the installed DOS device, driven through the
// platform's DOS services exactly as the driver's channel does.
#include <gtest/gtest.h>

#include "platform_testing.h"
#include "simulator/virtual_scanner.h"

namespace {

using simulator::ScannerConfig;
using simulator::VirtualScanner;

class DeviceFixture : public ::testing::Test {
protected:
    void install(const ScannerConfig& config = ScannerConfig()) {
        scanner_ = std::make_unique<VirtualScanner>(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner_));
    }
    void TearDown() override {
        if (scanner_) DosRemoveDevice("KDSCAN$$");
    }
    WORD openRaw(bool expectRaw = true) {
        WORD handle = 0, result = 0, info = 0;
        EXPECT_TRUE(DosOpen("KDSCAN$$", 2, &handle));
        EXPECT_TRUE(DosGetDeviceInfo(handle, &info));
        EXPECT_EQ(bool(DosSetDeviceInfo(handle, (info | DEVINFO_RAW) & 0xFF, &result)), expectRaw);
        return handle;
    }
    std::unique_ptr<VirtualScanner> scanner_;
};

TEST_F(DeviceFixture, ReadsReturnAtOnceWithWhatIsQueued) {
    install();
    const WORD handle = openRaw();
    WORD result = 0;
    ASSERT_TRUE(DosWrite(handle, "\x1b" "f", 2, &result));
    EXPECT_EQ(result, 2);
    BYTE reply[64] = {};
    ASSERT_TRUE(DosRead(handle, reply, 4, &result));
    EXPECT_EQ(result, 4);
    EXPECT_EQ(reply[0], 0x02);
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 16) << "short: only the status data was left";
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(DosClose(handle, &result));
}

TEST_F(DeviceFixture, ClosingTheDeviceDropsUnreadReplies) {
    install();
    WORD handle = openRaw(), result = 0;
    ASSERT_TRUE(DosWrite(handle, "\x1b" "f", 2, &result));
    ASSERT_TRUE(DosClose(handle, &result));
    EXPECT_EQ(scanner_->pending(), 0u);
    handle = openRaw();
    BYTE ack[2] = {};
    ASSERT_TRUE(DosWrite(handle, "\x1b" "L", 2, &result));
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
    const WORD handle = openRaw(false);
    DosClose(handle, &result);
}

TEST_F(DeviceFixture, UseWithoutRawModeIsNoted) {
    install();
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("KDSCAN$$", 2, &handle));
    DosWrite(handle, "\x1b" "L", 2, &result);
    DosClose(handle, &result);
    const std::vector<std::string> lines = scanner_->transcript().lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "# device used without raw mode");
}

TEST_F(DeviceFixture, ADroppedLinkFailsReadsAndWrites) {
    ScannerConfig config;
    config.faults.dropAfterBytes = 2;
    install(config);
    const WORD handle = openRaw();
    WORD result = 0;
    BYTE reply[8];
    ASSERT_TRUE(DosWrite(handle, "\x1b" "f", 2, &result));
    ASSERT_TRUE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(DosRead(handle, reply, sizeof reply, &result));
    EXPECT_FALSE(DosWrite(handle, "\x1b" "f", 2, &result));
    DosClose(handle, &result);
}

}  // namespace
