/*
 * The prescan's pure rules: the picture each type makes, the colour list
 * with its move-one-forward order, the palette chosen from it and the index
 * cache, and where the rulers put their ticks.
 */
#include <gtest/gtest.h>

#include "colour/fixed_palette.h"
#include "preview/prescan_colours.h"
#include "preview/prescan_picture.h"
#include "preview/ruler_ticks.h"
#include "preview_fixture.h"

namespace {

using PreviewPicture = PreviewTest;
using PreviewColours = PreviewTest;

// One entry of the colour list. In the block it is packed into seven bytes, three for the colour
// and a DWORD count from byte 3 on, so listOf reads it by offset and does not lay this struct over
// the block.
struct Entry {
    BYTE blue, green, red;
    DWORD count;
};

// Reads as many entries as previewColourCount says, so that global has to match the block. A test
// that fills the block by hand has to set it too.
std::vector<Entry> listOf(HLOCAL block) {
    std::vector<Entry> list;
    const BYTE* e = static_cast<const BYTE*>(LocalLock(block));
    for (WORD i = 0; i < previewColourCount; i++, e += PreviewColourEntryBytes)
        list.push_back({e[0], e[1], e[2], getDword(e, 3)});
    LocalUnlock(block);
    return list;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.count == b.count;
}

}   // namespace

TEST_F(PreviewPicture, EachTypeGetsItsHeaderTableAndRoomForRawLinesAndRows) {
    // A block is 40 header bytes, the table's room and the pixel area. The room follows the bit
    // count (8, 64 or 1024 bytes), but the pixels start right behind the colours in use:
    // DataTypeGrey4 reserves 64 bytes and starts at 40 + 4 x 4 = 56. A one-bit row of 208 pixels
    // is 26 bytes, padded to 28. DataTypeColour256 gets 624 bytes a row, three raw lines of 208.
    struct Case {
        WORD dataType;
        WORD bitCount;
        DWORD clrUsed;
        DWORD blockBytes;   // 208 x 292
        DWORD pixelStart;
    } cases[] = {
        {DataTypeMonochrome, 1, 0, 40 + 8 + 28 * 292, 48},      {DataTypeGrey4, 4, 4, 40 + 64 + 104 * 292, 56},
        {DataTypeGrey16, 4, 0, 40 + 64 + 104 * 292, 104},       {DataTypeGrey256, 8, 0, 40 + 1024 + 208 * 292, 1064},
        {DataTypeColour8, 4, 8, 40 + 64 + 104 * 292, 72},       {DataTypeColour64, 8, 64, 40 + 1024 + 208 * 292, 296},
        {DataTypeColour256, 8, 0, 40 + 1024 + 624 * 292, 1064}, {DataTypeFullColour, 24, 0, 182248, 40},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> params = previewBlock(c.dataType, 208, 292);
        HGLOBAL picture = createPreviewPicture(params.data());
        ASSERT_NE(picture, 0) << std::hex << c.dataType;
        PictureBytes p(picture);
        EXPECT_EQ(p.bytes.size(), c.blockBytes) << std::hex << c.dataType;
        EXPECT_EQ(p.field(BiSizeOffset), 40u);
        EXPECT_EQ(p.field(BiWidthOffset), 208u);
        EXPECT_EQ(p.field(BiHeightOffset), 292u);
        EXPECT_EQ(getWord(p.bytes.data(), BiPlanesOffset), 1);
        EXPECT_EQ(getWord(p.bytes.data(), BiBitCountOffset), c.bitCount) << std::hex << c.dataType;
        EXPECT_EQ(p.field(BiSizeImageOffset), p.rowBytes * 292);
        EXPECT_EQ(p.field(BiXPelsPerMeterOffset), 1968u);
        EXPECT_EQ(p.field(BiYPelsPerMeterOffset), 1968u);
        EXPECT_EQ(p.field(BiClrUsedOffset), c.clrUsed);
        EXPECT_EQ(p.field(BiClrImportantOffset), c.clrUsed);
        EXPECT_EQ(p.pixelStart, c.pixelStart) << std::hex << c.dataType;
        // The pixel area holds all raw lines (and so every finished row).
        ScanGeometry g = scanGeometryOf(params.data());
        EXPECT_GE(p.bytes.size() - p.pixelStart, g.totalLines * g.planeLineBytes);
        EXPECT_GE(p.bytes.size() - p.pixelStart, p.rowBytes * 292);
        GlobalFree(picture);
    }
}

TEST_F(PreviewPicture, TheColourTableIsTheScanFilesOne) {
    std::vector<BYTE> grey4 = previewBlock(DataTypeGrey4, 16, 2), colour64 = previewBlock(DataTypeColour64, 16, 2);
    HGLOBAL a = createPreviewPicture(grey4.data()), b = createPreviewPicture(colour64.data());
    PictureBytes greys(a), colours(b);
    // Four greys spread evenly over the range: 85 x i gives 0, 85, 170 and 255.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::vector<BYTE>(greys.bytes.begin() + 40 + 4 * i, greys.bytes.begin() + 44 + 4 * i),
                  (std::vector<BYTE>{BYTE(85 * i), BYTE(85 * i), BYTE(85 * i), 0}));
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(std::vector<BYTE>(colours.bytes.begin() + 40 + 4 * i, colours.bytes.begin() + 43 + 4 * i),
                  (std::vector<BYTE>{FixedPalette[i][0], FixedPalette[i][1], FixedPalette[i][2]}));
    GlobalFree(a);
    GlobalFree(b);
}

TEST_F(PreviewPicture, NoBlockMeansNoPictureAndNothingLeft) {
    std::vector<BYTE> params = previewBlock(DataTypeFullColour, 208, 292);
    // The faults hit different steps: with the first there is no block, with the second a block
    // exists but cannot be locked, so it has to be given back before 0 is returned. Clearing the
    // fault each round keeps it out of the next.
    for (PlatformFault fault : {FAULT_GLOBAL_ALLOC, FAULT_GLOBAL_LOCK}) {
        PlatformInjectFault(fault, 0, 1);
        EXPECT_EQ(createPreviewPicture(params.data()), 0);
        PlatformClearFaults();
    }
}

TEST_F(PreviewColours, AFoundColourMovesOnePlaceForward) {
    HLOCAL block = allocatePreviewColourBlock();
    ASSERT_NE(block, 0);
    // The count is a global kept beside the block, not in it. It has to be zero before the first
    // colour, or old contents would be taken for entries.
    previewColourCount = 0;
    const BYTE a = 0x11, b = 0x22, c = 0x33;
    // A new colour is appended with a count of 1. A colour found again has its count raised and
    // changes places with the entry before it, unless it is already first.
    for (BYTE colour : {a, b, c, c, c, a}) ASSERT_TRUE(countPreviewColour(block, colour, colour, colour));
    // a b c -> c found at 2: a c b -> c found at 1: c a b -> count 3 -> a found at 1: a c b.
    EXPECT_EQ(listOf(block), (std::vector<Entry>{{a, a, a, 2}, {c, c, c, 3}, {b, b, b, 1}}));
    PlatformInjectFault(FAULT_LOCAL_LOCK, 0, 1);
    EXPECT_FALSE(countPreviewColour(block, a, a, a));
    PlatformClearFaults();
    LocalFree(block);
}

TEST_F(PreviewColours, ThePaletteTakesTheMostFrequentFromEachPositionOnward) {
    HLOCAL block = allocatePreviewColourBlock();
    previewColourCount = 0;
    // Counts 5, 10 and 3 in list order (the list only moves on repeated finds,
    // so fill it directly).
    BYTE* e = static_cast<BYTE*>(LocalLock(block));
    const BYTE colours[3][3] = {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {0x77, 0x88, 0x99}};
    const DWORD counts[3] = {5, 10, 3};
    for (int i = 0; i < 3; i++) {
        memcpy(e + 7 * i, colours[i], 3);
        putDword(e + 7 * i, 3, counts[i]);
    }
    LocalUnlock(block);
    previewColourCount = 3;
    // Filled with EE, so the zeros expected in entries 3 to 255 must have been written by the
    // call.
    std::vector<BYTE> header(40 + 1024, 0xEE);
    putDword(header.data(), BiSizeOffset, 40);
    // Each palette position searches the list from its own index on, passing over what was taken
    // before. Position 0 sees 5, 10 and 3 and takes the 10. Position 1 has the used 10 and the 3
    // and takes the 3. Position 2 sees only the third colour and repeats it. The first colour,
    // with its 5, is out of reach after position 0 and gets no entry.
    ASSERT_TRUE(choosePreviewPalette(header.data(), block));
    auto entry = [&](int i) { return std::vector<BYTE>(header.begin() + 40 + 4 * i, header.begin() + 44 + 4 * i); };
    EXPECT_EQ(entry(0), (std::vector<BYTE>{0x44, 0x55, 0x66, 0}));
    EXPECT_EQ(entry(1), (std::vector<BYTE>{0x77, 0x88, 0x99, 0}));
    EXPECT_EQ(entry(2), (std::vector<BYTE>{0x77, 0x88, 0x99, 0})) << "the third colour again";
    for (int i = 3; i < 256; i++) ASSERT_EQ(entry(i), (std::vector<BYTE>{0, 0, 0, 0})) << i;
    putDword(header.data(), BiSizeOffset, 12);
    EXPECT_FALSE(choosePreviewPalette(header.data(), block));
    LocalFree(block);
}

TEST_F(PreviewColours, TheCacheGivesEachColourItsNearestEntryAndRemembersNewOnes) {
    HLOCAL block = allocatePreviewColourBlock();
    previewColourCount = 0;
    // One colour sampled: levels blue 3, green 5, red 7.
    ASSERT_TRUE(countPreviewColour(block, 3 * 17, 5 * 17, 7 * 17));
    std::vector<BYTE> header(40 + 1024, 0);
    putDword(header.data(), BiSizeOffset, 40);
    putWord(header.data(), BiBitCountOffset, 8);
    ASSERT_TRUE(choosePreviewPalette(header.data(), block));
    // 51, 85 and 119 are the levels 3, 5 and 7 times 17, the factor that spreads levels 0 to 15
    // over 0 to 255.
    EXPECT_EQ(std::vector<BYTE>(header.begin() + 40, header.begin() + 44), (std::vector<BYTE>{51, 85, 119, 0}));
    EXPECT_EQ(std::vector<BYTE>(header.begin() + 44, header.begin() + 48), (std::vector<BYTE>{0, 0, 0, 0}));
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(malloc(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    // Colour table entries run blue, green, red and PALETTEENTRY runs red, green, blue, so the
    // bytes are taken from offsets 2, 1 and 0.
    for (int i = 0; i < 256; i++)
        lp->palPalEntry[i] = PALETTEENTRY{header[40 + 4 * i + 2], header[40 + 4 * i + 1], header[40 + 4 * i], 0};
    lp->palPalEntry[9] = PALETTEENTRY{255, 255, 255, 0};   // a white entry to find
    HPALETTE palette = CreatePalette(lp);
    free(lp);
    EXPECT_FALSE(fillPreviewCache(0, block));
    ASSERT_TRUE(fillPreviewCache(palette, block));
    BYTE* entries = static_cast<BYTE*>(LocalLock(block));
    EXPECT_EQ(previewColourIndex(palette, entries, 3, 5, 7), 0) << "the sampled colour is entry 0";
    EXPECT_EQ(previewColourIndex(palette, entries, 15, 15, 15), 9) << "white, looked up";
    // The key packs three four-bit levels, 4095 for white, and selects a seven-byte entry. The
    // value stored there is the palette index plus one, 10 for entry 9, which leaves 0 to mean not
    // known yet.
    const DWORD whiteKey = 15 * 256 + 15 * 16 + 15;
    EXPECT_EQ(getDword(entries + 7 * whiteKey, 3), optionUnitModel() ? 10u : 0u)
        << "remembered on the option-unit generation only";
    EXPECT_EQ(previewColourIndex(0, entries, 0, 0, 1), 0) << "no palette, nothing known";
    LocalUnlock(block);
    DeleteObject(palette);
    LocalFree(block);
}

TEST(RulerTicks, EachUnitAndScalePutsItsTicks) {
    // Positions are rounded to whole numbers. Inches have a tick at each eighth: at scale 50 the
    // second falls at 12.5 and gives 13, and the fourth is long. Centimetres have one at each
    // quarter: at scale 80 the second falls at 80 x 0.5 / 2.54 = 15.7 and gives 16, and is long.
    // Dots have one every 50, with long ones at 100 across but not until 500 down.
    struct Case {
        BYTE unit;
        WORD scale;
        bool vertical;
        std::vector<DWORD> positions;   // the first ticks
        std::vector<bool> isLong;
    } cases[] = {
        {RulerCentimetres, 50, false, {5, 10, 15, 20}, {false, true, false, true}},
        {RulerCentimetres, 80, false, {8, 16}, {false, true}},
        {RulerInches, 50, false, {6, 13, 19, 25, 31}, {false, false, false, true, false}},
        {RulerInches, 80, true, {10, 20, 30, 40}, {false, false, false, true}},
        {RulerDots, 50, false, {50, 100, 150, 200}, {false, true, false, true}},
        {RulerDots, 50, true, {50, 100, 450, 500}, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.positions.size(); i++) {
            // For vertical dots the third and fourth positions stand for ticks 9 and 10 (index 2 +
            // 7 = 9, at 450), which reaches the long tick at 500 without listing those between.
            DWORD n =
                (c.unit == RulerDots && c.vertical && i >= 2) ? static_cast<DWORD>(i + 7) : static_cast<DWORD>(i + 1);
            RulerTick tick;
            ASSERT_TRUE(rulerTick(c.unit, c.scale, n, c.vertical, &tick));
            EXPECT_EQ(tick.position, c.positions[i]) << int(c.unit) << " scale " << c.scale << " n " << n;
            EXPECT_EQ(tick.isLong, c.isLong[i]) << int(c.unit) << " scale " << c.scale << " n " << n;
        }
    }
    RulerTick tick;
    // Unit 3 is none of the three ruler units, so the call returns false.
    EXPECT_FALSE(rulerTick(3, 50, 1, false, &tick));
    // cm at 50: 42 ticks below 212, the last at 207; tick 43 falls at 212.
    ASSERT_TRUE(rulerTick(RulerCentimetres, 50, 42, false, &tick));
    EXPECT_EQ(tick.position, 207u);
    ASSERT_TRUE(rulerTick(RulerCentimetres, 50, 43, false, &tick));
    EXPECT_EQ(tick.position, 212u);
}

TEST(RulerTicks, TheScaleFollowsTheTransparencyUnitAloneOnTheOptionUnitGeneration) {
    BYTE params[ScanParamsSize] = {};
    // The scale is 80 only with the transparency flag set and the feeder flag clear. With both set
    // the feeder wins and it stays 50. On the other generation all four combinations give 50.
    struct Case {
        BYTE feeder, transparency;
        WORD scale;
    } cases[] = {{0, 0, 50}, {0, 1, 80}, {1, 1, 50}, {1, 0, 50}};
    for (const Case& c : cases) {
        params[UseFeederOffset] = c.feeder;
        params[UseTransparencyUnitOffset] = c.transparency;
        EXPECT_EQ(rulerScale(params), optionUnitModel() ? c.scale : 50) << int(c.feeder) << int(c.transparency);
    }
}
