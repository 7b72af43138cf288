/*
 * SETSCANNERPARMS as a host uses it: which blocks each model accepts, and
 * what an accepted or rejected block does to the current block.
 */
#include "driver_fixture.h"

namespace {

// One change to a block. A signed one-byte value is written as its bit pattern, so 0xFD stands for
// -3.
struct Field {
    unsigned offset;
    unsigned width; /* 1 or 2 bytes */
    unsigned value;
};

struct Case {
    const char* name;
    std::vector<std::string> models; /* empty: every model */
    std::vector<Field> changes;
    bool accepted;
};

// Byte offsets into the 64-byte parameter block. Several two-byte fields, such as ZoomX at 0x09
// and Width at 0x11, start at odd offsets, so the block is written byte by byte and not through a
// WORD pointer.
enum : unsigned {
    DataType = 0x00,
    Unit = 0x02,
    ResX = 0x04,
    ResY = 0x06,
    ZoomX = 0x09,
    ZoomY = 0x0b,
    Left = 0x0d,
    Top = 0x0f,
    Width = 0x11,
    Height = 0x13,
    Dropout = 0x16,
    Sequence = 0x17,
    Halftone = 0x18,
    Brightness = 0x19,
    Gamma = 0x1a,
    ColourCorrection = 0x1b,
    Sharpness = 0x1c,
    ScanMode = 0x1d,
    Feeder = 0x1e,
    Transparency = 0x1f,
    Pages = 0x20
};

// The two groups differ in what is examined: sharpness and scan mode are checked on the first and
// ignored on the second, which also refuses dither codes.
const std::vector<std::string> optionUnit = {"KD-7310", "KD-7320"};
const std::vector<std::string> earlier = {"KD-5210", "KD-5220"};

// Changes are applied to the model's defaults, so a case must also fit whatever it leaves alone.
// At zoom 50 the table is about 425 pixels wide at 100 dpi, so the default width of 848 would fail
// and 400 is set. Bounds apply to the sum: left 5096 + width 8 = 5104 is accepted, 8 + 5104 is
// not. At 100 dpi, 7016 / 6 gives 1169 rows, so 1170 fails. With a fixed limit the width alone is
// compared, so left 4000 with width 4096 passes.
const Case cases[] = {
    {"defaults", {}, {}, true},
    {"unknown data type", {}, {{DataType, 2, 0x0103}}, false},
    {"unit 3", {}, {{Unit, 1, 3}}, false},
    {"unit 2 (dots)", {}, {{Unit, 1, 2}}, true},
    {"width not a multiple of 8", {}, {{Width, 2, 852}}, false},
    {"800 dpi on KD-7310", {"KD-7310"}, {{ResX, 2, 800}}, false},
    {"800 dpi on KD-7320", {"KD-7320"}, {{ResX, 2, 800}, {ResY, 2, 800}}, true},
    {"480 dpi on KD-5220", {"KD-5220"}, {{ResX, 2, 480}}, false},
    {"600 dpi on KD-5220", {"KD-5220"}, {{ResY, 2, 600}}, false},
    {"60 dpi on KD-5210", {"KD-5210"}, {{ResX, 2, 60}}, false},
    {"133 dpi on KD-5210", {"KD-5210"}, {{ResY, 2, 133}}, false},
    {"175 dpi on KD-5210", {"KD-5210"}, {{ResX, 2, 175}}, false},
    {"216 dpi on KD-5210", {"KD-5210"}, {{ResX, 2, 216}}, false},
    {"zoom 49", {}, {{ZoomX, 2, 49}}, false},
    {"zoom 201", {}, {{ZoomY, 2, 201}}, false},
    {"zoom 50 and 200 (the area shrunk to fit half the table width)",
     {},
     {{ZoomX, 2, 50}, {ZoomY, 2, 200}, {Width, 2, 400}},
     true},
    {"brightness -4", {}, {{Brightness, 1, 0xFC}}, false},
    {"brightness -3 and +3", {}, {{Brightness, 1, 0xFD}}, true},
    {"sharpness 3 where it is checked", optionUnit, {{Sharpness, 1, 0x03}}, false},
    {"sharpness -2", optionUnit, {{Sharpness, 1, 0xFE}}, true},
    {"sharpness not examined", earlier, {{Sharpness, 1, 0x03}}, true},
    {"scan mode 2", optionUnit, {{ScanMode, 1, 2}}, false},
    {"scan mode not examined", earlier, {{ScanMode, 1, 7}}, true},
    {"dither code", optionUnit, {{Halftone, 1, 0xB0}}, true},
    {"dither code on the earlier generation", earlier, {{Halftone, 1, 0x80}}, false},
    {"halftone 0x30", {}, {{Halftone, 1, 0x30}}, false},
    {"dropout 0x40", {}, {{Dropout, 1, 0x40}}, false},
    {"colour sequence 0", {}, {{Sequence, 1, 0}}, false},
    {"colour sequence page", {}, {{Sequence, 1, 1}}, true},
    {"gamma 0x03", {}, {{Gamma, 1, 0x03}}, false},
    {"colour correction 0", {}, {{ColourCorrection, 1, 0}}, false},
    {"page count 0", {}, {{Pages, 1, 0}}, false},
    {"page count 100", {}, {{Pages, 1, 100}}, false},
    {"page count 99", {}, {{Pages, 1, 99}}, true},
    // The worked bounds of KD-7310 at 600 dpi, 100 %: 5104 x 7016 output pixels.
    {"left at its bound", {"KD-7310"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Left, 2, 5096}, {Width, 2, 8}}, true},
    {"left past its bound", {"KD-7310"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Left, 2, 5097}, {Width, 2, 8}}, false},
    {"top at its bound", {"KD-7310"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Top, 2, 7015}, {Height, 2, 1}}, true},
    {"area past the right edge", {"KD-7310"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Left, 2, 8}, {Width, 2, 5104}}, false},
    {"whole table at 600 dpi",
     {"KD-7310"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Width, 2, 5104}, {Height, 2, 7016}},
     true},
    {"default area at 100 dpi fills 850 x 1169", {"KD-7310"}, {{Width, 2, 848}, {Height, 2, 1169}}, true},
    {"one row more than the table", {"KD-7310"}, {{Height, 2, 1170}}, false},
    {"KD-7320 whole table at 800 dpi",
     {"KD-7320"},
     {{ResX, 2, 800}, {ResY, 2, 800}, {Width, 2, 6800}, {Height, 2, 9360}},
     true},
    // The transparency unit bounds the area to its 3000 x 3000 window.
    {"transparency left bound",
     {"KD-7310"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Transparency, 1, 1}, {Left, 2, 2992}, {Width, 2, 8}},
     true},
    {"transparency left past",
     {"KD-7310"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Transparency, 1, 1}, {Left, 2, 3000}, {Width, 2, 8}},
     false},
    {"transparency top bound",
     {"KD-7310"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Transparency, 1, 1}, {Top, 2, 2999}, {Height, 2, 1}},
     true},
    {"transparency wins over the feeder",
     {"KD-7310"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Feeder, 1, 1}, {Transparency, 1, 1}, {Width, 2, 3008}},
     false},
    {"feeder area", {"KD-7310"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Feeder, 1, 1}, {Width, 2, 5104}}, true},
    {"earlier generation ignores the transparency flag",
     {"KD-5210"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Transparency, 1, 1}, {Left, 2, 4000}, {Width, 2, 8}},
     true},
    // A fixed output limit replaces the computed bound entirely.
    {"fixed limit lets the area pass the table",
     {"KD-5210"},
     {{ResX, 2, 600}, {ResY, 2, 600}, {Left, 2, 4000}, {Width, 2, 4096}},
     true},
    {"fixed limit 4096", {"KD-5210"}, {{ResX, 2, 600}, {ResY, 2, 600}, {Width, 2, 4104}}, false},
};

// The block is taken by value, so the caller's defaults stay unchanged for the next case. Two-byte
// values go in low byte first. Offsets are not checked and must lie inside the block.
std::vector<BYTE> withChanges(std::vector<BYTE> block, const std::vector<Field>& changes) {
    for (const Field& f : changes) {
        block[f.offset] = f.value & 0xFF;
        if (f.width == 2) block[f.offset + 1] = (f.value >> 8) & 0xFF;
    }
    return block;
}

bool appliesTo(const Case& c, const std::string& model) {
    return c.models.empty() || std::find(c.models.begin(), c.models.end(), model) != c.models.end();
}

class Validation : public ::testing::TestWithParam<std::string> {};

TEST_P(Validation, AcceptsAndRejectsBlocksByTheModelsLimits) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    // Every case starts from this copy of the defaults and not from the current block, which an
    // accepted case replaces. The order of the cases therefore does not matter.
    const std::vector<BYTE> defaults = blockBytes(driver.entry().getScannerParms(0), 64);
    for (const Case& c : cases) {
        if (!appliesTo(c, GetParam())) continue;
        HGLOBAL block = blockWith(withChanges(defaults, c.changes));
        // The entry point returns 0 for an accepted block and 1 for a rejected one. The block
        // remains the test's own, so it is freed in both cases.
        EXPECT_EQ(driver.entry().setScannerParms(block, 0), c.accepted ? 0 : 1) << c.name;
        GlobalFree(block);
    }
}

TEST_P(Validation, RejectedBlockLeavesTheCurrentBlockAsItWas) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    HGLOBAL current = driver.entry().getScannerParms(1);
    const std::vector<BYTE> before = blockBytes(current, 64);
    // The page count of 0 is enough for a rejection. Top is altered as well so that a partial copy
    // would show up in the current block.
    HGLOBAL bad = blockWith(withChanges(before, {{Pages, 1, 0}, {Top, 2, 4}}));
    EXPECT_EQ(driver.entry().setScannerParms(bad, 0), 1);
    EXPECT_EQ(blockBytes(current, 64), before);
    GlobalFree(bad);
}

TEST_P(Validation, AcceptedBlockBecomesTheCurrentBlockWithEveryByte) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    std::vector<BYTE> wanted = blockBytes(driver.entry().getScannerParms(0), 64);
    wanted[0x15] = 0x5A;   // spare byte and reserved tail pass through untouched
    // Multiplying by 7 gives different values across the tail, so shifted or missing bytes show;
    // offset 0x21 holds 231. Larger products wrap to one byte, which the cast allows.
    for (unsigned i = 0x21; i < 64; ++i) wanted[i] = static_cast<BYTE>(i * 7);
    wanted[Pages] = 3;
    HGLOBAL block = blockWith(wanted);
    EXPECT_EQ(driver.entry().setScannerParms(block, 0), 0);
    // The comparison covers all 64 bytes, including those validation has no rule for. Reading
    // block 0 afterwards shows that its page count is still 1 and not 3.
    EXPECT_EQ(blockBytes(driver.entry().getScannerParms(1), 64), wanted);
    EXPECT_EQ(blockBytes(driver.entry().getScannerParms(0), 64)[Pages], 1) << "the default block never changes";
    GlobalFree(block);
}

TEST_P(Validation, UnlockableBlockIsRejected) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    // A null handle and a freed one give the same code as a block with bad values, so a host
    // cannot tell these cases apart by the result.
    EXPECT_EQ(driver.entry().setScannerParms(0, 0), 1);
    HGLOBAL block = blockWith(blockBytes(driver.entry().getScannerParms(0), 64));
    // The contents were valid defaults, so the rejection below can come only from the handle,
    // which no longer refers to a block.
    GlobalFree(block);
    EXPECT_EQ(driver.entry().setScannerParms(block, 0), 1) << "a stale handle";
}

INSTANTIATE_TEST_SUITE_P(Models, Validation, ::testing::ValuesIn(allModels()),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace
