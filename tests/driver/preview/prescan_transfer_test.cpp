/*
 * The prescan's reception into raw slots and the rows built over them, on
 * every model: every type in either sequence, what the picture cannot hold,
 * and the order of the first failures.
 */
#include "prescan_transfer_fixture.h"

// Packs each case's lines the way the current model sends them, receives and builds the picture,
// then reads the rows back top first. Both sequences must end in the same finished rows.
TEST_F(PrescanTransfer, EveryTypeBecomesBottomUpRowsInEitherSequence) {
    struct Case {
        WORD dataType;
        std::vector<Lines> rows;                // two rows of an 8-pixel page
        // Grey4 byte 0x1B holds the levels 0, 1, 2, 3 and becomes 0x01, 0x23, one half byte a
        // pixel. In the second Colour8 row, red 0x80 sets entry 4 in the first pixel (0x40) and
        // blue 0x01 sets entry 2 in the last (0x02). Only as many bytes as are listed get
        // compared, so full colour is checked for two pixels and row padding is not checked.
        std::vector<std::vector<BYTE>> built;   // the finished rows, top first
    } cases[] = {
        {DataTypeMonochrome, {{{0xA5}}, {{0x3C}}}, {{0xA5}, {0x3C}}},
        {DataTypeGrey4, {{{0x1B, 0xE4}}, {{0xFF, 0x00}}}, {{0x01, 0x23, 0x32, 0x10}, {0x33, 0x33, 0x00, 0x00}}},
        {DataTypeGrey16, {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}}, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {DataTypeGrey256,
         {{{1, 2, 3, 4, 5, 6, 7, 8}}, {{9, 9, 9, 9, 9, 9, 9, 0xFF}}},
         {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 0xFF}}},
        // green only: entry 3 everywhere; red first pixel and blue last one
        {DataTypeColour8,
         {{{0xFF}, {0x00}, {0x00}}, {{0x00}, {0x80}, {0x01}}},
         {{0x33, 0x33, 0x33, 0x33}, {0x40, 0x00, 0x00, 0x02}}},
        // yellow (entry 7); then green level 1 in the first pixel (entry 10)
        {DataTypeColour64,
         {{{0xFF, 0xFF}, {0xFF, 0xFF}, {0x00, 0x00}}, {{0x40, 0x00}, {0x00, 0x00}, {0x00, 0x00}}},
         {{7, 7, 7, 7, 7, 7, 7, 7}, {10, 0, 0, 0, 0, 0, 0, 0}}},
        {DataTypeFullColour,
         {{std::vector<BYTE>(8, 0x10), std::vector<BYTE>(8, 0x20), std::vector<BYTE>(8, 0x30)},
          {{1, 2, 3, 4, 5, 6, 7, 8}, std::vector<BYTE>(8, 0xA0), std::vector<BYTE>(8, 0xB0)}},
         {{0x30, 0x10, 0x20, 0x30, 0x10, 0x20}, {0xB0, 1, 0xA0, 0xB0, 2, 0xA0}}},
    };
    for (const Case& c : cases) {
        const bool colour = isColourType(c.dataType);
        for (BYTE sequence : {LineSequential, PageSequential}) {
            // With one line a row there is nothing to reorder, so these types run once.
            if (!colour && sequence == PageSequential) continue;
            SCOPED_TRACE(testing::Message() << std::hex << c.dataType << " sequence " << int(sequence));
            std::vector<BYTE> params = previewBlock(c.dataType, 8, 2, sequence);
            ScriptedTransfer scanner;
            scanner.chunks = pageChunks(c.rows, colour, sequence);
            ASSERT_EQ(run(params, scanner), 0);
            PictureBytes p(picture);
            for (DWORD r = 0; r < 2; r++)
                EXPECT_EQ(p.imageRow(r, static_cast<DWORD>(c.built[r].size())), c.built[r]) << "row " << r;
            // The next run overwrites the member, so this picture is freed first. Zeroing it keeps
            // TearDown from freeing it twice.
            GlobalFree(picture);
            picture = 0;
        }
    }
}

TEST_F(PrescanTransfer, WhatThePictureCannotHoldIsRefusedAndOtherFailuresKeepTheirCodes) {
    const bool blocks = optionUnitModel();
    // Wraps lines as one chunk in the model's form. Line transfer carries just the first line, so
    // several lines in a chunk have meaning for block models alone.
    auto unit = [&](BYTE status, std::vector<std::vector<BYTE>> lines) {
        if (blocks) return TransferChunk{blockBytes(status, static_cast<WORD>(lines[0].size()), lines), true};
        return TransferChunk{lineBytesWithHeader(status, lines[0]), true};
    };
    // The page is 8 pixels wide and monochrome, so a plane line is one byte and the two-byte line
    // is refused with 17. The chunks with status 0x00 deliver one of two rows, so reception still
    // wants more when the link ends or the cancel is seen.
    struct Case {
        const char* what;
        std::vector<TransferChunk> chunks;
        // What the scripted scanner answers to the cancel: 0x06 leads to code 129, 0x15 to code 2.
        BYTE cancelReply;
        bool cancel;
        ResultCode code;
    } cases[] = {
        {"a line longer than the plane line", {unit(0x20, {{1, 2}})}, 0x06, false, 17},
        {"a bad lead byte", {{std::vector<BYTE>{0x03, 0x20, 1, 0, 1, 0, 9}, true}}, 0x06, false, 2},
        {"a link that ends", {unit(0x00, {{1}})}, 0x06, false, 17},
        {"a cancel the scanner acknowledges", {unit(0x00, {{1}})}, 0x06, true, 129},
        {"a cancel answered otherwise", {unit(0x00, {{1}})}, 0x15, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> params = previewBlock(DataTypeMonochrome, 8, 2);
        ScriptedTransfer scanner;
        scanner.chunks = c.chunks;
        scanner.cancelReply = c.cancelReply;
        ASSERT_TRUE(scanner.install());
        HGLOBAL p = createPreviewPicture(params.data());
        // The record is started here rather than inside receivePrescan so that the cancel flag can
        // be set before reception begins.
        PageRecord page;
        startPageRecord(page, params.data());
        page.panel->cancelRequested = c.cancel ? 1 : 0;
        EXPECT_EQ(receivePrescan(p, page), c.code);
        if (c.cancel) {
            EXPECT_EQ(scanner.answers.back(), 0x18);
        }
        GlobalFree(p);
    }
    if (!blocks) return;
    // Blocks of more lines than were asked for, or than the picture has slots for.
    struct Oversized {
        // Thirteen lines would fit a page of 20 rows, so there the number asked for is what
        // refuses them. Three lines are one more than a page of 2 rows has.
        WORD height;
        size_t lines;
    } oversized[] = {{20, 13}, {2, 3}};
    for (const Oversized& o : oversized) {
        std::vector<BYTE> params = previewBlock(DataTypeMonochrome, 8, o.height);
        ScriptedTransfer scanner;
        scanner.chunks = {{blockBytes(0x20, 1, std::vector<std::vector<BYTE>>(o.lines, {1})), true}};
        ASSERT_TRUE(scanner.install());
        HGLOBAL p = createPreviewPicture(params.data());
        EXPECT_EQ(receivePrescan(p, params.data()), 17) << o.lines << " lines";
        GlobalFree(p);
    }
}

// Sets up several failures at once and checks which code wins, which fixes the order of the
// checks.
TEST_F(PrescanTransfer, TheDeviceAndMemoryComeFirst) {
    std::vector<BYTE> params = previewBlock(DataTypeMonochrome, 8, 2);
    // No device is installed here either, yet the missing picture decides the result.
    EXPECT_EQ(receivePrescan(0, params.data()), 162) << "no picture";
    HGLOBAL p = createPreviewPicture(params.data());
    EXPECT_EQ(receivePrescan(p, params.data()), 33) << "no device installed";
    {
        ScriptedTransfer scanner;
        scanner.device().refuseRaw = true;
        ASSERT_TRUE(scanner.install());
        EXPECT_EQ(receivePrescan(p, params.data()), 34);
        // Raw mode is still refused during these calls. Getting 162 instead of 34 shows that the
        // buffer and the lock come before raw mode.
        for (PlatformFault fault : {FAULT_LOCAL_ALLOC, FAULT_GLOBAL_LOCK}) {
            PlatformInjectFault(fault, 0, 1);
            EXPECT_EQ(receivePrescan(p, params.data()), 162);
            PlatformClearFaults();
        }
        EXPECT_TRUE(scanner.device().written.empty()) << "nothing sent before the device is ready";
    }
    // A picture made for a smaller type has no room for these lines.
    std::vector<BYTE> wider = previewBlock(DataTypeGrey256, 8, 2);
    // A finished monochrome row of 8 pixels takes 4 bytes, a Grey256 row takes 8. Reception and
    // build must each notice this themselves, as either can be called with a mismatched block.
    EXPECT_EQ(receivePrescan(p, wider.data()), 162);
    EXPECT_EQ(buildPreviewPixels(wider.data(), p, 0, 0), 162);
    GlobalFree(p);
}
