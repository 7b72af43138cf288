// Logical palettes: creation, nearest-entry search, entries, palette-index colours.
#include <vector>

#include "screen_fixture.h"

namespace {

// A logical palette block as a caller builds it: header and entries in one piece.
struct PaletteBlock {
    std::vector<uint8_t> bytes;
    explicit PaletteBlock(const std::vector<PALETTEENTRY>& entries, WORD version = 0x300)
        : bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY)) {
        LOGPALETTE* palette = logical();
        palette->palVersion = version;
        palette->palNumEntries = WORD(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) palette->palPalEntry[i] = entries[i];
    }
    LOGPALETTE* logical() { return reinterpret_cast<LOGPALETTE*>(bytes.data()); }
};

using Palettes = SmallScreen;

TEST_F(Palettes, NearestIndexFindsExactHitsNearColoursAndBreaksTiesLow) {
    PaletteBlock block({{0, 0, 0, 0},
                        {255, 255, 255, 0},
                        {200, 0, 0, 0},
                        {0, 0, 200, 0},
                        {100, 100, 100, 0},
                        {200, 0, 0, 0},   // a duplicate of entry 2
                        {110, 100, 100, 0}});
    HPALETTE palette = CreatePalette(block.logical());
    ASSERT_NE(palette, 0);
    struct Case {
        COLORREF colour;
        UINT index;
    } cases[] = {
        {RGB(0, 0, 0), 0},       {RGB(255, 255, 255), 1}, {RGB(200, 0, 0), 2},   // exact, and the duplicate at 5 loses
        {RGB(110, 100, 100), 6}, {RGB(250, 10, 10), 2},                          // near red
        {RGB(10, 5, 230), 3},                                                    // near blue
        {RGB(105, 100, 100), 4},                         // halfway between 4 and 6: the lower index
        {RGB(50, 50, 50), 0},                            // 7500 from black and from grey 100: the lower
        {RGB(230, 230, 240), 1}, {PALETTEINDEX(3), 0},   // the flag byte is ignored: RGB(3, 0, 0) is nearest black
    };
    for (const Case& c : cases) EXPECT_EQ(GetNearestPaletteIndex(palette, c.colour), c.index) << std::hex << c.colour;
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetNearestPaletteIndex(palette, 0), 0xFFFF);
}

TEST_F(Palettes, CreationNeedsVersion300AndEntries) {
    PaletteBlock wrongVersion({{1, 2, 3, 0}}, 0x200);
    PaletteBlock none({});
    EXPECT_EQ(CreatePalette(wrongVersion.logical()), 0);
    EXPECT_EQ(CreatePalette(none.logical()), 0);
    EXPECT_EQ(CreatePalette(nullptr), 0);
}

TEST_F(Palettes, EntriesReadBackAndPaletteIndexColoursDrawThroughTheSelectedPalette) {
    PaletteBlock block({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
    HPALETTE palette = CreatePalette(block.logical());
    PALETTEENTRY read[3] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3);
    EXPECT_EQ(GetPaletteEntries(palette, 1, 5, read), 2);
    EXPECT_EQ(read[0].peGreen, 50);
    EXPECT_EQ(read[1].peBlue, 90);

    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 3);
    EXPECT_FALSE(DeleteObject(palette));   // still selected
    EXPECT_EQ(SetPixel(dc, 0, 0, PALETTEINDEX(2)), RGB(70, 80, 90));
    EXPECT_EQ(SelectPalette(dc, previous, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));
}

}   // namespace
