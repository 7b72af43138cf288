/*
 * The prescan's line transfer on the earlier generation.
 */
#include "prescan_transfer_fixture.h"

TEST_F(PrescanTransfer, EarlierLinesAreAnsweredUntilTheirOwnEndMask) {
    // Line-sequential colour: 0x20 alone does not end the page.
    std::vector<BYTE> params = previewBlock(DataTypeFullColour, 8, 1, LineSequential);
    ScriptedTransfer scanner;
    // Green, red and blue arrive in that order as 1, 2 and 3, and a picture pixel holds blue,
    // green, red, hence 3, 1, 2 at the end. The 0x20 line is still answered, while the 0x2C line
    // ends the page, leaving two answers for three lines.
    std::vector<BYTE> g(8, 1), r(8, 2), b(8, 3);
    scanner.chunks = {{lineBytesWithHeader(0x20, g), true},
                      {lineBytesWithHeader(0x00, r), true},
                      {lineBytesWithHeader(0x2C, b), false}};
    ASSERT_EQ(run(params, scanner), 0);
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 2),
              (std::vector<BYTE>{0x1B, 0x47}))
        << "no block size on this generation";
    EXPECT_EQ(scanner.answers, (std::vector<BYTE>{0x06, 0x06}));
    EXPECT_EQ(PictureBytes(picture).imageRow(0, 3), (std::vector<BYTE>{3, 1, 2}));
}
