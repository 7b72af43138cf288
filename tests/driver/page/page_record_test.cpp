/*
 * The page record: the one place a page's geometry, file layout and buffer
 * needs are worked out, against the sizes the scan file's format gives.
 */
#include "page/page_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/library_state.h"
#include "core/scan_params.h"
#include "driver_fixture.h"

namespace {

// Starts from the library's default block and changes only the fields a case is about, so the
// remaining fields are the same in every case.
std::vector<BYTE> block(WORD dataType, WORD width, WORD height, BYTE sequence) {
    std::vector<BYTE> p(library.defaultParamsImage, library.defaultParamsImage + ScanParamsSize);
    putWord(p.data(), DataTypeOffset, dataType);
    putWord(p.data(), AreaWidthOffset, width);
    putWord(p.data(), AreaHeightOffset, height);
    p[ColourSequenceOffset] = sequence;
    return p;
}

class PageRecordTest : public DriverObjectsTest {};

}   // namespace

TEST_F(PageRecordTest, TheLayoutIsTheScanFilesForEveryType) {
    // File rows are padded to four bytes and raw lines are not. In the first case 848 pixels at
    // one bit are 106 bytes, stored as 108. The data starts at 54 + 8 + 64 = 126, the image ends
    // at 126 + 1169 x 108 = 126378, and the raw area takes three unpadded lines for each row, 3 x
    // 1169 x 106.
    struct Case {
        WORD dataType;
        WORD width, height;
        BYTE sequence;
        DWORD rowBytes, tableBytes, dataStart, fileBytes, rawAreaBytes;
        // The sequence alone does not decide this: 0x0104 has raw lines with sequence 2, while
        // 0x0108 has them with sequence 1 and not with 2.
        bool rawLines;
    } cases[] = {
        {0x0001, 848, 1169, 2, 108, 8, 126, 126378, 3 * 1169 * 106, false},
        {0x0002, 16, 2, 2, 8, 16, 134, 150, 3 * 2 * 4, false},
        {0x0004, 16, 2, 2, 8, 64, 182, 198, 3 * 2 * 8, false},
        {0x0008, 16, 2, 2, 16, 1024, 1142, 1174, 3 * 2 * 16, false},
        {0x0101, 16, 2, 2, 8, 32, 150, 166, 3 * 2 * 2, false},
        {0x0102, 16, 2, 1, 16, 256, 374, 406, 3 * 2 * 4, true},
        {0x0104, 16, 2, 2, 16, 1024, 1142, 1174, 3 * 2 * 8, true},
        {0x0108, 8, 3, 2, 24, 0, 118, 190, 3 * 3 * 8, false},
        {0x0108, 8, 3, 1, 24, 0, 118, 190, 3 * 3 * 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.dataType << " sequence " << int(c.sequence));
        std::vector<BYTE> params = block(c.dataType, c.width, c.height, c.sequence);
        PageRecord page;
        startPageRecord(page, params.data());
        EXPECT_EQ(page.geometry.rowBytes, c.rowBytes);
        EXPECT_EQ(page.layout.colourTableOffset, 54u);
        EXPECT_EQ(page.layout.colourTableBytes, c.tableBytes);
        EXPECT_EQ(page.layout.paramsCopyOffset, 54 + c.tableBytes);
        EXPECT_EQ(page.layout.dataStart, c.dataStart);
        EXPECT_EQ(page.layout.fileBytes, c.fileBytes);
        EXPECT_EQ(page.layout.rawStart, c.fileBytes) << "the raw area lies right behind the image area";
        EXPECT_EQ(page.layout.rawAreaBytes, c.rawAreaBytes);
        EXPECT_EQ(page.plan.rawLines, c.rawLines);
    }
}

TEST_F(PageRecordTest, TheStrategyFollowsTheNearHeap) {
    // The sizes sit on a limit and one byte below it. Rows need two finished rows, 2 x 4800 = 9600
    // or 2 x 1600 = 3200. Raw lines need three plane lines, 3 x 1600 = 4800, or 3 x 800 = 2400 at
    // four bits a pixel.
    struct Case {
        WORD dataType;
        BYTE sequence;
        DWORD largest;
        // Makes the difference for full colour in sequence 2 just below its limit: 9599 bytes give
        // RowsSplit when it is true and NoRoom when it is false.
        bool splitOffered;
        ReceptionStrategy expected;
    } cases[] = {
        // 1600 pixels: a full-colour row of 4800 bytes and three lines of 1600.
        {0x0108, 2, 9600, true, ReceptionStrategy::Rows},     {0x0108, 2, 9599, true, ReceptionStrategy::RowsSplit},
        {0x0108, 2, 9599, false, ReceptionStrategy::NoRoom},  {0x0108, 1, 4800, true, ReceptionStrategy::RawLines},
        {0x0108, 1, 4799, true, ReceptionStrategy::NoRoom},   {0x0008, 2, 3200, true, ReceptionStrategy::Rows},
        {0x0008, 2, 3199, true, ReceptionStrategy::NoRoom},   // grey has no split strategy
        {0x0104, 2, 2400, true, ReceptionStrategy::RawLines}, {0x0104, 2, 2399, true, ReceptionStrategy::NoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.dataType << std::dec << " near heap " << c.largest);
        std::vector<BYTE> params = block(c.dataType, 1600, 4, c.sequence);
        PageRecord page;
        startPageRecord(page, params.data());
        EXPECT_EQ(chooseReception(page, c.largest, c.splitOffered), c.expected);
    }
}
