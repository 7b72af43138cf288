// Device-independent bitmaps of each depth through their colour tables.
#include <cstring>
#include <vector>

#include "picture.h"

namespace {

const COLORREF White = RGB(255, 255, 255);
const std::map<char, COLORREF> Colours = {{'.', White},           {'k', RGB(0, 0, 0)},   {'r', RGB(255, 0, 0)},
                                          {'g', RGB(0, 255, 0)},  {'b', RGB(0, 0, 255)}, {'y', RGB(255, 255, 0)},
                                          {'c', RGB(0, 128, 128)}};

// A packed bitmap: header, colour table, then the rows, bottom row first.
struct Dib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    Dib(int width, int height, int bitCount, const std::vector<RGBQUAD>& table, DWORD clrUsed = 0)
        : info(sizeof(BITMAPINFOHEADER) + table.size() * sizeof(RGBQUAD)) {
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = WORD(bitCount);
        header.biCompression = BI_RGB;
        header.biClrUsed = clrUsed;
        std::memcpy(info.data(), &header, sizeof header);
        if (!table.empty()) std::memcpy(info.data() + sizeof header, table.data(), table.size() * sizeof(RGBQUAD));
    }
    const BITMAPINFO* bitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Colour tables store blue, green, red.
const RGBQUAD Black = {0, 0, 0, 0}, Red = {0, 0, 255, 0}, Green = {0, 255, 0, 0}, Blue = {255, 0, 0, 0},
              Yellow = {0, 255, 255, 0}, Teal = {128, 128, 0, 0};

class Dibs : public SmallScreen {
protected:
    void SetUp() override {
        SmallScreen::SetUp();
        clear(White);
    }
    int16_t show(const Dib& dib, int x, int y, int width, int height) {
        return SetDIBitsToDevice(dc, int16_t(x), int16_t(y), int16_t(width), int16_t(height), 0, 0, 0, UINT(height),
                                 dib.bits.data(), dib.bitmapInfo(), DIB_RGB_COLORS);
    }
};

TEST_F(Dibs, EachDepthShowsItsColoursTopRowLast) {
    // 1 bit, 9 x 2: rows of 2 bytes padded to 4; the top row is stored second.
    Dib mono(9, 2, 1, {Black, Yellow});
    mono.bits = {0xAA, 0x80, 0, 0,    // bottom: y.y.y.y.y
                 0xFF, 0x00, 0, 0};   // top: yyyyyyyyk
    // 4 bits, 3 x 2, table of 3 used entries.
    Dib nibbles(3, 2, 4, {Red, Green, Blue}, 3);
    nibbles.bits = {0x01, 0x20, 0, 0,    // bottom: r g b
                    0x22, 0x10, 0, 0};   // top: b b g
    // 8 bits, 2 x 2.
    Dib bytes(2, 2, 8, {Black, Black, Black, Black, Black, Teal, Black, Black, Black, Black, Black, Red}, 12);
    bytes.bits = {5, 11, 0, 0, 11, 5, 0, 0};
    // 24 bits, 2 x 1: blue, green, red bytes, row padded to 8.
    Dib full(2, 1, 24, {});
    full.bits = {255, 0, 0, 0, 255, 255, 0, 0};

    EXPECT_EQ(show(mono, 0, 0, 9, 2), 2);
    EXPECT_EQ(show(nibbles, 0, 3, 3, 2), 2);
    EXPECT_EQ(show(bytes, 0, 6, 2, 2), 2);
    EXPECT_EQ(show(full, 0, 9, 2, 1), 1);
    EXPECT_TRUE(screenShows({"yyyyyyyyk.......", "ykykykyky.......", "................", "bbg.............",
                             "rgb.............", "................", "rc..............", "cr..............",
                             "................", "by..............", "................", "................",
                             "................", "................", "................", "................"},
                            Colours));
}

TEST_F(Dibs, IndicesBeyondTheUsedColoursShowBlack) {
    // Two colours used of sixteen: index 2 and above have no entry.
    Dib dib(4, 1, 4, {Red, Green}, 2);
    dib.bits = {0x01, 0x2F, 0, 0};
    show(dib, 0, 0, 4, 1);
    EXPECT_EQ(pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(3, 0), RGB(0, 0, 0));
}

TEST_F(Dibs, SourceOriginCountsFromTheBottomAndBandsOfScanLines) {
    // 8 bits, 3 x 3: row values are the row's number from the bottom (0, 1, 2) as indices.
    Dib dib(3, 3, 8, {Red, Green, Blue}, 3);
    dib.bits = {0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 0};
    // The lower-left 2 x 2 of the picture: rows 1 and 0, columns 1 and 2.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 1, 0, 0, 3, dib.bits.data(), dib.bitmapInfo(), DIB_RGB_COLORS), 3);
    // A band holding only row 2 (the top), given with startScan 2.
    EXPECT_EQ(SetDIBitsToDevice(dc, 5, 0, 3, 3, 0, 0, 2, 1, dib.bits.data() + 8, dib.bitmapInfo(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(2, 0), White);
    EXPECT_EQ(pixel(5, 0), RGB(0, 0, 255));   // row 2 lands on the top destination row
    EXPECT_EQ(pixel(5, 1), White);            // rows 1 and 0 were not in the band
    EXPECT_EQ(pixel(7, 2), White);
}

TEST_F(Dibs, PaletteIndexTablesAndRefusedHeaders) {
    PALETTEENTRY entries[2] = {{1, 2, 3, 0}, {40, 50, 60, 0}};
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof entries);
    LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 2;
    std::memcpy(logical->palPalEntry, entries, sizeof entries);
    HPALETTE palette = CreatePalette(logical);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);

    Dib dib(2, 1, 1, {Black}, 2);   // the table is two 16-bit palette indices: 1, 0
    dib.info[sizeof(BITMAPINFOHEADER)] = 1;
    dib.info[sizeof(BITMAPINFOHEADER) + 2] = 0;
    dib.bits = {0x40, 0, 0, 0};
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, dib.bits.data(), dib.bitmapInfo(), DIB_PAL_COLORS), 1);
    EXPECT_EQ(pixel(0, 0), RGB(40, 50, 60));
    EXPECT_EQ(pixel(1, 0), RGB(1, 2, 3));

    for (auto spoil :
         {+[](BITMAPINFOHEADER* h) { h->biBitCount = 16; }, +[](BITMAPINFOHEADER* h) { h->biCompression = 1; },
          +[](BITMAPINFOHEADER* h) { h->biHeight = -1; }, +[](BITMAPINFOHEADER* h) { h->biWidth = 0; }}) {
        Dib bad(2, 1, 8, {Black});
        bad.bits = {0, 0, 0, 0};
        spoil(reinterpret_cast<BITMAPINFOHEADER*>(bad.info.data()));
        EXPECT_EQ(show(bad, 0, 0, 2, 1), 0);
    }
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, nullptr, dib.bitmapInfo(), DIB_RGB_COLORS), 0);
    SelectPalette(dc, previous, FALSE);
    DeleteObject(palette);
}

}   // namespace
