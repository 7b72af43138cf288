// Golden pages of documents read from files: every layout the readers
// take (bitmap depths and row orders, PNM kinds and sample sizes, PNG colour
// types, bit depths, transparency and interlacing), each scanned in a few
// ways, reduced to digests of everything the scanner sends.  The digests
// were taken when the documents were decoded whole before the scan, so a
// reader that streams the document must give the very same bytes.  The
// files are generated here, the same on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "delivered_digest.h"
#include "document_files.h"

using simtest::FileBytes;
using simulator::Generation;
using simulator::ScanSettings;

namespace {

constexpr uint32_t Width = 157, Height = 103;   // odd sizes: row padding everywhere

// A smooth, noisy, many-coloured picture: gradients with a deterministic
// noise on top, so neighbouring pixels differ.
struct Photo {
    uint8_t r, g, b;
};
Photo photoAt(uint32_t x, uint32_t y) {
    // Unsigned multiplication wraps modulo 2^32 by definition, so the hash gives the same noise
    // with each compiler and platform. The top four bits, 0 to 15, less 8 make a noise of -8 to 7.
    uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    const int noise = int(h >> 28) - 8;
    // Noise can push a gradient out of the byte range: in the last column red starts at 156 * 255
    // / 157 = 253, and a noise of 7 makes it 260. Without the clamp the cast would wrap that to 4
    // and put a dark speck in a bright area.
    auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    // Green takes the noise with the opposite sign and blue takes half of it, so the channels do
    // not move together. At (0, 0) the noise is -8, which gives red 0, green 8 and blue 26.
    return {clamp(int(x * 255 / Width) + noise), clamp(int(y * 255 / Height) - noise),
            clamp(int((x + y) * 200 / (Width + Height)) + 30 + noise / 2)};
}
// Counts green double and divides by four, so the sum of at most 1020 fits a byte again; at (0, 0)
// it is (0 + 16 + 26) / 4 = 10. Palette indices and the one-sample formats take their values from
// here.
uint8_t greyAt(uint32_t x, uint32_t y) {
    const Photo p = photoAt(x, y);
    return uint8_t((p.r + 2 * p.g + p.b) / 4);
}

// rows in file order for a bitmap at `bits` per pixel; indices for the
// palette depths, blue green red for 24 bits
FileBytes bitmapRows(uint16_t bits, bool topDown) {
    // Bitmap rows are padded to whole 32-bit words. For 157 pixels at 4 bits that is 628 bits,
    // rounded up to 20 words or 80 bytes; at 24 bits 471 bytes become 472.
    const size_t stride = (size_t(Width) * bits + 31) / 32 * 4;
    // The zero fill is needed twice: the packed depths below only OR their bits in, and the
    // padding bytes must be the same on every run.
    FileBytes rows(stride * Height, 0);
    for (uint32_t fileRow = 0; fileRow < Height; ++fileRow) {
        const uint32_t y = topDown ? fileRow : Height - 1 - fileRow;
        uint8_t* row = &rows[fileRow * stride];
        for (uint32_t x = 0; x < Width; ++x) {
            if (bits == 24) {
                const Photo p = photoAt(x, y);
                row[x * 3] = p.b, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.r;
                // Leaves before the index packing, which works only for depths up to 8: at 24 bits
                // perByte would be 8 / 24 = 0 and the division by it undefined.
                continue;
            }
            const uint32_t index = greyAt(x, y) >> (8 - bits);
            const uint32_t perByte = 8 / bits;
            // The leftmost pixel goes into the highest bits of its byte. At 4 bits, x = 0 is
            // shifted by 4 and x = 1 by 0; at 1 bit, x = 9 lands in byte 1 with a shift of 6.
            row[x / perByte] |= uint8_t(index << (8 - bits * (x % perByte + 1)));
        }
    }
    return rows;
}

// a tinted ramp, so that the table is read, not guessed
FileBytes bitmapTable(uint16_t bits) {
    FileBytes table;
    const uint32_t colours = 1u << bits;
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t level = uint8_t(i * 255 / (colours - 1));
        // Entries are stored as blue, green, red and a reserved zero. The 1-bit table is thus 60,
        // 0, 255 and 187, 255, 170, neither of them black, white or grey, so a reader that ignores
        // the table or mixes up its channels gives other colours.
        table.insert(table.end(), {uint8_t(level / 2 + 60), level, uint8_t(255 - level / 3), 0});
    }
    return table;
}

void writeBitmap(const std::string& path, uint16_t bits, bool topDown) {
    // A negative height marks a top-down bitmap, so the sign here and the row order from
    // bitmapRows must come from the same flag; if they disagreed, the page would be read upside
    // down.
    const int32_t height = topDown ? -int32_t(Height) : int32_t(Height);
    simtest::writeFile(path, simtest::bitmapFile(Width, height, bits, bits == 24 ? FileBytes() : bitmapTable(bits),
                                                 bitmapRows(bits, topDown), 2835));   // 72 dpi
}

void writePnm(const std::string& path, bool colour, uint32_t maxval) {
    const std::string header = std::string(colour ? "P6" : "P5") + "\n# golden page\n" + std::to_string(Width) + " " +
                               std::to_string(Height) + "\n" + std::to_string(maxval) + "\n";
    FileBytes file(header.begin(), header.end());
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            const Photo p = photoAt(x, y);
            const uint8_t samples[3] = {p.r, p.g, p.b};
            for (unsigned c = 0; c < (colour ? 3u : 1u); ++c) {
                // Rescales from 0..255 to 0..maxval, rounding down. With maxval 1000, 255 becomes
                // 1000 and 128 becomes 501; with 255 the value stays as it is.
                const uint32_t v = (colour ? samples[c] : greyAt(x, y)) * maxval / 255;
                // PNM samples take two bytes, high byte first, once maxval exceeds 255: 501 is
                // written as 01 F5.
                if (maxval > 255) file.push_back(uint8_t(v >> 8));
                file.push_back(uint8_t(v));
            }
        }
    simtest::writeFile(path, file);
}

// PNG samples for each colour type at 8 or 16 bits, and packed grey below 8
void writePng(const std::string& path, int colourType, int bitDepth, bool interlaced) {
    simtest::PngLayout l;
    l.width = Width;
    l.height = Height;
    l.colourType = colourType;
    l.bitDepth = bitDepth;
    l.interlaced = interlaced;
    l.pixelsPerMeter = 5906;   // 150 dpi
    FileBytes rows;
    // Adds one sample at the wanted depth. At 16 bits the low byte is v8 * 7 modulo 256, so 200
    // gives C8 78, and a reader that takes the wrong byte of the pair gets a different picture.
    auto sample = [&](uint32_t v8) {
        if (bitDepth == 16)
            rows.push_back(uint8_t(v8)), rows.push_back(uint8_t(v8 * 7));
        else
            rows.push_back(uint8_t(v8));
    };
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Entry 200 is red 200, green 55, blue 600 mod 256 = 88 with alpha 200. Entries below 128
        // are opaque and the others take their index as alpha, so opaque and translucent pixels
        // both occur in the one page.
        for (int i = 0; i < 256; ++i) {
            l.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
            l.paletteAlpha.push_back(uint8_t(i < 128 ? 255 : i));
        }
    }
    for (uint32_t y = 0; y < Height; ++y) {
        // Below 8 bits the samples are packed grey whatever colourType says, so only grey may be
        // asked for at these depths.
        if (bitDepth < 8) {
            // PNG rows end on a byte, not on a 32-bit word as in a bitmap: 157 pixels at 2 bits
            // are 314 bits and take 40 bytes, the last of which holds a single pixel.
            const size_t stride = (size_t(Width) * bitDepth + 7) / 8;
            FileBytes row(stride, 0);
            for (uint32_t x = 0; x < Width; ++x) {
                const uint32_t perByte = 8 / bitDepth;
                row[x / perByte] |= uint8_t((greyAt(x, y) >> (8 - bitDepth)) << (8 - bitDepth * (x % perByte + 1)));
            }
            rows.insert(rows.end(), row.begin(), row.end());
            continue;
        }
        for (uint32_t x = 0; x < Width; ++x) {
            const Photo p = photoAt(x, y);
            const uint8_t alpha = uint8_t((x * 5 + y * 3) % 256);
            switch (colourType) {
            case PNG_COLOR_TYPE_PALETTE: rows.push_back(greyAt(x, y)); break;
            case PNG_COLOR_TYPE_GRAY: sample(greyAt(x, y)); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: sample(greyAt(x, y)), sample(alpha); break;
            case PNG_COLOR_TYPE_RGB: sample(p.r), sample(p.g), sample(p.b); break;
            default: sample(p.r), sample(p.g), sample(p.b), sample(alpha); break;
            }
        }
    }
    // The rows are in plain top-to-bottom order with interlacing too; the flag is only passed on
    // in the layout. The interlaced page must therefore scan exactly like the plain one.
    simtest::writePngFile(path, l, rows);
}

// One generated file. The name becomes part of the golden key, the temporary file name and the
// test name, so it must be unique and made of letters, digits or underscores.
struct DocumentFile {
    const char* name;
    std::function<void(const std::string&)> write;
    double dpi;   // given to the document; 0: the file's own, else 100
};

const DocumentFile files[] = {
    {"Bmp24BottomUp", [](const std::string& p) { writeBitmap(p, 24, false); }, 0},
    {"Bmp24TopDown", [](const std::string& p) { writeBitmap(p, 24, true); }, 0},
    {"Bmp8", [](const std::string& p) { writeBitmap(p, 8, false); }, 0},
    {"Bmp4TopDown", [](const std::string& p) { writeBitmap(p, 4, true); }, 0},
    {"Bmp1", [](const std::string& p) { writeBitmap(p, 1, false); }, 0},
    {"Ppm8", [](const std::string& p) { writePnm(p, true, 255); }, 96},
    {"Pgm8", [](const std::string& p) { writePnm(p, false, 255); }, 0},
    {"Ppm16", [](const std::string& p) { writePnm(p, true, 1000); }, 120},
    {"PngRgb8", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_RGB, 8, false); }, 0},
    {"PngGrey8", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_GRAY, 8, false); }, 0},
    {"PngGrey2", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_GRAY, 2, false); }, 0},
    {"PngPaletteAlpha", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_PALETTE, 8, false); }, 0},
    {"PngRgba8", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_RGB_ALPHA, 8, false); }, 0},
    {"PngRgb16", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_RGB, 16, false); }, 72},
    {"PngGreyAlpha16", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false); }, 0},
    {"PngRgbInterlaced", [](const std::string& p) { writePng(p, PNG_COLOR_TYPE_RGB, 8, true); }, 0},
};

struct Scan {
    const char* name;
    Generation generation;
    std::function<void(ScanSettings&)> set;
};

using simtest::area;
using simtest::dpi;

// Each entry changes a freshly made ScanSettings. The largest documents, 157 by 103 pixels at 72
// dpi, cover about 218 by 143 pixels at 100 dpi, so the first window of 256 by 240 passes the
// right and bottom edges of all files.
const Scan scans[] = {
    // the whole document and white beyond it on both axes
    {"ColourBeyondTheDocument", Generation::OptionUnit,
     [](ScanSettings& s) { dpi(s, 100, 100), area(s, 0, 0, 256, 240); }},
    // a window at an uneven resolution and zoom, grey, line by line
    {"GreyOddZoomEarlier", Generation::Earlier,
     [](ScanSettings& s) {
         dpi(s, 300, 200), s.zoomX = 77, s.zoomY = 133, s.colourMode = 0x00, area(s, 24, 40, 184, 200);
     }},
    // at the documents' own dpi with the defaults, where a row is read as it lies
    {"ColourAt72Dpi", Generation::OptionUnit, [](ScanSettings& s) { dpi(s, 72, 72), area(s, 0, 0, 160, 104); }},
    {"ColourAt150DpiEarlier", Generation::Earlier, [](ScanSettings& s) { dpi(s, 150, 150), area(s, 0, 0, 160, 216); }},
    // page-sequential four-bit colour with edge enhancement and a density curve
    {"FourBitColourSharpened", Generation::OptionUnit,
     [](ScanSettings& s) {
         // 220 rows are no multiple of 9, so each plane ends with a short block of 4 rows after 24
         // full ones.
         dpi(s, 150, 150), s.colourMode = 1, s.componentBits = 4, s.sharpness = 1, s.gamma = 0x10, s.blockLines = 9,
                           area(s, 8, 4, 312, 220);
     }},
};

// Keyed by file name, slash and scan name. Pages that hold the same picture must agree: the two
// 24-bit bitmaps and PngRgb16 share their digests, as do PngRgb8 and its interlaced twin. When one
// of these digests is replaced, its partners have to change with it.
const std::map<std::string, std::string> golden = {
    {"Bmp1/ColourAt150DpiEarlier", "a80434c37fe66746"},
    {"Bmp1/ColourAt72Dpi", "0b0a849703dcc3d6"},
    {"Bmp24BottomUp/ColourAt150DpiEarlier", "adfc74c91e26df69"},
    {"Bmp24BottomUp/ColourAt72Dpi", "dfa756b665fd4da9"},
    {"Bmp24TopDown/ColourAt150DpiEarlier", "adfc74c91e26df69"},
    {"Bmp24TopDown/ColourAt72Dpi", "dfa756b665fd4da9"},
    {"Bmp4TopDown/ColourAt150DpiEarlier", "4ed12d28be88da60"},
    {"Bmp4TopDown/ColourAt72Dpi", "4f5cc09e1c7e065e"},
    {"Bmp8/ColourAt150DpiEarlier", "13f4cd5fc694b231"},
    {"Bmp8/ColourAt72Dpi", "a7f5fe4644b60ff7"},
    {"Pgm8/ColourAt150DpiEarlier", "4cc7c7e5d1746a7a"},
    {"Pgm8/ColourAt72Dpi", "49c6c6baa6e5b2aa"},
    {"PngGrey2/ColourAt150DpiEarlier", "fcb9283ab25b1e16"},
    {"PngGrey2/ColourAt72Dpi", "b10d04d52dc0e045"},
    {"PngGrey8/ColourAt150DpiEarlier", "1ae936fb62907a53"},
    {"PngGrey8/ColourAt72Dpi", "6c89361cb49777ec"},
    {"PngGreyAlpha16/ColourAt150DpiEarlier", "b60704449bf7b21b"},
    {"PngGreyAlpha16/ColourAt72Dpi", "34099846afeb1b7f"},
    {"PngPaletteAlpha/ColourAt150DpiEarlier", "ebff6bdbf0e09bfd"},
    {"PngPaletteAlpha/ColourAt72Dpi", "2f4c6c91892e748a"},
    {"PngRgb16/ColourAt150DpiEarlier", "adfc74c91e26df69"},
    {"PngRgb16/ColourAt72Dpi", "dfa756b665fd4da9"},
    {"PngRgb8/ColourAt150DpiEarlier", "41cb2a0a225542c9"},
    {"PngRgb8/ColourAt72Dpi", "ee0d6e72064748d7"},
    {"PngRgbInterlaced/ColourAt150DpiEarlier", "41cb2a0a225542c9"},
    {"PngRgbInterlaced/ColourAt72Dpi", "ee0d6e72064748d7"},
    {"PngRgba8/ColourAt150DpiEarlier", "00a3f4f733b6d4b8"},
    {"PngRgba8/ColourAt72Dpi", "49d2fee59aa9c573"},
    {"Ppm16/ColourAt150DpiEarlier", "ba5ac33ca55d9b8e"},
    {"Ppm16/ColourAt72Dpi", "19ef09a88028064b"},
    {"Ppm8/ColourAt150DpiEarlier", "9eb1d96035f7dfd7"},
    {"Ppm8/ColourAt72Dpi", "17b19b51c0a25c27"},
    {"Bmp24BottomUp/ColourBeyondTheDocument", "dcf7236e3d89fd35"},
    {"Bmp24BottomUp/GreyOddZoomEarlier", "c25b33d8f7bfb046"},
    {"Bmp24BottomUp/FourBitColourSharpened", "3543584340c361de"},
    {"Bmp24TopDown/ColourBeyondTheDocument", "dcf7236e3d89fd35"},
    {"Bmp24TopDown/GreyOddZoomEarlier", "c25b33d8f7bfb046"},
    {"Bmp24TopDown/FourBitColourSharpened", "3543584340c361de"},
    {"Bmp8/ColourBeyondTheDocument", "e83541ff6777c566"},
    {"Bmp8/GreyOddZoomEarlier", "6116ae1054b4d08a"},
    {"Bmp8/FourBitColourSharpened", "f4a1c2c74e858b07"},
    {"Bmp4TopDown/ColourBeyondTheDocument", "6765ee0688333ee0"},
    {"Bmp4TopDown/GreyOddZoomEarlier", "1ad5356b917081e1"},
    {"Bmp4TopDown/FourBitColourSharpened", "400db93ce3d52173"},
    {"Bmp1/ColourBeyondTheDocument", "6f5f7a102e23113c"},
    {"Bmp1/GreyOddZoomEarlier", "358a27d2a310f499"},
    {"Bmp1/FourBitColourSharpened", "9ade1bfa3da80d32"},
    {"Ppm8/ColourBeyondTheDocument", "3b4b0c8eb662d742"},
    {"Ppm8/GreyOddZoomEarlier", "d8989d55b034c79d"},
    {"Ppm8/FourBitColourSharpened", "1b0ac8986f643886"},
    {"Pgm8/ColourBeyondTheDocument", "e83844b161717d5b"},
    {"Pgm8/GreyOddZoomEarlier", "4ff0531a33eabd54"},
    {"Pgm8/FourBitColourSharpened", "e9342fe02750c2a8"},
    {"Ppm16/ColourBeyondTheDocument", "b0bf5d2a1465f2e7"},
    {"Ppm16/GreyOddZoomEarlier", "2fbda726c60b4647"},
    {"Ppm16/FourBitColourSharpened", "d95e7b446679c2f2"},
    {"PngRgb8/ColourBeyondTheDocument", "3cca489f7195c7c3"},
    {"PngRgb8/GreyOddZoomEarlier", "face2e417074c0e6"},
    {"PngRgb8/FourBitColourSharpened", "d5257a82f95f537d"},
    {"PngGrey8/ColourBeyondTheDocument", "ee6edebb441af0fc"},
    {"PngGrey8/GreyOddZoomEarlier", "3fced88e68e5f4da"},
    {"PngGrey8/FourBitColourSharpened", "a997ff1b0c182974"},
    {"PngGrey2/ColourBeyondTheDocument", "2a9e486066495021"},
    {"PngGrey2/GreyOddZoomEarlier", "60ea64b9d436d746"},
    {"PngGrey2/FourBitColourSharpened", "1e8f17d2d335a6dc"},
    {"PngPaletteAlpha/ColourBeyondTheDocument", "2041da62331f831c"},
    {"PngPaletteAlpha/GreyOddZoomEarlier", "70aa83dcc922c46b"},
    {"PngPaletteAlpha/FourBitColourSharpened", "b57c4f467910659e"},
    {"PngRgba8/ColourBeyondTheDocument", "d93ea3da7b90c48c"},
    {"PngRgba8/GreyOddZoomEarlier", "14f2b58722e8eb6c"},
    {"PngRgba8/FourBitColourSharpened", "f4ce158b87e96c41"},
    {"PngRgb16/ColourBeyondTheDocument", "dcf7236e3d89fd35"},
    {"PngRgb16/GreyOddZoomEarlier", "c25b33d8f7bfb046"},
    {"PngRgb16/FourBitColourSharpened", "3543584340c361de"},
    {"PngGreyAlpha16/ColourBeyondTheDocument", "0f38bbe4fd3d5c3f"},
    {"PngGreyAlpha16/GreyOddZoomEarlier", "f1bb352faed4d1e1"},
    {"PngGreyAlpha16/FourBitColourSharpened", "14c031e62e55eef3"},
    {"PngRgbInterlaced/ColourBeyondTheDocument", "3cca489f7195c7c3"},
    {"PngRgbInterlaced/GreyOddZoomEarlier", "face2e417074c0e6"},
    {"PngRgbInterlaced/FourBitColourSharpened", "d5257a82f95f537d"},
};

// Points into the files and scans arrays, which live for the whole program, so the cases gtest
// keeps stay valid.
struct FileScan {
    const DocumentFile* file;
    const Scan* scan;
};

void PrintTo(const FileScan& c, std::ostream* os) { *os << c.file->name << "/" << c.scan->name; }

std::vector<FileScan> allCases() {
    std::vector<FileScan> cases;
    for (const DocumentFile& f : files)
        for (const Scan& s : scans) cases.push_back({&f, &s});
    return cases;
}

class FileDocumentPage : public ::testing::TestWithParam<FileScan> {};

TEST_P(FileDocumentPage, MatchesTheGoldenDigest) {
    const FileScan& c = GetParam();
    const std::string path = simtest::tempPath(std::string("golden_") + c.file->name + "_" + c.scan->name);
    c.file->write(path);
    std::string error;
    auto document = simulator::Document::fromFile(path, c.file->dpi, &error);
    ASSERT_TRUE(document) << error;
    ScanSettings settings;
    c.scan->set(settings);
    const std::string key = std::string(c.file->name) + "/" + c.scan->name;
    // Looked up now but checked only after the scan, so that a missing entry can print the digest
    // in the form of a line for the golden table.
    const auto expected = golden.find(key);
    const std::string digest = simtest::deliveredDigest(c.scan->generation, settings, document);
    // The file is deleted only after the digest is made, because a document that streams still
    // reads its rows during the scan.
    std::remove(path.c_str());
    ASSERT_NE(expected, golden.end()) << "no golden digest: {\"" << key << "\", \"" << digest << "\"},";
    EXPECT_EQ(digest, expected->second) << key;
}

// A slash is not allowed in the name gtest gives a parameter, so the two parts are joined by an
// underscore here, unlike in the golden key.
INSTANTIATE_TEST_SUITE_P(Files, FileDocumentPage, ::testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(info.param.file->name) + "_" + info.param.scan->name;
});

}   // namespace
