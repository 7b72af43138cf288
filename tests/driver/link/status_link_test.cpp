/*
 * The option-unit generation's own exchanges: the status reply, option-unit
 * control and eject, with their failures.
 */
#include "link_fixture.h"

TEST_F(Link, StatusReplyFillsTheStatusBuffer) {
    FakeDevice device;
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
        // A reply is 02 00, a length word with the low byte first, then the data: 0800 announces
        // eight bytes. The header is not stored, so C0, the second data byte, lands in status[1]
        // and 80, the seventh, in status[6].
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
    FakeDevice device;
    ASSERT_TRUE(device.install());
    // Eight spare bytes lie behind the status buffer and are filled with AA like the rest, so a
    // store past the end shows up.
    BYTE status[StatusBufferSize + 8];
    memset(status, 0xAA, sizeof status);
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
        for (BYTE b : hexBytes("02 00 0000")) d.replies.push_back(b);
    };
    EXPECT_EQ(readStatus(status), 0);
    EXPECT_EQ(status[1], 0xAA);

    // 40 data bytes announced: 34 kept, the rest read and dropped, nothing beyond the buffer.
    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
        for (BYTE b : hexBytes("02 00 2800")) d.replies.push_back(b);
        // Each byte carries its own index, so finding 33 in status[33] proves that the last byte
        // kept is in its place.
        for (int i = 0; i < 40; ++i) d.replies.push_back(static_cast<BYTE>(i));
    };
    EXPECT_EQ(readStatus(status), 0);
    EXPECT_EQ(status[33], 33);
    EXPECT_EQ(status[34], 0xAA) << "no byte stored beyond the status buffer";
    EXPECT_TRUE(device.replies.empty()) << "the excess was read";
}

TEST_F(Link, StatusFailures) {
    BYTE status[StatusBufferSize];
    {
        // Each failure has a scope of its own, so its device is gone before the next is installed.
        // The last call of the test then finds no device and returns 33.
        FakeDevice device;
        device.writeLimit = 1;
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 2) << "ESC f written incompletely";
    }
    {
        FakeDevice device;
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
            // Only the lead byte differs from a proper reply: the length of 1 is followed by its
            // one data byte.
            for (BYTE b : hexBytes("06 00 0100 00")) d.replies.push_back(b);
        };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 2) << "bad lead byte";
    }
    {
        FakeDevice device;
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
            for (BYTE b : hexBytes("02 00")) d.replies.push_back(b);
        };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 17) << "short header";
    }
    {
        FakeDevice device;
        device.onWrite = [](FakeDevice& d, const BYTE*, WORD) {
            // Eight data bytes are announced and two arrive.
            for (BYTE b : hexBytes("02 00 0800 0000")) d.replies.push_back(b);
        };
        ASSERT_TRUE(device.install());
        EXPECT_EQ(readStatus(status), 17) << "short data";
    }
    EXPECT_EQ(readStatus(status), 33);
}

TEST_F(Link, OptionUnitAndEjectExchanges) {
    FakeDevice device;
    device.onWrite = FakeDevice::acknowledgeEverything;
    ASSERT_TRUE(device.install());
    EXPECT_EQ(setOptionUnit(true), 0);
    EXPECT_EQ(setOptionUnit(false), 0);
    EXPECT_EQ(ejectPaper(), 0);
    // Option-unit control is ESC e followed by 01 for on or 00 for off, and eject is the single
    // byte 0C.
    EXPECT_EQ(device.written, hexBytes("1B65 01 1B65 00 0C"));
    EXPECT_TRUE(device.replies.empty()) << "two acknowledges per option-unit command, one per eject";

    device.onWrite = [](FakeDevice& d, const BYTE*, WORD) { d.replies.push_back(0x15); };
    EXPECT_EQ(setOptionUnit(true), 2);
    EXPECT_EQ(ejectPaper(), 2);
    // Without a handler nothing is answered: silence gives 17, where the refusal byte 15 gave 2.
    device.onWrite = nullptr;
    EXPECT_EQ(ejectPaper(), 17);
}
