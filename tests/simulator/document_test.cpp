// Documents from image files, and their placement at physical size.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "document_files.h"
#include "scanner_link.h"

using namespace simtest;
using simtest::bitmapFile;
using simtest::putLe;
using simtest::tempPath;
using simtest::writeFile;
using simulator::RgbImage;

namespace {

// Pixels lie row after row, three bytes each, so pixel (x, y) starts at (y * width + x) * 3. For a
// 2 x 2 picture, (1, 1) starts at byte 9. There is no range check: x and y must be inside the
// image, so callers first assert that the load succeeded.
std::string pixelHex(const RgbImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = &image.pixels[(y * image.width + x) * 3];
    return hex({p[0], p[1], p[2]});
}

// One encoding of the shared 2 x 2 picture. `rows` is in file order with each row padded to a
// multiple of four bytes; `table` stays empty at 24 bits per pixel.
struct BmpCase {
    const char* name;
    int32_t height;   // negative: top-down
    uint16_t bits;
    Bytes table, rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BmpCase. A failing case then prints its name instead of a dump of its bytes.
void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }

// The parameterised tests register under "Depths/BmpFiles", which keeps them apart from the plain
// TEST(BmpFiles, ...) cases below that don't use this fixture.
class BmpFiles : public ::testing::TestWithParam<BmpCase> {};

// Every case holds a 2 x 2 picture: top row red, blue; bottom row white, black.
TEST_P(BmpFiles, DecodeToTheSamePicture) {
    const BmpCase& c = GetParam();
    // The case name is part of the path, so cases run at the same time don't overwrite each
    // other's file.
    const std::string path = tempPath(std::string(c.name) + ".bmp");
    // 3937 pixels per metre is 99.9998 dpi. The check for 100 below therefore needs the loader to
    // round; cutting off the fraction would give 99.
    writeFile(path, bitmapFile(2, c.height, c.bits, c.table, c.rows, 3937));
    RgbImage image;
    std::string error;
    ASSERT_TRUE(simulator::loadImageFile(path, image, &error)) << error;
    // The size checks are fatal because pixelHex would index outside the pixels of a smaller
    // image.
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 2u);
    EXPECT_EQ(pixelHex(image, 0, 0), "FF 00 00");
    EXPECT_EQ(pixelHex(image, 1, 0), "00 00 FF");
    EXPECT_EQ(pixelHex(image, 0, 1), "FF FF FF");
    EXPECT_EQ(pixelHex(image, 1, 1), "00 00 00");
    EXPECT_EQ(image.dpiX, 100);
    std::remove(path.c_str());
}

// Entries are blue, green, red, 0, so index 0 is red, 1 blue, 2 white and 3 black.
const Bytes fourColours = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};

// Bottom-up cases store the white and black row first, the top-down case the red and blue one. A
// 24-bit row has 6 bytes of pixels and 2 of padding. At 4 bits the left pixel is the high half of
// the byte: 0x23 is white (2), then black (3).
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpFiles,
    ::testing::Values(
        BmpCase{"Bits24BottomUp", 2, 24, {}, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}},
        BmpCase{"Bits24TopDown", -2, 24, {}, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}},
        BmpCase{"Bits8", 2, 8, fourColours, {2, 3, 0, 0, 0, 1, 0, 0}},
        BmpCase{"Bits4", 2, 4, fourColours, {0x23, 0, 0, 0, 0x01, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table makes 0 black and 1 white, and the highest bit is the leftmost pixel. 0xAA is
// 10101010, so pixel 0 is white and pixel 1 black; the top bit of 0x80 is pixel 8, white. Two more
// bytes pad the row to four. The null error pointer shows that a caller may do without the reason.
TEST(BmpFiles, OneBitUsesItsColourTable) {
    const std::string path = tempPath("bits1.bmp");
    // 9 pixels wide: the ninth pixel is in the second byte
    writeFile(path, bitmapFile(9, 1, 1, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, {0xAA, 0x80, 0, 0}, 0));
    RgbImage image;
    ASSERT_TRUE(simulator::loadBmp(path, image, nullptr));
    EXPECT_EQ(pixelHex(image, 0, 0), "FF FF FF");
    EXPECT_EQ(pixelHex(image, 1, 0), "00 00 00");
    EXPECT_EQ(pixelHex(image, 8, 0), "FF FF FF");
    EXPECT_EQ(image.dpiX, 0) << "no dpi in the header";
    std::remove(path.c_str());
}

TEST(BmpFiles, RejectsDamagedFiles) {
    const std::string path = tempPath("bad.bmp");
    // Four rows of 12 bytes need 48 bytes of pixels, and the file holds 10.
    Bytes truncated = bitmapFile(4, 4, 24, {}, Bytes(10, 0), 0);
    Bytes compressed = bitmapFile(2, 2, 8, fourColours, Bytes(8, 0), 0);
    // Offset 30 is the compression field, and 1 means run-length coding. The eight row bytes are
    // the right amount for an uncompressed 2 x 2 picture, so this field is the one thing wrong
    // with the file.
    putLe(compressed, 30, 1, 4);
    for (const Bytes& file : {truncated, compressed, Bytes{'B', 'M', 0}}) {
        writeFile(path, file);
        RgbImage image;
        std::string error;
        EXPECT_FALSE(simulator::loadImageFile(path, image, &error));
        EXPECT_FALSE(error.empty());
    }
    // With the files gone, the last check covers a path that can't be opened at all.
    std::remove(path.c_str());
    std::string error;
    RgbImage image;
    EXPECT_FALSE(simulator::loadImageFile(tempPath("missing.png"), image, &error));
}

// Depth, colour type and interlacing keep PngLayout's defaults: 8-bit RGB, not interlaced. `rgb`
// holds h rows of w * 3 bytes without filter bytes, since libpng adds those itself. A ppm of 0
// leaves the resolution out of the file.
void writePng(const std::string& path, uint32_t w, uint32_t h, const Bytes& rgb, uint32_t ppm) {
    simtest::PngLayout layout;
    layout.width = w;
    layout.height = h;
    layout.pixelsPerMeter = ppm;
    simtest::writePngFile(path, layout, rgb);
}

// A PNG file made chunk by chunk, so that its header may declare anything.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes chunk(4);
    putLe(chunk, 0, 0, 4);
    // PNG numbers have the most significant byte first, so putLe can't write them. The length
    // counts the data alone, without the type or the CRC.
    for (int i = 0; i < 4; ++i) chunk[i] = uint8_t(data.size() >> (24 - 8 * i));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the separate body.
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    return chunk;
}

// `raw` is what the rows decompress to, filter bytes included, and isn't compared with the width
// and height, so the two may disagree. The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 +
// 4 = 25, so IDAT starts at byte 33 and its compressed data at 33 + 8. The tests below cut and
// alter files at these offsets.
Bytes handMadePng(uint32_t width, uint32_t height, const Bytes& raw) {
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The last three bytes stay 0: standard compression, standard filtering, no interlacing.
    Bytes ihdr(13, 0);
    for (int i = 0; i < 4; ++i) ihdr[i] = uint8_t(width >> (24 - 8 * i)), ihdr[4 + i] = uint8_t(height >> (24 - 8 * i));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // RGB
    Bytes compressed(compressBound(uLong(raw.size())));
    // compress() reads the buffer's capacity from `length` and writes back the size it used. The
    // buffer is cut to that size, or the chunk would end in unused bytes.
    uLongf length = uLongf(compressed.size());
    compress(compressed.data(), &length, raw.data(), uLong(raw.size()));
    compressed.resize(length);
    for (const Bytes& chunk : {pngChunk("IHDR", ihdr), pngChunk("IDAT", compressed), pngChunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// Unfiltered RGB rows for handMadePng, each pixel's bytes from `value`.
Bytes rgbRows(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t x, uint32_t y)>& value) {
    // `value` gets a byte index as its x, not a pixel index: pixel 1 asks for x = 3, 4 and 5. Each
    // row takes 1 + 3 * width bytes, 121 for a width of 40.
    Bytes rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);   // the row's filter byte: none
        for (uint32_t x = 0; x < width * 3; ++x) rows.push_back(value(x, y));
    }
    return rows;
}

// A header of 1,000,000 x 1,000,000 pixels in a file of a few dozen bytes
// is refused from the header alone, before a row is made for it.
TEST(PngFiles, RefuseAHugeDeclaredSizeBeforeAllocating) {
    const std::string path = tempPath("huge.png");
    const Bytes file = handMadePng(1000000, 1000000, Bytes(4, 0));
    // Guards the premise of the test: the file stays tiny whatever size its header declares.
    EXPECT_LT(file.size(), 80u);
    writeFile(path, file);
    RgbImage image;
    std::string error;
    EXPECT_FALSE(simulator::loadImageFile(path, image, &error));
    // The message must name the declared size, which ties the refusal to the header and not to the
    // missing row data.
    EXPECT_NE(error.find("1000000x1000000"), std::string::npos) << error;
    EXPECT_FALSE(simulator::Document::fromFile(path, 0, &error));
    // The accepted side of the limit: one complete row of 65535 pixels, so that nothing but the
    // width could make the loader refuse it.
    Bytes widest(1 + 65535 * 3, 0x7F);
    widest[0] = 0;   // the row's filter byte: none
    writeFile(path, handMadePng(65535, 1, widest));
    EXPECT_TRUE(simulator::loadImageFile(path, image, &error)) << "65535 is the limit: " << error;
    std::remove(path.c_str());
}

// Damage found while the rows are decoded fails the read with a reason;
// under the sanitizers it also shows that nothing made before the failure
// is left behind.
TEST(PngFiles, RejectTruncatedOrDamagedFiles) {
    const std::string path = tempPath("damaged.png");
    const Bytes rows = rgbRows(40, 40, [](uint32_t x, uint32_t y) { return uint8_t(x * 7 + y * 13); });
    const Bytes good = handMadePng(40, 40, rows);
    Bytes badData = good;
    // 33 + 8 is the first compressed byte, so this changes the one 20 bytes further on.
    badData[33 + 8 + 20] ^= 0x55;   // inside the compressed rows (the CRC no longer matches)
    Bytes badCompression = good;
    // The second zlib header byte holds check bits computed over both header bytes, so inverting
    // it makes the header invalid.
    badCompression[33 + 8 + 1] ^= 0xFF;   // the zlib header
    // The first cut leaves 30 bytes of compressed rows. The second, at byte 20, falls inside the
    // IHDR data, just after the width.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {{"truncated in the rows", Bytes(good.begin(), good.begin() + 33 + 8 + 30)},
                 {"truncated in the header", Bytes(good.begin(), good.begin() + 20)},
                 {"damaged rows", badData},
                 {"damaged compression", badCompression}};
    for (const auto& c : cases) {
        writeFile(path, c.file);
        RgbImage image;
        std::string error;
        EXPECT_FALSE(simulator::loadImageFile(path, image, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The control: the same file without damage loads, so the failures above come from the changes
    // made to it.
    writeFile(path, good);
    RgbImage image;
    EXPECT_TRUE(simulator::loadImageFile(path, image, nullptr)) << "the undamaged file reads";
    // Row 2 starts at 2 * 121; its filter byte and the three bytes of pixel 0 come before pixel 1,
    // hence + 4. The formula gives 47, 54 and 61 there, or "2F 36 3D".
    EXPECT_EQ(pixelHex(image, 1, 2), hex({rows[2 * 121 + 4], rows[2 * 121 + 5], rows[2 * 121 + 6]}));
    std::remove(path.c_str());
}

// A file that stops giving rows during a scan (damaged or cut after it was
// checked) stops the scan: nothing more is sent, and the transcript says why.
TEST(ImageDocuments, AFileThatFailsDuringTheScanStopsIt) {
    const Bytes png = handMadePng(40, 40, rgbRows(40, 40, [](uint32_t x, uint32_t y) { return uint8_t(x * 5 + y); }));
    const Bytes bmp = bitmapFile(40, 40, 24, {}, Bytes(40 * 3 * 40, 0x80), 3937);
    // The PNG keeps 40 bytes of its compressed rows. The bitmap keeps 10 of its 40 rows, and as it
    // is stored bottom-up, those are the lowest rows of the picture.
    const struct {
        const char* name;
        Bytes file;
        size_t cutTo;
    } cases[] = {{"png", png, 33 + 8 + 40}, {"bmp", bmp, 54 + 40 * 3 * 10}};
    for (const auto& c : cases) {
        const std::string path = tempPath(std::string("cut-later.") + c.name);
        writeFile(path, c.file);
        std::string error;
        simulator::ScannerConfig config;
        // The document has to be made while the file is whole, because the test is about damage
        // that appears afterwards. The file is cut before the scan starts.
        config.document = simulator::Document::fromFile(path, 100, &error);
        ASSERT_TRUE(config.document) << error;
        writeFile(path, Bytes(c.file.begin(), c.file.begin() + long(c.cutTo)));
        simulator::VirtualScanner s(config);
        ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 40, 40}));
        const std::vector<Unit> units = receivePage(s, 40, 4);
        // 40 lines in blocks of 4 would make ten units, so fewer than ten means that the page
        // wasn't completed.
        EXPECT_LT(units.size(), 10u) << c.name << ": the scan stopped early";
        EXPECT_FALSE(s.transferring()) << c.name;
        const std::string transcript = s.transcript().text();
        EXPECT_NE(transcript.find("document unreadable"), std::string::npos) << c.name << "\n" << transcript;
        std::remove(path.c_str());
    }
}

// A PNG's rows are decoded ahead of the scan; a scan cancelled part way
// leaves nothing behind, and the next one reads the document from the top.
TEST(ImageDocuments, ACancelledPngScanLeavesTheDocumentReadable) {
    const std::string path = tempPath("cancelled.png");
    writeFile(path, handMadePng(64, 300, rgbRows(64, 300, [](uint32_t x, uint32_t y) { return uint8_t(x + y); })));
    std::string error;
    simulator::ScannerConfig config;
    config.document = simulator::Document::fromFile(path, 100, &error);
    ASSERT_TRUE(config.document) << error;
    simulator::VirtualScanner s(config);
    ASSERT_TRUE(downloadScan(s, 0x00, 8, 100, {0, 0, 64, 300}));
    // Two lines per block keep the first block small, leaving nearly all of the 300 rows unsent
    // when the scan is cancelled.
    ASSERT_EQ(setting(s, 'd', {2}), "06 06");
    s.receive(Bytes{0x1B, 'G'}.data(), 2);
    // The first block is 6 bytes of header and two lines of 64 one-byte pixels, 134 bytes in all.
    EXPECT_EQ(takeAll(s).size(), 6u + 2 * 64);
    // The cancel byte goes out where the block's acknowledgement would, and is itself
    // acknowledged.
    EXPECT_EQ(exchange(s, {0x18}), "06") << "cancelled after the first block";
    EXPECT_FALSE(s.transferring());
    const std::vector<Unit> page = receivePage(s, 300, 255);
    // 300 lines at up to 255 a block arrive as 255 and 45.
    ASSERT_EQ(page.size(), 2u);
    // row 0 of the page is picture row 0: grey of (x, x + 1, x + 2) at x = 0
    EXPECT_EQ(page[0].lines[0].substr(0, 2), hex({simulator::luminance(0, 1, 2)}));
    std::remove(path.c_str());
}

// A 16 x 1 picture at 50 dpi (0.32 in): left half red, right half green.
// Scanned at 100 dpi every picture pixel gives two output pixels, and
// beyond the picture the scanner sees white.
TEST(ImageDocuments, PngIsScannedAtItsPhysicalSize) {
    const std::string path = tempPath("halves.png");
    Bytes rgb;
    for (int x = 0; x < 16; ++x) {
        const Bytes px = x < 8 ? Bytes{0xFF, 0, 0} : Bytes{0, 0xFF, 0};
        rgb.insert(rgb.end(), px.begin(), px.end());
    }
    writePng(path, 16, 1, rgb, 1969);   // 50.01 dpi
    std::string error;
    simulator::ScannerConfig config;
    config.document = simulator::Document::fromFile(path, 0, &error);
    ASSERT_TRUE(config.document) << error;
    simulator::VirtualScanner s(config);
    // The area starts 8 output pixels in and is 32 wide, so it begins inside the red half and runs
    // past the picture's right edge at output pixel 32.
    ASSERT_TRUE(downloadScan(s, 2, 8, 100, {8, 0, 32, 1}));
    // The single row arrives as three lines, one for each colour: green first, then red. The third
    // isn't compared.
    const std::vector<Unit> units = receivePage(s, 3);
    ASSERT_EQ(units.size(), 1u);
    // output pixels 8..39: picture pixels 4..19; 4..7 red, 8..15 green, then white
    std::string green, red;
    for (int i = 0; i < 32; ++i) {
        // Two output pixels share a picture pixel: i = 0 gives 4 (red), i = 8 gives 8 (the first
        // green) and i = 24 gives 16 (the first beyond the picture). White is FF in both lines, so
        // a line reads 00 just where the picture has the other colour.
        const int picture = (8 + i) / 2;
        const bool isRed = picture < 8, isGreen = picture >= 8 && picture < 16;
        green += std::string(i ? " " : "") + (isRed ? "00" : "FF");
        red += std::string(i ? " " : "") + (isGreen ? "00" : "FF");
    }
    EXPECT_EQ(units[0].lines[0], green);
    EXPECT_EQ(units[0].lines[1], red);
    std::remove(path.c_str());
}

// At the file's own 100 dpi both pixels would end within 0.02 inch and the first position checked
// would be white paper. Black there shows that the override took effect.
TEST(ImageDocuments, DpiOverrideReplacesTheFilesOwn) {
    const std::string path = tempPath("override.png");
    writePng(path, 2, 1, {0, 0, 0, 0xFF, 0xFF, 0xFF}, 3937);
    auto doc = simulator::Document::fromFile(path, 1, nullptr);   // 1 dpi: each pixel an inch wide
    ASSERT_TRUE(doc);
    const uint64_t inch = simulator::PositionUnitsPerInch;
    EXPECT_EQ(doc->colourAt(inch / 2, 0), (simulator::Rgb{0, 0, 0}));
    EXPECT_EQ(doc->colourAt(inch + inch / 2, 0), (simulator::Rgb{255, 255, 255}));
    std::remove(path.c_str());
}

// The header must bring its own closing whitespace character, since the raster follows it
// directly.
Bytes ppmFile(const std::string& header, const Bytes& raster) {
    Bytes b(header.begin(), header.end());
    b.insert(b.end(), raster.begin(), raster.end());
    return b;
}

// `raster` holds the samples as stored in the file, and `first` and `second` the pixels expected
// after scaling to 8 bits, in pixelHex's form.
struct PpmCase {
    const char* name;
    std::string header;
    Bytes raster;
    // pixels 0 and 1 of the 2 x 1 picture
    const char* first;
    const char* second;
};

void PrintTo(const PpmCase& c, std::ostream* os) { *os << c.name; }

class PpmFiles : public ::testing::TestWithParam<PpmCase> {};

TEST_P(PpmFiles, DecodeToEightBitRgb) {
    const PpmCase& c = GetParam();
    const std::string path = tempPath(std::string(c.name) + ".ppm");
    writeFile(path, ppmFile(c.header, c.raster));
    RgbImage image;
    std::string error;
    ASSERT_TRUE(simulator::loadImageFile(path, image, &error)) << error;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(image.dpiX, 0) << "PPM carries no resolution";
    EXPECT_EQ(pixelHex(image, 0, 0), c.first);
    EXPECT_EQ(pixelHex(image, 1, 0), c.second);
    std::remove(path.c_str());
}

// Samples are scaled from the file's maximum to 255: with 15, a 5 becomes 5 * 255 / 15 = 85, hex
// 55. 16-bit samples have the high byte first, and 0x1234 of 65535 becomes 0x12. One whitespace
// character ends the header, so in the oddly spaced case the raster begins right after the space
// that follows 255.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PpmFiles,
    ::testing::Values(PpmCase{"Colour", "P6\n2 1\n255\n", {0xFF, 0x00, 0x80, 0x01, 0x02, 0x03}, "FF 00 80", "01 02 03"},
                      PpmCase{"CommentsAndOddSpacing",
                              "P6 # made by hand\n# another\n 2\t1 255 ",
                              {0x10, 0x20, 0x30, 0x40, 0x50, 0x60},
                              "10 20 30",
                              "40 50 60"},
                      PpmCase{"Grey", "P5\n2 1\n255\n", {0x00, 0xC8}, "00 00 00", "C8 C8 C8"},
                      PpmCase{"GreyOfSixteenLevels", "P5\n2 1\n15\n", {0x0F, 0x05}, "FF FF FF", "55 55 55"},
                      PpmCase{"SixteenBitSamples",
                              "P6\n2 1\n65535\n",
                              {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x01, 0x01, 0x80, 0x80, 0x12, 0x34},
                              "FF 00 80",
                              "01 80 12"}),
    [](const auto& info) { return std::string(info.param.name); });

// Most cases break one rule each. "truncated" is one byte short of six, "large-maxval" exceeds the
// format's 65535 but has enough bytes for two 16-bit samples, and the width in "huge-size" doesn't
// fit in 32 bits.
TEST(PpmFiles, RejectsDamagedOrUnsupportedFiles) {
    const struct {
        const char* name;
        std::string header;
        Bytes raster;
    } cases[] = {{"truncated", "P6\n2 1\n255\n", {1, 2, 3, 4, 5}},
                 {"ascii", "P3\n2 1\n255\n", {}},
                 {"zero-maxval", "P5\n2 1\n0\n", {1, 2}},
                 {"large-maxval", "P5\n2 1\n70000\n", {1, 2, 3, 4}},
                 {"zero-width", "P5\n0 1\n255\n", {}},
                 {"no-size", "P5\n# only a comment\n", {}},
                 {"huge-size", "P5\n99999999999 1\n255\n", {1}}};
    for (const auto& c : cases) {
        const std::string path = tempPath(std::string("bad-") + c.name + ".ppm");
        writeFile(path, ppmFile(c.header, c.raster));
        RgbImage image;
        std::string error;
        EXPECT_FALSE(simulator::loadImageFile(path, image, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        std::remove(path.c_str());
    }
}

// With no dpi in the file the document takes the one it is given: at 1 dpi
// each pixel is an inch wide.
TEST(ImageDocuments, PpmIsPlacedAtTheDpiItIsGiven) {
    const std::string path = tempPath("placed.ppm");
    writeFile(path, ppmFile("P5 2 1 255\n", {0x00, 0xFF}));
    auto doc = simulator::Document::fromFile(path, 1, nullptr);
    ASSERT_TRUE(doc);
    // Positions are in units of 1/PositionUnitsPerInch inch. Adding half an inch samples the
    // middle of a pixel, away from the edges where rounding could pick its neighbour.
    const uint64_t inch = simulator::PositionUnitsPerInch;
    EXPECT_EQ(doc->colourAt(inch / 2, 0), (simulator::Rgb{0, 0, 0}));
    EXPECT_EQ(doc->colourAt(inch + inch / 2, 0), (simulator::Rgb{255, 255, 255}));
    // The picture is two inches wide, so 2.5 inches lies to the right of it.
    EXPECT_EQ(doc->colourAt(2 * inch + inch / 2, 0), (simulator::Rgb{255, 255, 255})) << "beyond it, white";
    std::remove(path.c_str());
}

}   // namespace
