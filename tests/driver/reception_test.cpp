/*
 * Image reception against a scripted scanner: rows in the file's bottom-up
 * order, the answers on the wire, the raw area of the colour passes, and
 * every failure with its code and nothing left open.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/library_state.h"
#include "core/scan_params.h"
#include "models/model_profile.h"
#include "page/progress_panel.h"
#include "scan/reception.h"
#include "scan/row_conversion.h"
#include "scan/scan_file.h"
#include "page/page_record.h"
#include "scripted_transfer.h"

// Runs receiveImage against a scripted scanner and reads the rows back from a temporary file;
// convertRow is also tried alone, without file or device. In the reception tests page fills the
// parameters, writes the file header and notes where the pixel data begins, so it has to come
// before receiveImage and rowOfFile. Models with option units receive blocks and the others single
// lines, and tests bound to one form skip themselves on the other. Around each reception test the
// fixture compares open handles and live memory blocks, so a leak on an error path fails the test
// as well.
extern "C" const ResourceTable kdModuleResources;

namespace {

class Reception : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is started once and shared by the tests of this fixture; later calls of SetUp
        // reuse the same instance.
        static HINSTANCE host = PlatformStartHost(4096);
        host_ = host;
        PlatformSetHostResources(&kdModuleResources);
        library.instance = host;
        // The panel is global, so a cancel left by a test that stopped early would otherwise reach
        // the next one.
        progressPanel = ProgressPanel{};
        // A copy, so that page can change the parameters without touching the library's defaults.
        params.assign(library.defaultParamsImage, library.defaultParamsImage + 64);
        char name[] = "/tmp/kd-reception-XXXXXX";
        // mkstemp replaces the X characters in name and creates the file. The descriptor is closed
        // at once because the tests work through the path.
        int fd = mkstemp(name);
        close(fd);
        path = name;
        // Counted at the end of the setup, so that blocks allocated by starting the host are part
        // of the baseline.
        locals_ = PlatformLiveLocalBlocks(0);
        globals_ = PlatformLiveGlobalBlocks();
    }
    void TearDown() override {
        EXPECT_EQ(PlatformOpenDosHandles(), 0u) << "file and device are closed on every path";
        EXPECT_EQ(PlatformLiveLocalBlocks(0), locals_);
        EXPECT_EQ(PlatformLiveGlobalBlocks(), globals_);
        // Runs after a failed assertion too, so a memory ceiling or an injected fault does not
        // carry over to the next test.
        PlatformSetLocalCeiling(host_, 0);
        PlatformClearFaults();
        std::remove(path.c_str());
    }

    bool optionUnits() const { return hasOptionUnits(modelProfile); }

    void page(WORD dataType, WORD width, WORD height, BYTE sequence = LineSequential) {
        putWord(params.data(), DataTypeOffset, dataType);
        putWord(params.data(), AreaWidthOffset, width);
        putWord(params.data(), AreaHeightOffset, height);
        params[ColourSequenceOffset] = sequence;
        HGLOBAL info = buildBitmapInfo(params.data());
        ASSERT_EQ(writeScanFileHeader(path.c_str(), info, params.data()), 0);
        // Has to be freed before the test ends, because TearDown compares the number of live
        // global blocks.
        GlobalFree(info);
        // The file holds nothing but headers at this point, so its size is the offset of the first
        // pixel row.
        dataStart = fileBytes().size();
    }

    std::vector<BYTE> fileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    // The index counts rows as stored, bottom row first. The file must already reach to the end of
    // that row, since the range is taken without a check.
    std::vector<BYTE> rowOfFile(size_t index, size_t rowBytes) const {
        std::vector<BYTE> bytes = fileBytes();
        auto start = bytes.begin() + static_cast<long>(dataStart + index * rowBytes);
        return std::vector<BYTE>(start, start + static_cast<long>(rowBytes));
    }

    HINSTANCE host_ = 0;
    std::vector<BYTE> params;
    std::string path;
    size_t dataStart = 0;
    DWORD locals_ = 0, globals_ = 0;
};

// Taking int lets callers write computed values such as r + 1 in the braces, which a list of BYTE
// would reject as narrowing.
std::vector<BYTE> line(std::initializer_list<int> bytes) { return std::vector<BYTE>(bytes.begin(), bytes.end()); }

}  // namespace

// Colour8 puts two pixels in a byte, the left one in the high nibble. Red 0x80 sets the first
// pixel to entry 4, giving 0x40, and blue 0x01 sets the eighth to entry 2, giving 0x02 in the last
// byte.
TEST(RowConversion, EachTypeBecomesTheFilesPixels) {
    struct Case {
        WORD dataType;
        std::vector<BYTE> lines;    // green, red, blue lines one after another for colour
        std::vector<BYTE> row;
    } cases[] = {
        {DataTypeGrey4, {0x1B, 0xE4}, {0x01, 0x23, 0x32, 0x10}},
        {DataTypeColour8, {0xFF, 0x00, 0x00}, {0x33, 0x33, 0x33, 0x33}},           // all green
        {DataTypeColour8, {0x00, 0x80, 0x01}, {0x40, 0x00, 0x00, 0x02}},           // red first pixel, blue last
        {DataTypeColour64, {0xFF, 0xFF, 0x00}, {7, 7, 7, 7}},                      // yellow
        {DataTypeColour64, {0x40, 0x00, 0x00}, {10, 0, 0, 0}},
        {DataTypeFullColour, {0x10, 0x20, 0x30}, {0x30, 0x10, 0x20}},              // blue, green, red
        {DataTypeGrey256, {0x7F}, {0x7F}},
    };
    for (const Case& c : cases) {
        BYTE p[64] = {};
        putWord(p, DataTypeOffset, c.dataType);
        putWord(p, AreaWidthOffset, 8);
        ScanGeometry g = scanGeometryOf(p);
        // The length follows the test data and not the width of 8, so short lines convert fewer
        // pixels: one byte per plane is a single full colour pixel, but four pixels of Colour64.
        g.planeLineBytes = static_cast<WORD>(g.colour ? c.lines.size() / 3 : c.lines.size());
        // Eight spare bytes of 0xEE follow the expected row, so a write just past its end shows.
        std::vector<BYTE> row(c.row.size() + 8, 0xEE);
        convertRow(g, c.lines.data(), g.planeLineBytes, row.data());
        EXPECT_EQ(std::vector<BYTE>(row.begin(), row.begin() + static_cast<long>(c.row.size())), c.row) << std::hex << c.dataType;
        EXPECT_EQ(row[c.row.size()], 0xEE) << "nothing written past the row";
    }
}

// Sixteen pixels take 2 bytes, padded to a file row of 4. The first scanned line, 01 01, therefore
// ends up in file row 4 as 01 01 00 00, and the fifth in file row 0.
TEST_F(Reception, MonochromeRowsGoBottomUpAndOnlyBlocksWithoutTheEndFlagAreAnswered) {
    if (!optionUnits()) GTEST_SKIP() << "block transfer";
    page(DataTypeMonochrome, 16, 5);
    ScriptedTransfer scanner;
    scanner.chunks = {
        {blockBytes(0x00, 2, {line({0x01, 0x01}), line({0x02, 0x02})}), true},
        {blockBytes(0x00, 2, {line({0x03, 0x03}), line({0x04, 0x04})}), true},
        {blockBytes(0x20, 2, {line({0x05, 0x05})}), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    EXPECT_EQ(scanner.answers, (std::vector<BYTE>{0x06, 0x06})) << "no answer after the end flag";
    // The count travels as a single byte in the ESC d command, which limits it to 1 through 255.
    ASSERT_GT(scanner.linesPerBlock, 0);
    EXPECT_LE(scanner.linesPerBlock, 255);
    // Scanned row r (0 = top) lies at row areaHeight - 1 - r of the file.
    for (int r = 0; r < 5; r++)
        EXPECT_EQ(rowOfFile(4 - r, 4), line({r + 1, r + 1, 0, 0})) << "scanned row " << r;
    EXPECT_EQ(fileBytes().size(), dataStart + 5 * 4);
    // The block size must be sent ahead of ESC G, as the scripted scanner's blocks depend on it.
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 5),
              (std::vector<BYTE>{0x1B, 'd', static_cast<BYTE>(scanner.linesPerBlock), 0x1B, 'G'}));
}

// Four lines make one group and leave one over. Were that line carried into the next block, the
// second row would be built from g2, g2, r2 and its colours would shift; the expected 0x31, 0x11,
// 0x21 shows that grouping starts afresh with each block.
TEST_F(Reception, AColourBlockConvertsOnlyWholeGroupsOfThreeLines) {
    if (!optionUnits()) GTEST_SKIP() << "block transfer";
    page(DataTypeFullColour, 8, 2);
    ScriptedTransfer scanner;
    std::vector<BYTE> g(8, 0x10), r(8, 0x20), b(8, 0x30), g2(8, 0x11), r2(8, 0x21), b2(8, 0x31);
    scanner.chunks = {
        {blockBytes(0x00, 8, {g, r, b, g2}), true},   // the fourth line is a remainder and is dropped
        {blockBytes(0x20, 8, {g2, r2, b2}), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    // With a height of 2, file row 1 is the top of the page. Eight pixels of 3 bytes give 24,
    // already a multiple of four, so there is no padding.
    std::vector<BYTE> top = rowOfFile(1, 24), bottom = rowOfFile(0, 24);
    EXPECT_EQ(std::vector<BYTE>(top.begin(), top.begin() + 3), line({0x30, 0x10, 0x20}));
    EXPECT_EQ(std::vector<BYTE>(bottom.begin(), bottom.begin() + 3), line({0x31, 0x11, 0x21}));
}

TEST_F(Reception, PageSequentialColourKeepsTheRawPlanesBehindTheImageArea) {
    if (!optionUnits()) GTEST_SKIP() << "block transfer";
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
    // The area for the finished image is kept free in front, and the raw planes start right behind
    // it.
    size_t rawStart = dataStart + geometry.imageBytes;
    ASSERT_EQ(bytes.size(), rawStart + 6);
    // Raw lines stay in the order of arrival, top line first and plane after plane, without
    // padding: 3 planes of 2 lines at 1 byte make the 6 bytes.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + static_cast<long>(rawStart), bytes.end()), line({0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2}));
}

// The scanner's reply to the cancel decides the result: 0x06 confirms it and gives 129, while 0x15
// gives 2.
TEST_F(Reception, ACancelIsSentAfterABlockWithoutTheEndFlag) {
    if (!optionUnits()) GTEST_SKIP() << "block transfer";
    struct Case {
        BYTE reply;
        ResultCode result;
    } cases[] = {{0x06, 129}, {0x15, 2}};
    for (const Case& c : cases) {
        page(DataTypeMonochrome, 8, 4);
        ScriptedTransfer scanner;
        scanner.cancelReply = c.reply;
        scanner.chunks = {{blockBytes(0x00, 1, {line({1}), line({2})}), true}, {blockBytes(0x20, 1, {line({3}), line({4})}), true}};
        ASSERT_TRUE(scanner.install());
        progressPanel.cancelRequested = 1;
        EXPECT_EQ(receiveImage(path.c_str(), params.data()), c.result);
        // The cancel byte takes the place of the acknowledgement 0x06, and the second block is not
        // answered at all.
        EXPECT_EQ(scanner.answers, std::vector<BYTE>{0x18});
        progressPanel.cancelRequested = 0;
    }
}

TEST_F(Reception, TransferFaultsEndWithTheirCodes) {
    if (!optionUnits()) GTEST_SKIP() << "block transfer";
    // A valid block for the page of 8 by 2 pixels used below. Byte 0 is the lead byte, bytes 2 and
    // 3 hold the bytes per line and bytes 4 and 5 the number of lines, low byte first; each faulty
    // copy departs from it in one place.
    std::vector<BYTE> good = blockBytes(0x20, 1, {line({1}), line({2})});
    std::vector<BYTE> badLead = good, noLineBytes = good, wrongLineBytes = good, tooMany = good;
    badLead[0] = 0x03;
    noLineBytes[2] = 0;
    wrongLineBytes[2] = 2;
    tooMany[4] = 3;             // more lines than the page has left
    // The header still promises two lines of 1 byte, but just one byte follows.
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

// Each step shows which failure wins when several are possible. The existing file gets as far as
// the device and yields 33 or 34, whereas a missing file yields 65 even though the device would
// refuse raw mode.
TEST_F(Reception, OpeningFailuresComeInTheirOrder) {
    page(DataTypeMonochrome, 8, 2);
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 33) << "no device installed";
    {
        FakeDevice device;
        device.refuseRaw = true;
        ASSERT_TRUE(device.install());
        EXPECT_EQ(receiveImage(path.c_str(), params.data()), 34);
        std::string missing = path + ".missing";
        EXPECT_EQ(receiveImage(missing.c_str(), params.data()), 65) << "the file comes before the device";
    }
    // The ceiling is lowered to 2048 bytes if more than that is free. TearDown sets it back to 0.
    PlatformSetLocalCeiling(host_, PlatformLocalFreeTotal(host_) > 2048 ? 2048 : 0);
    putWord(params.data(), AreaWidthOffset, 4096);   // a row and a line of 512 bytes each
    // At one byte per pixel a line of 4096 pixels needs 4096 bytes, twice the lowered ceiling.
    page(DataTypeGrey256, 4096, 2);
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 162) << "the near buffer does not fit";
}

// The end mask 0x2C contains the bit 0x20, so a check for that bit alone would stop after the very
// first green line. The page runs on through all six lines, and five of them are acknowledged.
TEST_F(Reception, EarlierGenerationLinesEndThePageOnlyWithTheWholeMask) {
    if (optionUnits()) GTEST_SKIP() << "line transfer";
    page(DataTypeFullColour, 8, 2);
    ScriptedTransfer scanner;
    std::vector<BYTE> g(8, 0x10), r(8, 0x20), b(8, 0x30);
    // 0x20 alone does not end a line-sequential colour page: 0x2C does.
    scanner.chunks = {
        {lineBytesWithHeader(0x20, g), true}, {lineBytesWithHeader(0x00, r), true}, {lineBytesWithHeader(0x00, b), true},
        {lineBytesWithHeader(0x00, g), true}, {lineBytesWithHeader(0x00, r), true}, {lineBytesWithHeader(0x2C, b), true},
    };
    ASSERT_TRUE(scanner.install());
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 0);
    EXPECT_EQ(scanner.answers, std::vector<BYTE>(5, 0x06)) << "every line but the last is acknowledged";
    // Line transfer has no block size to set, so ESC G is the first command on the wire.
    EXPECT_EQ(std::vector<BYTE>(scanner.device().written.begin(), scanner.device().written.begin() + 2), line({0x1B, 'G'}));
    std::vector<BYTE> top = rowOfFile(1, 24);
    EXPECT_EQ(std::vector<BYTE>(top.begin(), top.begin() + 3), line({0x30, 0x10, 0x20}));
}

// The page has 3 lines and the cancel is already pending when the first arrives. A single 0x18 as
// the whole list of answers shows that reception stops there and does not acknowledge the second
// line.
TEST_F(Reception, EarlierGenerationCancelAfterALine) {
    if (optionUnits()) GTEST_SKIP() << "line transfer";
    page(DataTypeMonochrome, 8, 3);
    ScriptedTransfer scanner;
    scanner.chunks = {{lineBytesWithHeader(0x00, line({1})), true}, {lineBytesWithHeader(0x00, line({2})), true}};
    ASSERT_TRUE(scanner.install());
    progressPanel.cancelRequested = 1;
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 129);
    EXPECT_EQ(scanner.answers, std::vector<BYTE>{0x18});
    progressPanel.cancelRequested = 0;
}
