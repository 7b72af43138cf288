/*
 * The link layer against a scripted device on every model: the exact bytes
 * of the settings download, and every failure with its code and the
 * channel closed.
 */
#include "link_fixture.h"

TEST_F(Link, SettingsDownloadSendsEachCommandAndItsParametersAcknowledged) {
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    // An area of 848 x 1169 (the KD-7310's default) whatever the model's default.
    putWord(params.data(), AreaWidthOffset, 0x0350);
    putWord(params.data(), AreaHeightOffset, 0x0491);
    EXPECT_EQ(downloadSettings(params.data()), 0);
    std::string expected =
        "1B43 02 1B44 08 1B52 64006400 1B48 6464 1B41 0000000050039104 1B42 00 1B4C 00 1B5A 02 1B4D 80";
    if (optionUnits()) expected += " 1B51 00 1B67 00";
    EXPECT_EQ(device.written, hexBytes(expected));
}

TEST_F(Link, SettingsDownloadCarriesColourModeAndComponentBits) {
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    params[0] = 0x04;   // 256 colours, line-sequential: ESC C 02, ESC D 04
    params[1] = 0x01;
    params[0x0b] = 200;   // zoom Y 200 % is the single byte C8
    EXPECT_EQ(downloadSettings(params.data()), 0);
    EXPECT_EQ(std::vector<BYTE>(device.written.begin(), device.written.begin() + 16),
              hexBytes("1B43 02 1B44 04 1B52 64006400 1B48 64C8"));

    device.written.clear();
    params[0] = 0x01;   // monochrome: ESC C carries the drop-out colour
    params[1] = 0x00;
    params[0x16] = 0x20;
    EXPECT_EQ(downloadSettings(params.data()), 0);
    EXPECT_EQ(std::vector<BYTE>(device.written.begin(), device.written.begin() + 6), hexBytes("1B43 20 1B44 01"));
}

TEST_F(Link, FailuresEndTheSequenceWithTheirCode) {
    struct Row {
        const char* name;
        std::function<void(FakeDevice&)> setup;
        ResultCode expected;
        size_t writtenAtMost;
    };
    const Row rows[] = {
        {"ESC C refused",
         [](FakeDevice& d) { d.onWrite = [](FakeDevice& d, const BYTE*, WORD) { d.replies.push_back(0x15); }; }, 2, 2},
        {"parameter refused",
         [](FakeDevice& d) {
             d.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
                 d.replies.push_back(d.written.size() < 3 ? 0x06 : 0x15);
             };
         },
         2, 3},
        {"no acknowledge", [](FakeDevice&) {}, 17, 2},
        {"short write",
         [](FakeDevice& d) {
             d.onWrite = FakeDevice::acknowledgeEverything;
             d.writeLimit = 5;
         },
         17, 5},
        {"raw mode refused", [](FakeDevice& d) { d.refuseRaw = true; }, 34, 0},
    };
    for (const Row& row : rows) {
        FakeDevice device;
        row.setup(device);
        ASSERT_TRUE(device.install());
        EXPECT_EQ(downloadSettings(params.data()), row.expected) << row.name;
        EXPECT_LE(device.written.size(), row.writtenAtMost) << row.name;
        EXPECT_EQ(PlatformOpenDevices(), 0u) << row.name;
    }
    EXPECT_EQ(downloadSettings(params.data()), 33) << "no device installed";
}
