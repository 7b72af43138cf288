/*
 * Image reception on the option-unit generation, block by block: rows in
 * the file's bottom-up order, the answers on the wire, the raw area of the
 * colour passes, cancel and transfer faults.
 */
#include "reception_fixture.h"

// Scripted scanner blocks go through receiveImage, and the tests compare its result code, the
// answer bytes it sends back and the rows it leaves behind the header that page() wrote. A block
// without flag 0x20 is answered, with 0x06 to go on or 0x18 to cancel. A block with the flag ends
// the page or, in page-sequential colour, one plane. Each case calls page() before receiveImage,
// since the rows land behind that header.
TEST_F(Reception, MonochromeRowsGoBottomUpAndOnlyBlocksWithoutTheEndFlagAreAnswered) {
    page(DataTypeMonochrome, 16, 5);
    ScriptedTransfer scanner;
    // Sixteen pixels at one bit make two bytes a line, and the five lines come as blocks of two,
    // two and one.
    scanner.chunks = {
        {blockBytes(0x00, 2, {line({0x01, 0x01}), line({0x02, 0x02})}), true},
        {blockBytes(0x00, 2, {line({0x03, 0x03}), line({0x04, 0x04})}), true},
        {blockBytes(0x20, 2, {line({0x05, 0x05})}), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    EXPECT_EQ(scanner.answers, (std::vector<BYTE>{0x06, 0x06})) << "no answer after the end flag";
    ASSERT_GT(scanner.linesPerBlock, 0);
    EXPECT_LE(scanner.linesPerBlock, 255);
    // Scanned row r (0 = top) lies at row areaHeight - 1 - r of the file.
    for (int r = 0; r < 5; r++) EXPECT_EQ(rowOfFile(4 - r, 4), line({r + 1, r + 1, 0, 0})) << "scanned row " << r;
    // Each two-byte line is padded to the four-byte row boundary of a DIB, so five rows take 20
    // bytes and nothing follows them.
    EXPECT_EQ(fileBytes().size(), dataStart + 5 * 4);
    // The opening commands are ESC d with the lines per block as a single byte, then ESC G. The
    // cast would hide a larger count, so the range 1..255 is checked above.
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 5),
              (std::vector<BYTE>{0x1B, 'd', static_cast<BYTE>(scanner.linesPerBlock), 0x1B, 'G'}));
}

TEST_F(Reception, AColourBlockConvertsOnlyWholeGroupsOfThreeLines) {
    page(DataTypeFullColour, 8, 2);
    ScriptedTransfer scanner;
    // Every line has its own value, so a group put together from the wrong lines shows in the
    // pixel bytes. The second block starts again with g2, because the remainder of the first block
    // is not kept.
    std::vector<BYTE> g(8, 0x10), r(8, 0x20), b(8, 0x30), g2(8, 0x11), r2(8, 0x21), b2(8, 0x31);
    scanner.chunks = {
        {blockBytes(0x00, 8, {g, r, b, g2}), true},   // the fourth line is a remainder and is dropped
        {blockBytes(0x20, 8, {g2, r2, b2}), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    std::vector<BYTE> top = rowOfFile(1, 24), bottom = rowOfFile(0, 24);
    EXPECT_EQ(std::vector<BYTE>(top.begin(), top.begin() + 3), line({0x30, 0x10, 0x20}));
    EXPECT_EQ(std::vector<BYTE>(bottom.begin(), bottom.begin() + 3), line({0x31, 0x11, 0x21}));
}

TEST_F(Reception, PageSequentialColourKeepsTheRawPlanesBehindTheImageArea) {
    page(DataTypeColour8, 8, 2, PageSequential);
    ScriptedTransfer scanner;
    // One end-flag block per plane; the scanner starts the next plane by itself.
    scanner.chunks = {
        {blockBytes(0x20, 1, {line({0xA1}), line({0xA2})}), false},
        {blockBytes(0x20, 1, {line({0xB1}), line({0xB2})}), false},
        {blockBytes(0x20, 1, {line({0xC1}), line({0xC2})}), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    EXPECT_TRUE(scanner.answers.empty()) << "no plane is acknowledged";
    std::vector<BYTE> bytes = fileBytes();
    ScanGeometry geometry = scanGeometryOf(params.data());
    // Three planes of two one-byte lines make 6 raw bytes. They lie in the order of arrival, not
    // bottom-up as the rows do.
    size_t rawStart = dataStart + geometry.imageBytes;
    ASSERT_EQ(bytes.size(), rawStart + 6);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + static_cast<long>(rawStart), bytes.end()),
              line({0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2}));
}

TEST_F(Reception, ACancelIsSentAfterABlockWithoutTheEndFlag) {
    struct Case {
        // The scanner's reply to 0x18 decides the result: 0x06 gives 129 and 0x15 gives 2.
        BYTE reply;
        ResultCode result;
    } cases[] = {{0x06, 129}, {0x15, 2}};
    for (const Case& c : cases) {
        page(DataTypeMonochrome, 8, 4);
        ScriptedTransfer scanner;
        scanner.cancelReply = c.reply;
        scanner.chunks = {{blockBytes(0x00, 1, {line({1}), line({2})}), true},
                          {blockBytes(0x20, 1, {line({3}), line({4})}), true}};
        ASSERT_TRUE(scanner.install());
        ProgressPanel cancelled{};
        // The request is set before the first block arrives, yet that block is still taken. Then
        // 0x18 goes out in place of 0x06, so it is the only answer.
        cancelled.cancelRequested = 1;
        EXPECT_EQ(receiveImage(path.c_str(), params.data(), &cancelled), c.result);
        EXPECT_EQ(scanner.answers, std::vector<BYTE>{0x18});
    }
}

TEST_F(Reception, TransferFaultsEndWithTheirCodes) {
    // The altered blocks start from this good one: byte 0 is the lead byte, byte 2 holds the line
    // length and byte 4 the line count.
    std::vector<BYTE> good = blockBytes(0x20, 1, {line({1}), line({2})});
    std::vector<BYTE> badLead = good, noLineBytes = good, wrongLineBytes = good, tooMany = good;
    badLead[0] = 0x03;
    noLineBytes[2] = 0;
    wrongLineBytes[2] = 2;
    tooMany[4] = 3;   // more lines than the page has left
    // The header still announces two lines of one byte, but only one byte follows it.
    std::vector<BYTE> shortPayload(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        std::vector<BYTE> block;
        ResultCode result;
    } cases[] = {
        {"bad lead byte", badLead, 2},
        {"zero line bytes", noLineBytes, 17},
        {"lines longer than the page's", wrongLineBytes, 17},
        {"more lines than are left", tooMany, 17},
        {"short payload", shortPayload, 17},
        {"no header at all", {}, 17},
    };
    for (const Case& c : cases) {
        page(DataTypeMonochrome, 8, 2);
        ScriptedTransfer scanner;
        scanner.chunks = {{c.block, true}};
        ASSERT_TRUE(scanner.install());
        EXPECT_EQ(receiveImage(path.c_str(), params.data()), c.result) << c.name;
    }
}
