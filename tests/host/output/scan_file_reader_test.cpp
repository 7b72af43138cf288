/*
 * The scan file reader: every image type delivered top row first in the
 * writers' pixel kinds, the page's resolution from the parameter copy, and
 * a clear refusal of files that are not whole scan files.
 */
#include "scan_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::PixelKind;
using host::output::ScanFileReader;

// Adds nothing to OutputTest; it gives these tests their own suite name while they use the
// inherited path(), scanFile() and dir_.
class ScanFileReaderTest : public OutputTest {};

// The row the reader must deliver for row y of the built page.
std::vector<uint8_t> expectedRow(const PageRecipe& recipe, uint32_t y) {
    // Built from colourAt() and indexAt(), the pattern that also fills the scan file, so the
    // expectation does not depend on the reader's own unpacking.
    std::vector<uint8_t> row;
    const uint16_t bits = bitCountOf(recipe.dataType);
    if (bits == 1) {
        // One bit a pixel, leftmost pixel in the high bit, set for black. Starting from zeros
        // keeps the bits past the last pixel clear. For width 12, row 0 runs three black, three
        // white, three black, three white, which gives 0xE3 0x80.
        row.assign((recipe.width + 7) / 8, 0);
        for (uint32_t x = 0; x < recipe.width; ++x)
            if (colourAt(recipe, x, y).r == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return row;
    }
    for (uint32_t x = 0; x < recipe.width; ++x) {
        const Colour c = colourAt(recipe, x, y);
        if (bits == 24) {
            row.insert(row.end(), {c.r, c.g, c.b});
        } else {
            // Grey rows carry the level, not the index: index 2 of the four-level table becomes
            // 170. Palette rows carry the index, one byte a pixel even where the file packs two
            // pixels into a byte.
            row.push_back(isGrey(recipe.dataType) ? c.r : static_cast<uint8_t>(indexAt(recipe, x, y)));
        }
    }
    return row;
}

// Any type that is not monochrome, grey or 0x0108 counts as Palette8, so a new type added to
// everyType() would need its case here.
PixelKind kindOf(uint16_t dataType) {
    if (dataType == 0x0001) return PixelKind::Mono1;
    if (isGrey(dataType)) return PixelKind::Grey8;
    return dataType == 0x0108 ? PixelKind::Rgb24 : PixelKind::Palette8;
}

// Widths that leave row padding and partial bytes; a height taller than the
// reader's buffer for the widest rows, so groups of rows meet in the middle.
TEST_F(ScanFileReaderTest, DeliversEveryTypeTopRowFirstInItsPixelKind) {
    for (const TypeCase& type : everyType()) {
        // At 37 pixels a 1-bit row fills 5 bytes of its 8 stored ones; at 2403 a 24-bit row has
        // 7209 bytes of pixels and 3 of padding.
        for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{37, 5}, {2403, 61}}) {
            SCOPED_TRACE(std::string(type.name) + " " + std::to_string(width) + "x" + std::to_string(height));
            PageRecipe recipe{type.dataType, width, height};
            ScanFileReader reader;
            std::string error;
            ASSERT_TRUE(reader.open(scanFile(recipe), error)) << error;
            EXPECT_EQ(reader.info().width, width);
            EXPECT_EQ(reader.info().height, height);
            EXPECT_EQ(reader.info().kind, kindOf(type.dataType));
            EXPECT_EQ(reader.info().dataType, type.dataType);
            // This holds for grey and monochrome pages too, whose tables are reported although
            // their rows do not carry indices. For 0x0108 the table is empty, so the size must be
            // 0.
            EXPECT_EQ(reader.info().palette.size(), tableOf(type.dataType).size());
            std::vector<uint8_t> row;
            for (uint32_t y = 0; y < height; ++y) {
                ASSERT_TRUE(reader.nextRow(row, error)) << "row " << y << ": " << error;
                ASSERT_EQ(row, expectedRow(recipe, y)) << "row " << y;
            }
            // False with an empty error is how a caller tells the end of the page from a failure,
            // so the reader must not set a message here.
            EXPECT_FALSE(reader.nextRow(row, error));
            EXPECT_EQ(error, "") << "the end of the page is no error";
        }
    }
}

TEST_F(ScanFileReaderTest, PaletteComesFromTheColourTable) {
    PageRecipe recipe{0x0101, 8, 2};
    ScanFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(scanFile(recipe), error)) << error;
    ASSERT_EQ(reader.info().palette.size(), 8u);
    // Entry 4 is pure red. A bitmap stores its table entries blue first, so a reader that mixed up
    // the channels would give 0, 0, 255.
    const host::output::Rgb red = reader.info().palette[4];
    EXPECT_EQ((std::vector<int>{red.r, red.g, red.b}), (std::vector<int>{255, 0, 0}));
}

// A monochrome table whose entry 0 is white keeps "bit 1 = black".
TEST_F(ScanFileReaderTest, MonochromeFollowsTheTableNotTheBitValue) {
    PageRecipe recipe{0x0001, 12, 3};
    Bytes file = buildScanFile(recipe);
    // The table starts at 54, after the 14-byte file header and the 40-byte info header, with 4
    // bytes an entry. The loop swaps the three colour bytes and leaves the fourth alone.
    for (int i = 0; i < 3; ++i) std::swap(file[54 + i], file[58 + i]);   // entry 0 white, entry 1 black
    writeBytes(path("swapped.bmp"), file);
    ScanFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path("swapped.bmp"), error)) << error;
    std::vector<uint8_t> row;
    ASSERT_TRUE(reader.nextRow(row, error));
    // The pixel bits are unchanged but each now means the other colour, so the expected row is the
    // complement: 0xE3 0x80 becomes 0x1C 0x7F, and 0x1C 0x70 once the unused bits are cleared.
    std::vector<uint8_t> expected = expectedRow(recipe, 0);
    for (uint8_t& byte : expected) byte = static_cast<uint8_t>(~byte);
    expected[1] &= 0xF0;   // the four bits past the twelfth pixel stay clear
    EXPECT_EQ(row, expected);
}

TEST_F(ScanFileReaderTest, ResolutionIsResolutionTimesZoom) {
    struct Case {
        uint16_t resolutionX, resolutionY, zoomX, zoomY;
        uint32_t xDpi, yDpi;
    };
    // The zoom is a percentage and the result is cut, not rounded: 75 at 150% is 112.5 and must
    // read 112. Cases with different values for x and y show up swapped axes.
    for (const Case& c : {Case{300, 300, 100, 100, 300, 300}, Case{100, 200, 50, 100, 50, 200},
                          Case{75, 75, 50, 150, 37, 112}, Case{600, 400, 200, 200, 1200, 800}}) {
        SCOPED_TRACE(std::to_string(c.resolutionX) + "x" + std::to_string(c.resolutionY) + " at " +
                     std::to_string(c.zoomX) + "%," + std::to_string(c.zoomY) + "%");
        PageRecipe recipe{0x0008, 8, 2, c.resolutionX, c.resolutionY, c.zoomX, c.zoomY};
        ScanFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(scanFile(recipe), error)) << error;
        EXPECT_EQ(reader.info().xDpi, c.xDpi);
        EXPECT_EQ(reader.info().yDpi, c.yDpi);
    }
}

TEST_F(ScanFileReaderTest, RefusesWhatIsNotAWholeScanFile) {
    const PageRecipe grey4{0x0002, 16, 4};
    // The parameter block follows the colour table: 54 + 4 entries of 4 bytes = 70. It is 64 bytes
    // long, so the pixels start at 134.
    const uint32_t params = 54 + tableBytesOf(grey4);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the block's offset is
        // passed in as an argument.
        void (*damage)(Bytes&, uint32_t params);
        const char* reason;
    };
    // Each case damages one thing in an otherwise good file, so the reason can be matched. With
    // width 40, for instance, a 4-bit row needs 20 bytes where the file holds 8.
    const Case cases[] = {
        {"signature", [](Bytes& b, uint32_t) { b[0] = 'X'; }, "not a bitmap file"},
        {"header size", [](Bytes& b, uint32_t) { put32(b, 14, 108); }, "not the 40-byte one"},
        {"bit count", [](Bytes& b, uint32_t) { put16(b, 28, 16); }, "bit count 16"},
        {"compressed", [](Bytes& b, uint32_t) { put32(b, 30, 2); }, "compressed"},
        {"cut short", [](Bytes& b, uint32_t) { b.resize(b.size() - 3); }, "shorter than its headers declare"},
        {"plain bitmap",
         [](Bytes& b, uint32_t p) {
             // Removes the whole block, then corrects the file size at offset 2 and the pixel
             // offset at 10. What remains is a consistent ordinary bitmap, so the size checks
             // cannot refuse it first.
             b.erase(b.begin() + p, b.begin() + p + 64);
             put32(b, 2, static_cast<uint32_t>(b.size()));
             put32(b, 10, p);
         },
         "no parameter block"},
        {"width against image size", [](Bytes& b, uint32_t) { put32(b, 18, 40); }, "does not match its width"},
        {"unknown type", [](Bytes& b, uint32_t p) { put16(b, p, 0x0203); }, "unknown image type 0x0203"},
        {"type against bit count", [](Bytes& b, uint32_t p) { put16(b, p, 0x0008); },
         "image type 0x0008 has 8 bits per pixel, its rows 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = buildScanFile(grey4);
        c.damage(file, params);
        writeBytes(path("bad.bmp"), file);
        ScanFileReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path("bad.bmp"), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Searching backwards from position 0 matches only at the start, so the message must begin
        // with the path.
        EXPECT_EQ(error.rfind(path("bad.bmp"), 0), 0u) << "names the file: " << error;
        std::vector<uint8_t> row;
        // A reader whose open() failed must refuse rows rather than deliver from a file it
        // rejected.
        EXPECT_FALSE(reader.nextRow(row, error));
    }
}

TEST_F(ScanFileReaderTest, NamesTheCauseWhenTheFileCannotBeRead) {
    ScanFileReader reader;
    std::string error;
    EXPECT_FALSE(reader.open(path("missing.bmp"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(reader.open(dir_, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here: a
    // reader that waited would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(reader.open(path("fifo"), error)) << "refused at once, not waited on for a writer";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// 4-level grey has four table entries; index 9 in a row points past them.
TEST_F(ScanFileReaderTest, RefusesAPixelBeyondTheColourTable) {
    const PageRecipe recipe{0x0002, 16, 4};
    Bytes file = buildScanFile(recipe);
    // Rows are stored bottom first, so the top row of four is the last one, three rows of 8 bytes
    // past the pixel offset.
    const size_t topRow = pixelOffsetOf(recipe) + 3 * rowBytesOf(recipe);
    file[topRow + 2] = 0x19;   // pixels 5 and 6 of the top row: 1, then 9
    writeBytes(path("index.bmp"), file);
    ScanFileReader reader;
    std::string error;
    // The headers are sound, so open() succeeds; the bad index is reported only when its row is
    // asked for.
    ASSERT_TRUE(reader.open(path("index.bmp"), error)) << error;
    std::vector<uint8_t> row;
    EXPECT_FALSE(reader.nextRow(row, error));
    // The message counts rows and columns from 1. Byte 2 holds the fifth and sixth pixels, high
    // four bits first, so the 9 is column 6.
    EXPECT_NE(error.find("row 1, column 6: colour index 9 is beyond its colour table of 4 entries"), std::string::npos)
        << error;
}

}   // namespace
}   // namespace outputtest
