/*
 * The palette helpers on their own: colour counts of bitmap headers, the
 * logical palettes made from them, the slot-by-slot palette choice and the
 * colour cache in front of the nearest-entry search.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "colour/colour_cache.h"
#include "colour/colour_histogram.h"
#include "colour/dib_header.h"
#include "colour/dib_palette.h"
#include "colour_fixture.h"
#include "core/byte_access.h"

namespace {

// The buffer has room for a 40-byte header and 256 four-byte table entries, all zero until a test
// fills them, so a helper that reads a full table stays inside it.
std::vector<BYTE> header(DWORD size, WORD bitCount, DWORD used) {
    std::vector<BYTE> h(40 + 1024, 0);
    putDword(h.data(), 0, size);
    // A 12-byte header keeps its bit count at offset 10, and its colour table begins where a
    // 40-byte header still has fields. The used-colours value is therefore forced to zero for it,
    // since that offset falls among its table bytes.
    if (size == 12)
        putWord(h.data(), 10, bitCount);
    else
        putWord(h.data(), BiBitCountOffset, bitCount);
    putDword(h.data(), BiClrUsedOffset, size == 12 ? 0 : used);
    return h;
}

// The count check also proves that the palette has at least that many entries; a shorter one fails
// here and not at a later comparison.
std::vector<PALETTEENTRY> entriesOf(HPALETTE palette, UINT count) {
    std::vector<PALETTEENTRY> e(count);
    EXPECT_EQ(GetPaletteEntries(palette, 0, count, e.data()), count);
    return e;
}

// A histogram block with the given counts; each bin holds its colour as sampling stores it.
HGLOBAL histogramWith(const std::map<WORD, DWORD>& counts) {
    // GHND clears the block, so a bin without a count also has a black colour. The palette test
    // relies on this for its black slots. The caller frees the handle.
    HGLOBAL block = GlobalAlloc(GHND, HistogramBytes);
    BYTE* bins = static_cast<BYTE*>(GlobalLock(block));
    for (const auto& c : counts) {
        BYTE* bin = bins + c.first * HistogramBinBytes;
        // A key has four bits per component, blue highest, then green, then red. Multiplying by 17
        // spreads 0..15 over 0..255: key 0x123 gives 17, 34, 51, and a digit of 15 gives 255.
        bin[0] = static_cast<BYTE>((c.first >> 8) * 17);
        bin[1] = static_cast<BYTE>(((c.first >> 4) & 15) * 17);
        bin[2] = static_cast<BYTE>((c.first & 15) * 17);
        putDword(bin, 3, c.second);
    }
    GlobalUnlock(block);
    return block;
}

// Gives the same three bytes histogramWith stores in a bin, plus the zero fourth byte of a DIB
// table entry, so the result compares directly with a slot.
std::vector<BYTE> colourOfKey(WORD key) {
    return {static_cast<BYTE>((key >> 8) * 17), static_cast<BYTE>(((key >> 4) & 15) * 17),
            static_cast<BYTE>((key & 15) * 17), 0};
}

using ColourPaletteRules = ColourFiles;

}   // namespace

TEST(ColourDibHeader, ColourCountAndTableBytesFollowTheHeaderKind) {
    // An entry takes four bytes after a 40-byte header and three after a 12-byte one: 256 colours
    // need 1024 or 768 bytes. A nonzero used count replaces the one from the bit depth, so 4 bits
    // with 8 used gives 8 entries and 32 bytes. Depths of 16 and 24 bits have no table.
    struct Case {
        DWORD size;
        WORD bitCount;
        DWORD used;
        DWORD count, tableBytes;
    } cases[] = {
        {40, 1, 0, 2, 8},     {40, 4, 0, 16, 64},   {40, 8, 0, 256, 1024}, {40, 24, 0, 0, 0}, {40, 4, 8, 8, 32},
        {40, 8, 64, 64, 256}, {12, 8, 0, 256, 768}, {12, 4, 0, 16, 48},    {40, 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> h = header(c.size, c.bitCount, c.used);
        EXPECT_EQ(dibColourCount(h.data()), c.count) << c.size << "/" << c.bitCount << "/" << c.used;
        EXPECT_EQ(dibColourTableBytes(h.data()), c.tableBytes) << c.size << "/" << c.bitCount << "/" << c.used;
    }
}

TEST_F(ColourPaletteRules, APaletteFromAHeaderTakesItsTableOrTheColourCube) {
    std::vector<BYTE> eight = header(40, 4, 8);
    for (int i = 0; i < 8; i++) {
        // The three components get different values, so a swap shows: the DIB table runs blue,
        // green, red while PALETTEENTRY starts with red. Entry 5 must come out as red 25, green
        // 15, blue 5.
        eight[40 + 4 * i] = static_cast<BYTE>(i);            // blue
        eight[40 + 4 * i + 1] = static_cast<BYTE>(10 + i);   // green
        eight[40 + 4 * i + 2] = static_cast<BYTE>(20 + i);   // red
    }
    HPALETTE palette = createPaletteFromDib(eight.data());
    ASSERT_NE(palette, 0);
    PALETTEENTRY beyond;
    EXPECT_EQ(GetPaletteEntries(palette, 8, 1, &beyond), 0u) << "eight entries only";
    std::vector<PALETTEENTRY> e = entriesOf(palette, 8);
    EXPECT_EQ(e[5].peRed, 25);
    EXPECT_EQ(e[5].peGreen, 15);
    EXPECT_EQ(e[5].peBlue, 5);
    EXPECT_EQ(e[5].peFlags, 0);
    DeleteObject(palette);

    std::vector<BYTE> full = header(40, 24, 0);
    palette = createPaletteFromDib(full.data());
    ASSERT_NE(palette, 0);
    e = entriesOf(palette, 256);
    // The index is split into bits: the low three are red and the next three green, both in steps
    // of 32, and the top two are blue in steps of 64. Index 255 gives 7 * 32 = 224, 224 again and
    // 3 * 64 = 192; index 8 is the first green step.
    struct Expected {
        int i, red, green, blue;
    } cube[] = {{0, 0, 0, 0},      {1, 32, 0, 0},  {7, 224, 0, 0},      {8, 0, 32, 0},
                {63, 224, 224, 0}, {64, 0, 0, 64}, {255, 224, 224, 192}};
    for (const Expected& x : cube) {
        EXPECT_EQ(e[x.i].peRed, x.red) << x.i;
        EXPECT_EQ(e[x.i].peGreen, x.green) << x.i;
        EXPECT_EQ(e[x.i].peBlue, x.blue) << x.i;
    }
    DeleteObject(palette);

    // With 5000 used colours the table would need 20000 bytes, far more than the 1024 this buffer
    // holds, so the count has to be refused before any entry is read.
    std::vector<BYTE> core = header(12, 8, 0), sixteenBit = header(40, 16, 0), tooMany = header(40, 8, 5000);
    EXPECT_EQ(createPaletteFromDib(core.data()), 0) << "only 40-byte headers";
    EXPECT_EQ(createPaletteFromDib(sixteenBit.data()), 0);
    EXPECT_EQ(createPaletteFromDib(tooMany.data()), 0) << "a used-colours field beyond any table is refused";
    EXPECT_EQ(createPaletteFromDib(nullptr), 0);
}

TEST_F(ColourPaletteRules, EachSlotTakesTheLargestCountFromItsOwnBinUpward) {
    // A chosen bin drops out of later searches but keeps its colour, and a slot that finds no
    // count left falls back to its own bin. With key 5 alone, slot 0 takes it, slots 1 to 4 fall
    // back to empty black bins, and slot 5 shows the colour again. Key 0x123 is 291, beyond the
    // last slot, so it does not repeat.
    struct Case {
        const char* name;
        std::map<WORD, DWORD> counts;
        std::map<int, WORD> slots;   // slot -> key of its colour; every other slot black
    } cases[] = {
        {"one colour above 255", {{0x123, 40}}, {{0, 0x123}}},
        {"one colour below 256 repeats at its own slot", {{0x005, 40}}, {{0, 0x005}, {5, 0x005}}},
        {"ties go to the lower key", {{0x300, 7}, {0x200, 7}}, {{0, 0x200}, {1, 0x300}}},
        // Bin 0 is passed over for slot 1 (no exchange of bins), and slot 2
        // finds only its own, already chosen bin.
        {"no exchange of bins", {{0, 1}, {1, 5}, {2, 3}}, {{0, 0x001}, {1, 0x002}, {2, 0x002}}},
    };
    for (const Case& c : cases) {
        HGLOBAL histogram = histogramWith(c.counts);
        std::vector<BYTE> h = header(40, 8, 0);
        // The table is filled with a value no case expects, so a slot left unwritten cannot pass
        // for a black one.
        std::fill(h.begin() + 40, h.end(), 0xEE);
        ASSERT_EQ(selectPalette(h.data(), histogram), 1) << c.name;
        for (int slot = 0; slot < 256; slot++) {
            auto it = c.slots.find(slot);
            std::vector<BYTE> expected = it == c.slots.end() ? std::vector<BYTE>{0, 0, 0, 0} : colourOfKey(it->second);
            EXPECT_EQ(std::vector<BYTE>(h.begin() + 40 + 4 * slot, h.begin() + 44 + 4 * slot), expected)
                << c.name << " slot " << slot;
        }
        GlobalFree(histogram);
    }
    HGLOBAL histogram = histogramWith({{1, 1}});
    std::vector<BYTE> core = header(12, 8, 0);
    EXPECT_EQ(selectPalette(core.data(), histogram), 0);
    EXPECT_EQ(core[40], 0) << "nothing written";
    EXPECT_EQ(selectPalette(nullptr, histogram), 0);
    GlobalFree(histogram);
}

TEST_F(ColourPaletteRules, TheCacheAsksForEachColourOnceAndStoresTheIndexPlusOne) {
    HGLOBAL histogram = histogramWith({});
    EXPECT_EQ(createColourCache(0, histogram), 0) << "no palette";
    EXPECT_EQ(colourCache.handle, 0);
    // 256 entries: black everywhere but a red at 255 and a white at 3.
    std::vector<BYTE> h = header(40, 8, 0);
    h[40 + 4 * 255 + 2] = 0xFF;
    h[40 + 4 * 3] = h[40 + 4 * 3 + 1] = h[40 + 4 * 3 + 2] = 0xFF;
    HPALETTE palette = createPaletteFromDib(h.data());
    // One allocation fails and the fault is then used up, so the second creation succeeds without
    // clearing it.
    PlatformInjectFault(FAULT_LOCAL_ALLOC, 0, 1);
    EXPECT_EQ(createColourCache(palette, histogram), 0);
    EXPECT_EQ(colourCache.handle, 0) << "a failed creation leaves no cache";
    ASSERT_EQ(createColourCache(palette, histogram), 1);
    // The entries are read through the locked block, so the lock has to come before the first
    // lookup and the unlock before the cache is freed.
    ASSERT_TRUE(lockColourCache(palette));
    // The stored value is the index plus one, which leaves zero to mean not searched yet; index
    // 255 becomes 256 and so needs a WORD. Key 0x00E is red 238, 17 away from the red entry and
    // 238 from black, so it gives 255. Black occurs many times in the palette and the lowest
    // index, 0, wins.
    struct Case {
        WORD key;
        BYTE index;
        WORD stored;
    } cases[] = {{0x000, 0, 1}, {0x00F, 255, 256}, {0xFFF, 3, 4}, {0x001, 0, 1}, {0x00E, 255, 256}};
    for (const Case& c : cases) {
        EXPECT_EQ(nearestIndexCached(c.key), c.index) << std::hex << c.key;
        EXPECT_EQ(colourCache.entries[c.key], c.stored) << std::hex << c.key;
    }
    EXPECT_EQ(colourCache.searches, 5u);
    // The second round repeats the same keys; the search count must stay at five because the
    // stored entries answer them.
    for (const Case& c : cases) EXPECT_EQ(nearestIndexCached(c.key), c.index);
    EXPECT_EQ(colourCache.searches, 5u) << "a known colour is a table read";
    unlockColourCache();
    freeColourCache();
    DeleteObject(palette);
    GlobalFree(histogram);
}
