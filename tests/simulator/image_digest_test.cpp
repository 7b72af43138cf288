// The delivered image of a table of scans, reduced to a digest of every
// unit the scanner sends (header, data and end flags).  The digests were
// taken from the straightforward per-pixel sampling and processing, so any
// faster path through the image side must deliver the very same bytes.
// A digest that differs prints the one now delivered.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "delivered_digest.h"

using simulator::Document;
using simulator::Generation;
using simulator::ImageTransfer;
using simulator::RgbImage;
using simulator::ScanSettings;
using simtest::area;
using simtest::dpi;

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
            const bool bar = (x / 7 + y / 5) % 3 == 0;
            p[0] = uint8_t(bar ? 20 : x * 255 / width);
            p[1] = uint8_t(bar ? 230 : y * 255 / height);
            p[2] = uint8_t((x * 37 + y * 11) & 0xFF);
        }
    return image;
}

std::shared_ptr<const Document> chartDocument() { return Document::testChart(); }
std::shared_ptr<const Document> imageAt72Dpi() { return Document::fromImage(pattern(300, 200, 72, 72), 0); }
// uneven, fractional dpi on each axis
std::shared_ptr<const Document> imageAtOddDpi() {
    return Document::fromImage(pattern(173, 251, 96.5, 133.3), 0);
}

struct DigestCase {
    const char* name;
    std::function<std::shared_ptr<const Document>()> document;
    Generation generation;
    std::function<void(ScanSettings&)> set;
    const char* digest;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

std::string deliveredDigest(const DigestCase& c) {
    ScanSettings settings;
    c.set(settings);
    return simtest::deliveredDigest(c.generation, settings, c.document());
}

class DeliveredImage : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DeliveredImage, MatchesTheRecordedDigest) {
    EXPECT_EQ(deliveredDigest(GetParam()), GetParam().digest);
}

constexpr Generation Option = Generation::OptionUnit;
constexpr Generation Earlier = Generation::Earlier;

// Windows on the chart's features at 600 dpi: the patches and steps, the
// gratings and ramp, and both lines of text.
void patchesAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 300, 300, 1600, 400); }
void gratingsAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 320, 1500, 3840, 120); }
void textAt600(ScanSettings& s) { dpi(s, 600, 600), area(s, 340, 2640, 1040, 220); }
// The grey steps, gratings and ramp at 150 dpi, where every tone shows.
void tonesAt150(ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 224, 1240, 440); }

INSTANTIATE_TEST_SUITE_P(
    Settings, DeliveredImage,
    ::testing::Values(
        // whole pages at the defaults and in each colour sequence
        DigestCase{"ChartPageLineSequential100Dpi", chartDocument, Option, [](ScanSettings&) {}, "8cc35255a2b3dff4"},
        DigestCase{"ChartPagePageSequential50Dpi", chartDocument, Option,
                   [](ScanSettings& s) { s.colourMode = 1, dpi(s, 50, 50), area(s, 0, 0, 424, 584); }, "97b075812400b460"},
        DigestCase{"ChartPageGrey75DpiEarlier", chartDocument, Earlier,
                   [](ScanSettings& s) { s.colourMode = 0x00, dpi(s, 75, 75), area(s, 0, 0, 632, 876); }, "bfea10e1e2f8af17"},
        // features at full resolution
        DigestCase{"PatchesColour600", chartDocument, Option, patchesAt600, "f691be904026378f"},
        DigestCase{"GratingsColour600", chartDocument, Option, gratingsAt600, "0dd6262f5eaae339"},
        DigestCase{"TextGrey600", chartDocument, Option, [](ScanSettings& s) { textAt600(s), s.colourMode = 0x00; }, "8a3c5c9e3508ddec"},
        DigestCase{"TextMonochrome800Zoom200", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 800, 800), s.zoomX = s.zoomY = 200, area(s, 900, 7080, 1600, 300),
                                         s.colourMode = 0x00, s.componentBits = 1, s.halftone = 0x01; }, "8294b47edc7666aa"},
        // zoom and uneven resolutions
        DigestCase{"Zoom50x137Colour", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), s.zoomX = 50, s.zoomY = 137, area(s, 0, 100, 640, 500); }, "020dcce2d865e51a"},
        DigestCase{"Dpi600x75Zoom163x61", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 600, 75), s.zoomX = 163, s.zoomY = 61, area(s, 200, 30, 800, 120); }, "022cbf453a6eac11"},
        // drop-outs
        DigestCase{"DropoutRedGrey", chartDocument, Option, [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x10; }, "8582b9c60d052a03"},
        DigestCase{"DropoutGreenGrey", chartDocument, Option, [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x20; }, "2a1d4a01637ca9a3"},
        DigestCase{"DropoutBlueGrey4Bit", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 0x30, s.componentBits = 4; }, "9f3917d9add0d69f"},
        // halftones and dithers at one and two bits
        DigestCase{"HardToneMonochrome", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00,
                                         s.componentBits = 1, s.halftone = 0x00; }, "3c7b85be774f6526"},
        DigestCase{"SoftToneTwoBitColour", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 2,
                                         s.halftone = 0x10; }, "4204dacce7433280"},
        DigestCase{"ScreenMonochrome", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00,
                                         s.componentBits = 1, s.halftone = 0x20; }, "478c364eeb95d4c9"},
        DigestCase{"BayerEightColours", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 1,
                                         s.halftone = 0x80; }, "58e3578e0537ac76"},
        DigestCase{"SpiralTwoBitGreyPageArea", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 0x00,
                                         s.componentBits = 2, s.halftone = 0x90; }, "f1d01a7d23aad351"},
        DigestCase{"Dot4x4PageSequentialOneBit", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.colourMode = 1,
                                         s.componentBits = 1, s.halftone = 0xA0; }, "ee6858df7a63505a"},
        DigestCase{"Dot8x4TwoBitColour", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.componentBits = 2,
                                         s.halftone = 0xB0; }, "32431738d332316d"},
        DigestCase{"NoHalftoneFourBitPageSequential", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 1, s.componentBits = 4; }, "b612abf179732787"},
        // brightness, density and colour corrections
        DigestCase{"BrightnessMinus3", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.brightness = -3; }, "26bbb0d27ccf09c6"},
        DigestCase{"BrightnessPlus2Grey", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.brightness = 2, s.colourMode = 0x00; }, "c0239472b13c8c1f"},
        DigestCase{"DensityCrtA", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x01; }, "cb3507f3b795c2cd"},
        DigestCase{"DensityPrinterA", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x00, s.brightness = 1; }, "9a20a0d6be54c5b7"},
        DigestCase{"DensityPrinterB", chartDocument, Option, [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x10; }, "4ce721410c6d4f0f"},
        DigestCase{"DensityPrinterCGrey", chartDocument, Option,
                   [](ScanSettings& s) { tonesAt150(s), s.gamma = 0x20, s.colourMode = 0x30; }, "721bce6b48f4861e"},
        DigestCase{"CorrectionImpact", chartDocument, Option, [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x10; }, "82865476d646066f"},
        DigestCase{"CorrectionThermal", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x20, s.brightness = -1; }, "48c69c71a44d096f"},
        DigestCase{"CorrectionInkJetPageSequential", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x40, s.colourMode = 1; }, "06bbd0dcc2eca36f"},
        DigestCase{"CorrectionIgnoredInGrey", chartDocument, Option,
                   [](ScanSettings& s) { patchesAt600(s), s.colourCorrection = 0x20, s.colourMode = 0x00; }, "00e2bad19b4ecf8b"},
        // edge enhancement, also at the top and bottom of the source
        DigestCase{"SharpnessPlus2Text", chartDocument, Option, [](ScanSettings& s) { textAt600(s), s.sharpness = 2; }, "de79c08f331d0404"},
        DigestCase{"SharpnessMinus2GreyText", chartDocument, Option,
                   [](ScanSettings& s) { textAt600(s), s.sharpness = -2, s.colourMode = 0x00; }, "f9d91fcd41d58b12"},
        DigestCase{"SharpnessPlus1PageSequentialHardTone", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 60, 1240, 300), s.sharpness = 1, s.colourMode = 1,
                                         s.componentBits = 1, s.halftone = 0x00; }, "ac1efe1f1ee43632"},
        DigestCase{"SharpnessMinus1PageTopEdge", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), area(s, 40, 0, 400, 80), s.sharpness = -1; }, "4bda4c5f39654efb"},
        DigestCase{"SharpnessPlus2PageBottomEdge", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 100, 100), area(s, 0, 1100, 848, 69), s.sharpness = 2; }, "42abc1ef02b3e483"},
        // line units of the earlier generation, and blocks of odd sizes
        DigestCase{"EarlierLineSequential", chartDocument, Earlier, patchesAt600, "d4f8b6108e40986f"},
        DigestCase{"EarlierPageSequentialTwoBit", chartDocument, Earlier,
                   [](ScanSettings& s) { patchesAt600(s), s.colourMode = 1, s.componentBits = 2, s.halftone = 0x01; }, "b364bedefff6375f"},
        DigestCase{"BlocksOfSevenLines", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), area(s, 100, 100, 400, 300), s.blockLines = 7; }, "5ed31a6c7ad3992f"},
        DigestCase{"BlocksOfFivePageSequential", chartDocument, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), area(s, 100, 100, 400, 300), s.blockLines = 5, s.colourMode = 1; }, "3115f7fe5093b497"},
        // image documents, beyond their edges too
        DigestCase{"ImageColour100Dpi", imageAt72Dpi, Option, [](ScanSettings& s) { area(s, 0, 0, 456, 300); }, "69bc0cb667314d7f"},
        DigestCase{"ImageGrey300Zoom150", imageAt72Dpi, Option,
                   [](ScanSettings& s) { dpi(s, 300, 300), s.zoomX = s.zoomY = 150, s.colourMode = 0x00,
                                         area(s, 500, 700, 1600, 800); }, "821a6bb97a989ea3"},
        DigestCase{"ImageOddDpiPageSequentialSharp", imageAtOddDpi, Option,
                   [](ScanSettings& s) { dpi(s, 240, 180), s.colourMode = 1, s.sharpness = 2, s.gamma = 0x10,
                                         area(s, 0, 0, 480, 400); }, "b72eec1675a84acf"},
        DigestCase{"ImageOddDpiDitheredCorrected", imageAtOddDpi, Option,
                   [](ScanSettings& s) { dpi(s, 600, 600), s.componentBits = 1, s.halftone = 0x90,
                                         s.colourCorrection = 0x20, area(s, 100, 200, 1200, 600); }, "2906ccaad8abf93a"},
        DigestCase{"ImageEarlierDropoutDiffused", imageAtOddDpi, Earlier,
                   [](ScanSettings& s) { dpi(s, 150, 150), s.colourMode = 0x20, s.componentBits = 1, s.halftone = 0x10,
                                         area(s, 0, 0, 320, 400); }, "52b861c4e267e6b7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
