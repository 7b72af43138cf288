/*
 * The setup dialog's numeric controls: typed output sizes in each unit, the
 * linked resolution and zoom pairs, rejected values, the page count, and
 * the area recomputed when resolution, zoom or colour type change.
 */
#include "setup_fixture.h"

namespace {

// Takes the block by value, so the caller's vector stays as it was. Byte 0x02 is the unit of the
// output sizes: 0 is centimetres, 1 is inches and 2 is dots.
std::vector<BYTE> withUnit(std::vector<BYTE> block, BYTE unit) {
    block[0x02] = unit;
    return block;
}

}   // namespace

// The steps are queued first and run while open() has the dialog up. At 100 dpi, 2.3 inches are
// 230 pixels, rounded down to 224 (a multiple of 8) and shown as 2.24. 5 cm are 196 pixels, stored
// as 192 and shown as 4.87, the second decimal being cut and not rounded. Too large a size ends at
// the table's 848 pixels, and one that reads as 0 at the minimum of 8.
TEST_F(SetupFixture, TypedOutputSizesBecomePixelsAndAreShownAgainOnFocusLoss) {
    start("KD-7310");
    struct Case {
        BYTE unit;
        bool keyed;   // typed key by key, or set and then only focused and left
        const char* text;
        WORD width;          // areaWidth stored on OK
        const char* shown;   // the edit after focus loss
    } cases[] = {
        {1, true, "2", 200, "2.00"},          {1, true, "2.3", 224, "2.24"}, {0, true, "5", 192, "4.87"},
        {2, true, "850", 848, "848"},         {0, false, "", 848, ""},       {0, false, "-1", 848, "-1"},
        {0, false, "-0.01", 848, "-0.01"},    {0, true, "abc", 8, "0.20"},   {2, true, "1.5", 8, "8"},
        {0, true, "999999999", 848, "21.53"}, {0, true, "-1", 8, "-1"},   // "-" alone reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.keyed) {
            type(ids_.outputWidth, c.text);
        } else {
            // Without keystrokes the text is not taken as a new size: the area keeps its 848
            // pixels, and leaving the edit does not rewrite the text either.
            preset(ids_.outputWidth, c.text);
            focus(ids_.outputWidth);
        }
        leave();
        std::string shown = c.shown;
        int16_t edit = ids_.outputWidth;
        call([edit, shown] { EXPECT_EQ(setupText(edit), shown); });
        ok();
        // Every case opens a fresh default block, so no width carries over from the case before.
        ASSERT_EQ(open(withUnit(defaults(), c.unit)), 0);
        EXPECT_EQ(wordAt(current(), 0x11), c.width);
    }
}

// The second entry replaces the first, and the stored 2 shows that a height has neither the
// rounding to 8 nor the minimum of 8 that a width has. The upper bound is the table's 7016 lines
// at 600 dpi brought to 100 dpi: 7016 x 100 / 600 = 1169.
TEST_F(SetupFixture, TypedHeightsAreClampedToTheTableButNotRoundedToEight) {
    start("KD-7310");
    type(ids_.outputHeight, "1001");   // dots
    leave();
    type(ids_.outputHeight, "2");
    leave();
    ok();
    ASSERT_EQ(open(withUnit(defaults(), 2)), 0);
    EXPECT_EQ(wordAt(current(), 0x13), 2);
    type(ids_.outputHeight, "99999");
    leave();
    ok();
    ASSERT_EQ(open(withUnit(defaults(), 2)), 0);
    EXPECT_EQ(wordAt(current(), 0x13), 1169);
}

TEST_P(SetupDialogTest, LinkedResolutionMovesBothAxesAndKeepsTheWholeTable) {
    const Ids& ids = ids_;
    // One step right on the V slider moves both to H + 1 (100 dpi -> the next entry).
    scroll(ids.resolutionY, SB_LINERIGHT);
    call([ids] {
        EXPECT_EQ(setupText(ids.resolutionXEdit), "120");
        EXPECT_EQ(setupText(ids.resolutionYEdit), "120");
    });
    // Typing into the H edit must carry V along just as the slider did.
    type(ids.resolutionXEdit, "200");
    leave();
    call([ids] { EXPECT_EQ(setupText(ids.resolutionYEdit), "200"); });
    ok();
    ASSERT_EQ(open(defaults()), 0);
    std::vector<BYTE> p = current();
    EXPECT_EQ(wordAt(p, 0x04), 200);
    EXPECT_EQ(wordAt(p, 0x06), 200);
    if (model_ == "KD-7310" || model_ == "KD-5210") {
        // The whole selection stands for the whole table: 5104 x 200 / 600 rounded to 8.
        EXPECT_EQ(wordAt(p, 0x11), 1696);
        // 7016 x 200 / 600 = 2338.67, cut to 2338; being no multiple of 8, it shows that the
        // height is not rounded like the width.
        EXPECT_EQ(wordAt(p, 0x13), 2338);
    }
}

TEST_P(SetupDialogTest, SlidersStepByTheirCodesAndStopAtTheirEnds) {
    // The rows build on one another within a single opening, so their order matters. Zoom goes
    // 100, 110, still 110, 190 and 200, and the link brings V to 190 before its own page step.
    // Brightness starts at position 4, pages by 2 to 2 and then stops at 1, where a full page
    // would have given 0.
    const Ids& ids = ids_;
    struct Step {
        int16_t slider;
        WORD code;
        // Has a meaning for the two thumb codes; the page codes pass 0.
        int16_t thumb;
        int16_t edit;
        const char* shown;
    } steps[] = {
        {ids.zoomX, SB_PAGERIGHT, 0, ids.zoomYEdit, "110"},      // linked zoom: both move
        {ids.zoomX, SB_THUMBTRACK, 170, ids.zoomXEdit, "110"},   // tracking does not count
        {ids.zoomX, SB_THUMBPOSITION, 190, ids.zoomXEdit, "190"},
        {ids.zoomY, SB_PAGERIGHT, 0, ids.zoomYEdit, "200"},   // clamped at 200
        {static_cast<int16_t>(ids.brightnessEdit - 1), SB_PAGELEFT, 0, ids.brightnessEdit, "2"},
        {static_cast<int16_t>(ids.brightnessEdit - 1), SB_PAGELEFT, 0, ids.brightnessEdit, "1"},
    };
    for (const Step& s : steps) {
        scroll(s.slider, s.code, s.thumb);
        int16_t edit = s.edit;
        std::string shown = s.shown;
        call([edit, shown] { EXPECT_EQ(setupText(edit), shown); });
    }
    ok();
    ASSERT_EQ(open(defaults()), 0);
    std::vector<BYTE> p = current();
    EXPECT_EQ(wordAt(p, 0x09), 200);
    EXPECT_EQ(wordAt(p, 0x0b), 200);
    // The block holds brightness as a signed distance from the middle position 4, so position 1 is
    // stored as 1 - 4 = -3.
    EXPECT_EQ(static_cast<signed char>(p[0x19]), -3);
}

TEST_P(SetupDialogTest, InvalidTypedValuesBeepAndAreUndoneOnFocusLoss) {
    const Ids& ids = ids_;
    // The counter runs on through the whole process, so the test compares against its value before
    // the dialog opens.
    DWORD beeps = PlatformBeepCount();
    // 3, 30 and 300 are each refused as they appear, hence three beeps, and leaving the edit
    // brings back the last valid zoom.
    type(ids.zoomXEdit, "300");
    leave();
    call([ids, beeps] {
        EXPECT_EQ(PlatformBeepCount() - beeps, 3u) << "one beep per keystroke";
        EXPECT_EQ(setupText(ids.zoomXEdit), "100");
    });
    type(ids.resolutionXEdit, "123");   // no model offers 123 dpi
    leave();
    call([ids] { EXPECT_EQ(setupText(ids.resolutionXEdit), "100"); });
    // The page count differs from the other two edits: too high a number becomes the maximum 99
    // and does not fall back to the earlier count.
    type(ids.pageCount, "150");
    leave();
    call([ids] { EXPECT_EQ(setupText(ids.pageCount), "99"); });
    ok();
    ASSERT_EQ(open(defaults()), 0);
    std::vector<BYTE> p = current();
    EXPECT_EQ(wordAt(p, 0x09), 100);
    EXPECT_EQ(wordAt(p, 0x04), 100);
    EXPECT_EQ(p[0x20], 99);
}

TEST_P(SetupDialogTest, AnEmptyPageCountBecomesOne) {
    // The block prepared below holds the single digit 5, so one Delete empties the edit. The
    // result must be 1, not the 5 the dialog opened with.
    focus(ids_.pageCount);
    PlatformScriptKey(VK_DELETE, FALSE);
    leaveTo(ids_.zoomXEdit);
    ok();
    std::vector<BYTE> block = defaults();
    block[0x20] = 5;
    ASSERT_EQ(open(block), 0);
    EXPECT_EQ(current()[0x20], 1);
}

TEST_P(SetupDialogTest, UnlinkedAxesMoveAloneAndLinkingCopiesHToV) {
    const Ids& ids = ids_;
    click(ids.zoomLink);              // off
    scroll(ids.zoomY, SB_PAGELEFT);   // V alone: 90
    call([ids] {
        EXPECT_EQ(setupText(ids.zoomXEdit), "100");
        EXPECT_EQ(setupText(ids.zoomYEdit), "90");
    });
    click(ids.zoomLink);   // on again: V takes H
    call([ids] { EXPECT_EQ(setupText(ids.zoomYEdit), "100"); });
    click(ids.resolutionLink);   // off
    ok();
    ASSERT_EQ(open(defaults()), 0);
    std::vector<BYTE> p = current();
    // Bytes 0x08 and 0x03 are the link flags of zoom and resolution: zoom was linked again,
    // resolution was left unlinked.
    EXPECT_EQ(p[0x08], 1);
    EXPECT_EQ(wordAt(p, 0x0b), 100);
    EXPECT_EQ(p[0x03], 0);
}

// At 600 dpi the table is 5104 pixels wide, more than the 4096 a halftoned type allows. Going back
// to full colour lifts the limit, but the width already cut is not widened again. Word 0x4d of the
// information block carries the limit, with 0xFFFF standing for none.
TEST_F(SetupFixture, OnTheKd7310HalftonedTypesLimitTheWidthTo4096AtOnce) {
    start("KD-7310");
    std::vector<BYTE> block = withUnit(defaults(), 2);
    putWordAt(block, 0x04, 600);
    putWordAt(block, 0x06, 600);
    putWordAt(block, 0x11, 5104);
    putWordAt(block, 0x13, 7016);
    const Ids& ids = ids_;
    chooseLast(ids.colourType);   // monochrome
    call([ids] { EXPECT_EQ(setupText(ids.outputWidth), "4096"); });
    choose(ids.colourType, 0);   // full colour: the width stays
    call([ids] { EXPECT_EQ(setupText(ids.outputWidth), "4096"); });
    ok();
    ASSERT_EQ(open(block), 0);
    EXPECT_EQ(wordAt(current(), 0x11), 4096);
    EXPECT_EQ(wordAt(info(), 0x4d), 0xFFFF);
    // The limit of the last type chosen stays in the information block, also after Cancel.
    chooseLast(ids.colourType);
    cancel();
    EXPECT_EQ(open(block), 129);
    EXPECT_EQ(wordAt(info(), 0x4d), 4096);
}

// No control is touched here: the type 0x0001 in the block itself must bring the width down before
// the first step looks at it. Cancel leaves the limit in the information block.
TEST_F(SetupFixture, OnTheKd7310AMonochromeBlockIsLimitedAsTheDialogOpens) {
    start("KD-7310");
    std::vector<BYTE> block = withUnit(defaults(), 2);
    putWordAt(block, 0x00, 0x0001);
    putWordAt(block, 0x04, 600);
    putWordAt(block, 0x06, 600);
    putWordAt(block, 0x11, 5104);
    putWordAt(block, 0x13, 7016);
    const Ids& ids = ids_;
    call([ids] { EXPECT_EQ(setupText(ids.outputWidth), "4096"); });
    cancel();
    ASSERT_EQ(open(block), 129);
    EXPECT_EQ(wordAt(info(), 0x4d), 4096);
}

TEST_F(SetupFixture, OnTheKd7320ZoomHasNoMaximumAndTheSelectionStays) {
    start("KD-7320");
    const Ids& ids = ids_;
    type(ids.zoomXEdit, "200");
    leave();
    call([ids] {
        EXPECT_EQ(setupText(ids.outputWidth), "1696");   // Floor8(6800 x 100 / 800 x 200 / 100)
        EXPECT_EQ(setupText(ids.outputHeight), "2340");
    });
    ok();
    ASSERT_EQ(open(withUnit(defaults(), 2)), 0);
    // The unrounded width would be 1700. The height 2340 is kept although it is no multiple of 8.
    EXPECT_EQ(wordAt(current(), 0x11), 1696);
    EXPECT_EQ(wordAt(current(), 0x13), 2340);
    EXPECT_EQ(wordAt(info(), 0x4d), 0xFFFF);
}
