/*
 * The prescan's block transfer on the option-unit generation.
 */
#include "prescan_transfer_fixture.h"

// Scripts three monochrome lines as two blocks: 1B 64 0C asks for twelve lines a block before 1B
// 47 goes out, the first block is answered with 06, and the block flagged 20 ends the page
// unanswered.
TEST_F(PrescanTransfer, BlocksOfTwelveAreAskedForAndOnlyBlocksWithoutTheEndFlagAnswered) {
    std::vector<BYTE> params = previewBlock(DataTypeMonochrome, 8, 3);
    ScriptedTransfer scanner;
    scanner.chunks = {{blockBytes(0x00, 1, {{1}, {2}}), true}, {blockBytes(0x20, 1, {{3}}), true}};
    ASSERT_EQ(run(params, scanner), 0);
    EXPECT_EQ(scanner.linesPerBlock, 12);
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 5),
              (std::vector<BYTE>{0x1B, 0x64, 0x0C, 0x1B, 0x47}));
    EXPECT_EQ(scanner.answers, (std::vector<BYTE>{0x06}));
}
