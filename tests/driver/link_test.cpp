/*
 * The link layer against a scripted device: the exact bytes of each command
 * sequence, and every failure with its code and the channel closed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/library_state.h"
#include "fake_device.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"

// Drives the settings download, the status query, the option-unit switch and the eject against a
// FakeDevice that records the bytes written to it and plays back scripted replies. A test sets the
// device's behaviour, installs it, calls the link functions and compares their result codes and
// the recorded bytes with literal values. The fixture gives each test its own copy of the default
// parameters and checks at the end that no channel stayed open.
extern "C" const ResourceTable kdModuleResources;

namespace {

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the host is started once per process and the later tests of this fixture
        // reuse the same instance.
        static HINSTANCE host = PlatformStartHost(4096);
        PlatformSetHostResources(&kdModuleResources);
        library.instance = host;
        // A fresh copy per test: changed parameter bytes never reach the default image that the
        // next test starts from.
        params.assign(library.defaultParamsImage, library.defaultParamsImage + 64);
    }
    void TearDown() override { EXPECT_EQ(PlatformOpenDevices(), 0u) << "every sequence closes its channel"; }

    bool optionUnits() const { return hasOptionUnits(modelProfile); }
    std::vector<BYTE> params;
};

TEST_F(Link, SettingsDownloadSendsEachCommandAndItsParametersAcknowledged) {
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    EXPECT_EQ(downloadSettings(params.data()), 0);
    // Each command is ESC and a letter, followed by its parameters. Words go low byte first: 5003
    // 9104 behind ESC A is 0350 and 0491 hex, or 848 and 1169.
    std::string expected =
        "1B43 02 1B44 08 1B52 64006400 1B48 6464 1B41 0000000050039104 1B42 00 1B4C 00 1B5A 02 1B4D 80";
    if (optionUnits()) expected += " 1B51 00 1B67 00";
    EXPECT_EQ(device.written, hexBytes(expected));
}

TEST_F(Link, SettingsDownloadCarriesColourModeAndComponentBits) {
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    params[0] = 0x04;  // 256 colours, line-sequential: ESC C 02, ESC D 04
    params[1] = 0x01;
    params[0x0b] = 200;  // zoom Y 200 % is the single byte C8
    EXPECT_EQ(downloadSettings(params.data()), 0);
    // Sixteen bytes reach exactly to the end of ESC H: 3 + 3 + 6 + 4.
    EXPECT_EQ(std::vector<BYTE>(device.written.begin(), device.written.begin() + 16),
              hexBytes("1B43 02 1B44 04 1B52 64006400 1B48 64C8"));

    // The device keeps appending to its record, so it is emptied to make the second download start
    // at offset 0 again.
    device.written.clear();
    params[0] = 0x01;  // monochrome: ESC C carries the drop-out colour
    params[1] = 0x00;
    params[0x16] = 0x20;
    EXPECT_EQ(downloadSettings(params.data()), 0);
    EXPECT_EQ(std::vector<BYTE>(device.written.begin(), device.written.begin() + 6), hexBytes("1B43 20 1B44 01"));
}

// A refusal gives 2, a missing acknowledge or a short write 17, refused raw mode 34 and an absent
// device 33.
TEST_F(Link, FailuresEndTheSequenceWithTheirCode) {
    struct Row {
        const char* name;
        std::function<void(FakeDevice&)> setup;
        ResultCode expected;
        // Bounds what was sent, so a sequence that carries on after its failure is caught. In the
        // short-write row five bytes cover 1B43 02 1B44, and the parameter of ESC D is the write
        // that fails.
        size_t writtenAtMost;
    };
    const Row rows[] = {
        {"ESC C refused", [](FakeDevice& d) { d.onWrite = [](FakeDevice& d, const BYTE*, WORD) { d.replies.push_back(0x15); }; }, 2, 2},
        {"parameter refused", [](FakeDevice& d) {
             // The two bytes of ESC C leave the size at 2 and are acknowledged; its parameter
             // makes it 3 and is refused.
             d.onWrite = [](FakeDevice& d, const BYTE*, WORD) { d.replies.push_back(d.written.size() < 3 ? 0x06 : 0x15); };
         }, 2, 3},
        {"no acknowledge", [](FakeDevice&) {}, 17, 2},
        {"short write", [](FakeDevice& d) { d.onWrite = FakeDevice::acknowledgeEverything; d.writeLimit = 5; }, 17, 5},
        {"raw mode refused", [](FakeDevice& d) { d.refuseRaw = true; }, 34, 0},
    };
    for (const Row& row : rows) {
        FakeDevice device;
        row.setup(device);
        ASSERT_TRUE(device.install());
        EXPECT_EQ(downloadSettings(params.data()), row.expected) << row.name;
        EXPECT_LE(device.written.size(), row.writtenAtMost) << row.name;
        // Checked per row as well as in TearDown, so that a channel left open is reported with the
        // name of its row.
        EXPECT_EQ(PlatformOpenDevices(), 0u) << row.name;
    }
    // The last row's device ended with the loop body, so the open itself fails here.
    EXPECT_EQ(downloadSettings(params.data()), 33) << "no device installed";
}

TEST_F(Link, StatusReplyFillsTheStatusBuffer) {
    if (!optionUnits()) GTEST_SKIP() << "the earlier generation has no status query";
    FakeDevice device;
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
        // The length word 0800 is low byte first, so 8 data bytes follow. Only these go into the
        // buffer: C0 is data byte 1 and 80 is data byte 6.
        for (BYTE b : hexBytes("02 00 0800 00C0000000008000")) d.replies.push_back(b);
    };
    ASSERT_TRUE(device.install());
    BYTE status[StatusBufferSize] = {};
    EXPECT_EQ(readStatus(status), 0);
    EXPECT_EQ(device.written, hexBytes("1B66"));
    EXPECT_EQ(status[1], 0xC0);
    EXPECT_EQ(status[6], 0x80);
}

TEST_F(Link, StatusReplyOfNoDataLeavesTheBufferAndALongOneIsReadInFull) {
    if (!optionUnits()) GTEST_SKIP();
    FakeDevice device;
    ASSERT_TRUE(device.install());
    // Eight spare bytes behind the buffer proper. All 40 announced bytes would still fit into
    // these 42, so an overrun shows up as a changed AA and does not damage the stack.
    BYTE status[StatusBufferSize + 8];
    memset(status, 0xAA, sizeof status);
    // The handler is replaced while the device stays installed; it applies from the next write on.
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { for (BYTE b : hexBytes("02 00 0000")) d.replies.push_back(b); };
    EXPECT_EQ(readStatus(status), 0);
    EXPECT_EQ(status[1], 0xAA);

    // 40 data bytes announced: 34 kept, the rest read and dropped, nothing beyond the buffer.
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
        for (BYTE b : hexBytes("02 00 2800")) d.replies.push_back(b);
        for (int i = 0; i < 40; ++i) d.replies.push_back(static_cast<BYTE>(i));
    };
    EXPECT_EQ(readStatus(status), 0);
    EXPECT_EQ(status[33], 33);
    EXPECT_EQ(status[34], 0xAA) << "no byte stored beyond the status buffer";
    // The 6 bytes beyond the 34 kept must be consumed too, or they would be taken for the start of
    // the next reply.
    EXPECT_TRUE(device.replies.empty()) << "the excess was read";
}

TEST_F(Link, StatusFailures) {
    if (!optionUnits()) GTEST_SKIP();
    BYTE status[StatusBufferSize];
    {
        FakeDevice device;
        // One byte of the two in ESC f gets through. The status query reports this as 2, whereas a
        // short write in the settings download gives 17.
        device.writeLimit = 1;
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 2) << "ESC f written incompletely";
    }
    {
        FakeDevice device;
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { for (BYTE b : hexBytes("06 00 0100 00")) d.replies.push_back(b); };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 2) << "bad lead byte";
    }
    {
        FakeDevice device;
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { for (BYTE b : hexBytes("02 00")) d.replies.push_back(b); };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 17) << "short header";
    }
    {
        FakeDevice device;
        // Announces 8 data bytes and delivers 2.
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { for (BYTE b : hexBytes("02 00 0800 0000")) d.replies.push_back(b); };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 17) << "short data";
    }
    // The devices above ended with their blocks, so none is installed any more.
    EXPECT_EQ(readStatus(status), 33);
}

TEST_F(Link, OptionUnitAndEjectExchanges) {
    if (!optionUnits()) GTEST_SKIP();
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    EXPECT_EQ(setOptionUnit(true), 0);
    EXPECT_EQ(setOptionUnit(false), 0);
    EXPECT_EQ(ejectPaper(), 0);
    EXPECT_EQ(device.written, hexBytes("1B65 01 1B65 00 0C"));
    EXPECT_TRUE(device.replies.empty()) << "two acknowledges per option-unit command, one per eject";

    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { d.replies.push_back(0x15); };
    EXPECT_EQ(setOptionUnit(true), 2);
    EXPECT_EQ(ejectPaper(), 2);
    // Without a handler no reply arrives. The expected 17 also shows that the refusals left
    // nothing queued, since a leftover 15 would give 2.
    device.onWrite = nullptr;
    EXPECT_EQ(ejectPaper(), 17);
}

}  // namespace
