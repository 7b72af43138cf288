/*
 * Image reception on the earlier generation, line by line: the end mask of
 * the page and a cancel after a line.
 */
#include "reception_fixture.h"

TEST_F(Reception, EarlierGenerationLinesEndThePageOnlyWithTheWholeMask) {
    page(DataTypeFullColour, 8, 2);
    ScriptedTransfer scanner;
    std::vector<BYTE> g(8, 0x10), r(8, 0x20), b(8, 0x30);
    // 0x20 alone does not end a line-sequential colour page: 0x2C does.
    scanner.chunks = {
        {lineBytesWithHeader(0x20, g), true}, {lineBytesWithHeader(0x00, r), true},
        {lineBytesWithHeader(0x00, b), true}, {lineBytesWithHeader(0x00, g), true},
        {lineBytesWithHeader(0x00, r), true}, {lineBytesWithHeader(0x2C, b), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    EXPECT_EQ(scanner.answers, std::vector<BYTE>(5, 0x06)) << "every line but the last is acknowledged";
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 2),
              line({0x1B, 'G'}));
    std::vector<BYTE> top = rowOfFile(1, 24);
    EXPECT_EQ(std::vector<BYTE>(top.begin(), top.begin() + 3), line({0x30, 0x10, 0x20}));
}

TEST_F(Reception, EarlierGenerationCancelAfterALine) {
    page(DataTypeMonochrome, 8, 3);
    ScriptedTransfer scanner;
    scanner.chunks = {{lineBytesWithHeader(0x00, line({1})), true}, {lineBytesWithHeader(0x00, line({2})), true}};
    ASSERT_TRUE(scanner.install());
    ProgressPanel cancelled{};
    cancelled.cancelRequested = 1;
    EXPECT_EQ(receiveImage(path.c_str(), params.data(), &cancelled), 129);
    EXPECT_EQ(scanner.answers, std::vector<BYTE>{0x18});
}
