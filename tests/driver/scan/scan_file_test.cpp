/*
 * The scan file's headers and colour tables, against the figures of the
 * format's worked examples, and the colour-table rewrite.
 */
#include "scan/scan_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "colour/fixed_palette.h"
#include "core/library_state.h"
#include "core/scan_params.h"
#include "driver_fixture.h"
#include "platform_testing.h"

namespace {

std::vector<BYTE> fileOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Gives each test an empty temporary file and a parameter block filled from the library's
// defaults. write() changes the block, builds the bitmap info, writes the header and returns the
// file's bytes. The block stays changed afterwards, so a test can compare it with the copy in the
// file or build the same bitmap info again.
class ScanFileTest : public DriverObjectsTest {
protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        char name[] = "/tmp/kd-scanfile-XXXXXX";
        // The file exists from here on. Only its name is used later, so the descriptor is closed
        // at once.
        close(mkstemp(name));
        path = name;
        std::copy(library.defaultParamsImage, library.defaultParamsImage + 64, params);
    }
    void TearDown() override {
        std::remove(path.c_str());
        DriverObjectsTest::TearDown();
    }
    std::vector<BYTE> write(WORD dataType, WORD width, WORD height, WORD dpi = 100) {
        putWord(params, DataTypeOffset, dataType);
        putWord(params, AreaWidthOffset, width);
        putWord(params, AreaHeightOffset, height);
        putWord(params, ResolutionXOffset, dpi);
        putWord(params, ResolutionYOffset, dpi);
        HGLOBAL info = buildBitmapInfo(params);
        EXPECT_NE(info, 0);
        EXPECT_EQ(writeScanFileHeader(path.c_str(), info, params), 0);
        // The header is already in the file, so the info block is no longer needed and each call
        // frees its own.
        GlobalFree(info);
        return fileOf(path);
    }
    std::string path;
    BYTE params[64];
};

}   // namespace

TEST_F(ScanFileTest, HeaderFiguresOfTheWorkedExamples) {
    struct Case {
        WORD dataType, width, height;
        // offBits is 54 header bytes, the table and the 64-byte parameter copy. For the first case
        // 848 bits are 106 bytes, padded to 108; 108 * 1169 = 126252, and 126 more make 126378.
        DWORD offBits, size;
    } cases[] = {
        {DataTypeMonochrome, 848, 1169, 126, 126378},   // rowBytes 108, image 126252, table 8
        {DataTypeFullColour, 8, 1, 118, 118 + 24},
        {DataTypeGrey4, 8, 1, 134, 134 + 4},   // four entries although 4 bits a pixel
        {DataTypeColour8, 8, 1, 150, 150 + 4},
        {DataTypeColour256, 8, 1, 1142, 1142 + 8},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> file = write(c.dataType, c.width, c.height);
        ASSERT_EQ(file.size(), c.offBits) << "the header ends where the rows start, " << std::hex << c.dataType;
        EXPECT_EQ(getDword(file.data(), 10), c.offBits);
        // The size field already counts the rows, although the file ends at offBits until a page
        // is received.
        EXPECT_EQ(getDword(file.data(), 2), c.size);
        // Resolution is stored in pixels per metre: 100 dpi is 100 / 0.0254, about 3937.
        EXPECT_EQ(getDword(file.data(), 38), 3937u);
        EXPECT_EQ(getDword(file.data(), 42), 3937u);
        EXPECT_TRUE(std::equal(params, params + 64, file.end() - 64)) << "the parameter copy, reserved tail included";
    }
}

TEST_F(ScanFileTest, ColourTablesByType) {
    std::vector<BYTE> grey4 = write(DataTypeGrey4, 8, 1);
    // Four levels spread evenly over 0..255 lie 85 apart. An entry is blue, green, red and a zero
    // byte, so the four take bytes 54 to 69.
    EXPECT_EQ(std::vector<BYTE>(grey4.begin() + 54, grey4.begin() + 70),
              (std::vector<BYTE>{0, 0, 0, 0, 85, 85, 85, 0, 170, 170, 170, 0, 255, 255, 255, 0}));
    std::vector<BYTE> colour64 = write(DataTypeColour64, 8, 1);
    for (int i = 0; i < 64; i++)
        EXPECT_TRUE(std::equal(FixedPalette[i], FixedPalette[i] + 4, colour64.begin() + 54 + 4 * i)) << i;
    // With 8-bit pixels a zero in this field would stand for 256 entries, so the shorter table has
    // to state its 64.
    EXPECT_EQ(getDword(colour64.data(), 46), 64u) << "biClrUsed";
    std::vector<BYTE> colour256 = write(DataTypeColour256, 8, 1);
    EXPECT_TRUE(std::all_of(colour256.begin() + 54, colour256.begin() + 54 + 1024, [](BYTE b) { return b == 0; }))
        << "zeros until the palette is chosen";
}

TEST_F(ScanFileTest, RewritingTheColourTableTouchesNothingElse) {
    std::vector<BYTE> before = write(DataTypeColour256, 8, 1);
    HGLOBAL info = buildBitmapInfo(params);
    BYTE* bytes = static_cast<BYTE*>(GlobalLock(info));
    // The table starts at byte 40 of the bitmap info and at byte 54 of the file, which has the
    // 14-byte file header in front. The running values would show a table written at a shifted
    // offset.
    for (int i = 0; i < 1024; i++) bytes[40 + i] = static_cast<BYTE>(i);
    EXPECT_EQ(rewriteColourTable(path.c_str(), bytes), 0);
    GlobalUnlock(info);
    GlobalFree(info);
    std::vector<BYTE> after = fileOf(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++) {
        // Bytes 54 to 1077 must hold the new table. The headers before it and the parameter copy
        // after it must be as they were.
        BYTE expected = (i >= 54 && i < 54 + 1024) ? static_cast<BYTE>(i - 54) : before[i];
        ASSERT_EQ(after[i], expected) << "byte " << i;
    }
    std::string missing = path + ".none";
    EXPECT_EQ(rewriteColourTable(missing.c_str(), bytes), 66) << "the file must exist";
}

TEST_F(ScanFileTest, WriterFailures) {
    putWord(params, DataTypeOffset, DataTypeMonochrome);
    // A zero handle is what buildBitmapInfo returns when it cannot allocate, as the last case
    // below shows, so the writer has to turn it into a code. A failed lock gives the same 162.
    EXPECT_EQ(writeScanFileHeader(path.c_str(), 0, params), 162);
    HGLOBAL info = buildBitmapInfo(params);
    PlatformInjectFault(FAULT_FILE_CREATE, 0, 1);
    EXPECT_EQ(writeScanFileHeader(path.c_str(), info, params), 65);
    // Two writes go through and the third is cut short, which shows that the copy is written last
    // and that its length is checked too.
    PlatformInjectFault(FAULT_FILE_WRITE_SHORT, 2, 1);
    EXPECT_EQ(writeScanFileHeader(path.c_str(), info, params), 66) << "the parameter copy comes up short";
    PlatformInjectFault(FAULT_GLOBAL_LOCK, 0, 1);
    EXPECT_EQ(writeScanFileHeader(path.c_str(), info, params), 162);
    // Faults are cleared before the info block is freed and before the allocation fault is set, so
    // that one stands alone.
    PlatformClearFaults();
    GlobalFree(info);
    PlatformInjectFault(FAULT_GLOBAL_ALLOC, 0, 1);
    EXPECT_EQ(buildBitmapInfo(params), 0);
    PlatformClearFaults();
}
