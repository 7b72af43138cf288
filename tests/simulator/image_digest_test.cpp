// The delivered image of a table of scans, reduced to a digest of every
// unit the scanner sends (header, data and end flags).  The digests were
// taken from the straightforward per-pixel sampling and processing, so any
// faster path through the image side must deliver the very same bytes.
// A digest that differs prints the one now delivered.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "delivered_digest.h"

using simtest::area;
using simtest::dpi;
using simulator::Document;
using simulator::Generation;
using simulator::ImageTransfer;
using simulator::RgbImage;
using simulator::ScanSettings;

namespace {

// A photograph-like image: smooth gradients crossed by sharp-edged bars, so
// that both neighbouring samples and whole runs differ.
RgbImage pattern(uint32_t width, uint32_t height, double dpiX, double dpiY) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.dpiX = dpiX;
    image.dpiY = dpiY;
    image.pixels.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 3];
            // Cells of 7 by 5 pixels, of which each third along a row or column is a bar: in row
            // 0, x 0 to 6 lies in a bar, x 7 to 20 does not, and x 21 to 27 does again. From one
            // row of cells to the next the bars shift by one cell, like a staircase.
            const bool bar = (x / 7 + y / 5) % 3 == 0;
            p[0] = uint8_t(bar ? 20 : x * 255 / width);
            p[1] = uint8_t(bar ? 230 : y * 255 / height);
            // Blue ignores the bars and climbs by 37 a column, wrapping past 255: in row 0 column
            // 6 has 222 and column 7 has 3. No two neighbours along a row are equal, so a sample
            // taken one column off is noticed.
            p[2] = uint8_t((x * 37 + y * 11) & 0xFF);
        }
    return image;
}

// The documents are given as functions, so that each test asks for its own when it runs and the
// case table holds no document while gtest registers it.
std::shared_ptr<const Document> chartDocument() { return Document::testChart(); }
std::shared_ptr<const Document> imageAt72Dpi() { return Document::fromImage(pattern(300, 200, 72, 72), 0); }
// uneven, fractional dpi on each axis
std::shared_ptr<const Document> imageAtOddDpi() { return Document::fromImage(pattern(173, 251, 96.5, 133.3), 0); }

// One scan and its expected digest. set gets a default ScanSettings, so a case names only what
// differs from the defaults; name must be unique and free of punctuation, since it becomes the
// gtest name.
struct DigestCase {
    const char* name;
    std::function<std::shared_ptr<const Document>()> document;
    Generation generation;
    std::function<void(ScanSettings&)> set;
    const char* digest;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

// Applies the case's settings to the defaults, fetches its document and hands both to the simtest
// function of the same name. That call needs its qualifier; without it the name would mean this
// one-argument function.
std::string deliveredDigest(const DigestCase& c) {
    ScanSettings settings;
    c.set(settings);
    return simtest::deliveredDigest(c.generation, settings, c.document());
}

class DeliveredImage : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DeliveredImage, MatchesTheRecordedDigest) { EXPECT_EQ(deliveredDigest(GetParam()), GetParam().digest); }

// The two generations frame the same image differently, Option in blocks of lines and Earlier line
// by line, so equal settings give different digests: PatchesColour600 and EarlierLineSequential
// share patchesAt600 and differ only in this.
constexpr Generation Option = Generation::OptionUnit;
constexpr Generation Earlier = Generation::Earlier;

// Windows on the chart's features at 600 dpi: the patches and steps, the
// line pairs, and the large lines of text (Latin and Japanese).
void patchesAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 300, 620, 1600, 400); }
void gratingsAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 3340, 3420, 1360, 240); }
void textAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 340, 4840, 1040, 220); }
// The grey steps, ramp, spectrum and colour wheel at 150 dpi, where every tone shows.
void tonesAt150(ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 224, 1240, 440); }

// Within a lambda the comma operator runs the settings from left to right, so a later assignment
// wins over one made by a window function.
INSTANTIATE_TEST_SUITE_P(
    Settings, DeliveredImage,
    ::testing::Values(
        // whole pages at the defaults and in each colour sequence
        DigestCase{"ChartPageLineSequential100Dpi", chartDocument, Option, [](ScanSettings&) {}, "ec49d0b2287e49f3"},
        DigestCase{"ChartPagePageSequential50Dpi", chartDocument, Option,
                   [](ScanSettings& s) { s.colourMode = 1, dpi(s, 50, 50), area(s, 0, 0, 424, 584); },
                   "61680e4bd8816d7a"},
        DigestCase{"ChartPageGrey75DpiEarlier", chartDocument, Earlier,
                   [](ScanSettings& s) { s.colourMode = 0x00, dpi(s, 75, 75), area(s, 0, 0, 632, 876); },
                   "c24b0fb29e0140b1"},
        // features at full resolution
        DigestCase{"PatchesColour600", chartDocument, Option, patchesAt600, "897300c3899e37ff"},
        DigestCase{"GratingsColour600", chartDocument, Option, gratingsAt600, "ca92e1ed32cde5fc"},
        DigestCase{"TextGrey600", chartDocument, Option, [](ScanSettings& s) { textAt600(s), s.colourMode = 0x00; },
                   "40b2f178062cdc7c"},
        DigestCase{"TextMonochrome800Zoom200", chartDocument, Option,
                   [](ScanSettings& s) {
                       // 200 % zoom doubles the 800 dpi, so the pixels of the window are 1/1600
                       // inch: row 14980 lies 9.4 inches down the page. Read as 1/800 inch it
                       // would be 18.7 inches, far below the end of an A4 page. At one bit the
                       // 1600 pixels of a line take 200 bytes.
                       dpi(s, 800, 800), s.zoomX = s.zoomY = 200, area(s, 900, 14980, 1600, 300), s.colourMode = 0x00,
                                         s.componentBits = 1, s.halftone = 0x01;
                   },
                   "8ac998b0429a5d57"},
        // zoom and uneven resolutions
        DigestCase{"Zoom50x137Colour", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), s.zoomX = 50, s.zoomY = 137, area(s, 0, 100, 640, 500); },
                   "55344f604a8e6275"},
        DigestCase{"Dpi600x75Zoom163x61", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 600, 75), s.zoomX = 163, s.zoomY = 61, area(s, 200, 30, 800, 120); },
                   "37879d1d334eb60c"},
        // drop-outs
        DigestCase{"DropoutRedGrey", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x10; }, "90203b17d0854d2f"},
        DigestCase{"DropoutGreenGrey", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x20; }, "d9ebe31753160c73"},
        DigestCase{"DropoutBlueGrey4Bit", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x30, s.componentBits = 4; },
                   "9330579e1d5f3c13"},
        // halftones and dithers at one and two bits
        DigestCase{"HardToneMonochrome", chartDocument, Option,
                   [](ScanSettings& s) {
                       // This window, 1240 by 300 at 150 dpi, is the same in the seven one-bit and
                       // two-bit halftone cases here, so they differ only in method, depth and
                       // colour sequence. At one bit a line is 1240 / 8 = 155 bytes.
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00, s.componentBits = 1,
                                                                    s.halftone = 0x00;
                   },
                   "623c7b0e55de3449"},
        DigestCase{"SoftToneTwoBitColour", chartDocument, Option,
                   [](ScanSettings& s) {
                       // colourMode stays at its default, colour, so each row gives three
                       // component lines of 1240 * 2 / 8 = 310 bytes. Two bits leave four levels
                       // for each component instead of black and white.
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 2, s.halftone = 0x10;
                   },
                   "2da8eaf8bf614eac"},
        DigestCase{"ScreenMonochrome", chartDocument, Option,
                   [](ScanSettings& s) {
                       // Differs from HardToneMonochrome in the halftone code alone. If both gave
                       // the same digest, the code would not be getting through to the image.
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00, s.componentBits = 1,
                                                                    s.halftone = 0x20;
                   },
                   "a29f207ee4d84301"},
        DigestCase{"BayerEightColours", chartDocument, Option,
                   [](ScanSettings& s) {
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 1, s.halftone = 0x80;
                   },
                   "01bd7cf7a508bf47"},
        DigestCase{"SpiralTwoBitGreyPageArea", chartDocument, Option,
                   [](ScanSettings& s) {
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00, s.componentBits = 2,
                                                                    s.halftone = 0x90;
                   },
                   "a46c118cc4d9096f"},
        DigestCase{"Dot4x4PageSequentialOneBit", chartDocument, Option,
                   [](ScanSettings& s) {
                       // Page-sequential order sends all 300 rows of one plane before the next
                       // plane starts, so the rows are wanted in another order than in the
                       // line-sequential cases. The page makes 3 * 300 lines of 155 bytes, 139500
                       // bytes without headers.
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 1, s.componentBits = 1,
                                                                    s.halftone = 0xA0;
                   },
                   "fe37ce54df1fc0f5"},
        DigestCase{"Dot8x4TwoBitColour", chartDocument, Option,
                   [](ScanSettings& s) {
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 2, s.halftone = 0xB0;
                   },
                   "51e8b021779261dc"},
        DigestCase{"NoHalftoneFourBitPageSequential", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 1, s.componentBits = 4; }, "a3cb96f2115f001f"},
        // brightness, density and colour corrections
        DigestCase{"BrightnessMinus3", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.brightness = -3; },
                   "9b8899df242e8dae"},
        DigestCase{"BrightnessPlus2Grey", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.brightness = 2, s.colourMode = 0x00; }, "ecdac2339c81d475"},
        DigestCase{"DensityCrtA", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x01; },
                   "0a973c842b76e80d"},
        DigestCase{"DensityPrinterA", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x00, s.brightness = 1; }, "ab8303dcfa7ab247"},
        DigestCase{"DensityPrinterB", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x10; },
                   "d728eefa7c1754ed"},
        DigestCase{"DensityPrinterCGrey", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x20, s.colourMode = 0x30; }, "f2351d47b542b0e5"},
        DigestCase{"CorrectionImpact", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x10; }, "d3dcd9222f8b996f"},
        DigestCase{"CorrectionThermal", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x20, s.brightness = -1; },
                   "4d748fdf62a5453f"},
        DigestCase{"CorrectionInkJetPageSequential", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x40, s.colourMode = 1; },
                   "c7c5984992fdafef"},
        DigestCase{"CorrectionIgnoredInGrey", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x20, s.colourMode = 0x00; },
                   "53ebada1e67a6aab"},
        // edge enhancement, also at the top and bottom of the source
        DigestCase{"SharpnessPlus2Text", chartDocument, Option, [](ScanSettings& s) { textAt600(s), s.sharpness = 2; },
                   "e3aa8407037f73ac"},
        DigestCase{"SharpnessMinus2GreyText", chartDocument, Option,
                   [](ScanSettings& s) { textAt600(s), s.sharpness = -2, s.colourMode = 0x00; }, "ccda71f42f13b02e"},
        DigestCase{"SharpnessPlus1PageSequentialHardTone", chartDocument, Option,
                   [](ScanSettings& s) {
                       // Takes the window and hard tone of HardToneMonochrome and adds edge
                       // enhancement and three planes. Sharpening depends on neighbouring pixels,
                       // and in page-sequential order the same rows are wanted again for each
                       // plane.
                       dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.sharpness = 1, s.colourMode = 1,
                                                                    s.componentBits = 1, s.halftone = 0x00;
                   },
                   "3e8eabc2237471e7"},
        DigestCase{"SharpnessMinus1PageTopEdge", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), area(s, 40, 0, 400, 80), s.sharpness = -1; },
                   "8052db32f4e6dcb6"},
        DigestCase{"SharpnessPlus2PageBottomEdge", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 100, 100), area(s, 0, 1100, 848, 69), s.sharpness = 2; },
                   "40bb7a27c4b11e39"},
        // line units of the earlier generation, and blocks of odd sizes
        DigestCase{"EarlierLineSequential", chartDocument, Earlier, patchesAt600, "f7adfc5e8f462f23"},
        DigestCase{"EarlierPageSequentialTwoBit", chartDocument, Earlier,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 1, s.componentBits = 2, s.halftone = 0x01; },
                   "630bccf45a70705b"},
        DigestCase{"BlocksOfSevenLines", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), area(s, 100, 100, 400, 300), s.blockLines = 7; },
                   "417f9040196c3b30"},
        DigestCase{
            "BlocksOfFivePageSequential", chartDocument, Option,
            [](ScanSettings& s) { dpi(s, 300, 300), area(s, 100, 100, 400, 300), s.blockLines = 5, s.colourMode = 1; },
            "5c4ede8c6b653328"},
        // image documents, beyond their edges too
        DigestCase{"ImageColour100Dpi", imageAt72Dpi, Option, [](ScanSettings& s) { area(s, 0, 0, 456, 300); },
                   "69bc0cb667314d7f"},
        DigestCase{"ImageGrey300Zoom150", imageAt72Dpi, Option,
                   [](ScanSettings& s) {
                       // At 300 dpi and 150 % the samples are 1/450 inch apart, so the 300 by 200
                       // pixel image at 72 dpi covers 1875 by 1250 samples. The window reaches to
                       // 2100 and 1500 and so crosses the right and bottom edges.
                       dpi(s, 300, 300), s.zoomX = s.zoomY = 150, s.colourMode = 0x00, area(s, 500, 700, 1600, 800);
                   },
                   "821a6bb97a989ea3"},
        DigestCase{"ImageOddDpiPageSequentialSharp", imageAtOddDpi, Option,
                   [](ScanSettings& s) {
                       // At 240 by 180 dpi the 173 by 251 pixel image covers about 430 by 339
                       // samples, so the 480 by 400 window has the sharpened edges of the image
                       // against the white beyond them.
                       dpi(s, 240, 180), s.colourMode = 1, s.sharpness = 2, s.gamma = 0x10, area(s, 0, 0, 480, 400);
                   },
                   "b72eec1675a84acf"},
        DigestCase{"ImageOddDpiDitheredCorrected", imageAtOddDpi, Option,
                   [](ScanSettings& s) {
                       // The image covers about 1076 by 1130 samples at 600 dpi. The window starts
                       // inside it and ends at column 1300 and row 800, so it passes the right
                       // edge only.
                       dpi(s, 600, 600), s.componentBits = 1, s.halftone = 0x90, s.colourCorrection = 0x20,
                                         area(s, 100, 200, 1200, 600);
                   },
                   "2906ccaad8abf93a"},
        DigestCase{"ImageEarlierDropoutDiffused", imageAtOddDpi, Earlier,
                   [](ScanSettings& s) {
                       // The image ends near column 269 and row 282, well inside the 320 by 400
                       // window. With one bit a pixel a line is 40 bytes, sent in a unit of its
                       // own by this generation.
                       dpi(s, 150, 150), s.colourMode = 0x20, s.componentBits = 1, s.halftone = 0x10,
                                         area(s, 0, 0, 320, 400);
                   },
                   "52b861c4e267e6b7"}),
    [](const auto& info) { return std::string(info.param.name); });

}   // namespace
