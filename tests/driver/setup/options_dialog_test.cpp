/*
 * The Options dialog and what the setup dialog does with its choices: the
 * groups of units that are not installed, the feeder forcing line-sequential
 * colour and disabling the preview, the transparency unit re-fitting the area.
 */
#include "setup_fixture.h"

using simulator::OptionUnit;

namespace {

class OptionsTest : public SetupFixture {
protected:
    // From the keyboard: the enlarged preview control lies over the button.
    void openOptions() { press(ids_.optionsButton); }
};

}   // namespace

TEST_F(OptionsTest, WithoutOptionUnitsTheButtonIsDisabled) {
    start("KD-7310", OptionUnit::None);
    const Ids& ids = ids_;
    call([ids] { EXPECT_FALSE(IsWindowEnabled(setupItem(ids.optionsButton))); });
    cancel();
    EXPECT_EQ(openDefaults(), 129);
}

TEST_F(OptionsTest, AFeederWithoutTransparencyUnitShowsOnlyThePaperFeed) {
    start("KD-7310", OptionUnit::Feeder);
    openOptions();
    call([] {
        EXPECT_TRUE(IsWindowEnabled(PlatformFindItem(OptionsTitle, 111)));
        EXPECT_EQ(PlatformFindItem(OptionsTitle, 101), 0);
        EXPECT_EQ(PlatformFindItem(OptionsTitle, 112), 0);
        EXPECT_EQ(PlatformFindItem(OptionsTitle, 113), 0);
    });
    click(111, OptionsTitle);   // ADF, then Cancel: nothing changes
    click(IDCANCEL, OptionsTitle);
    const Ids& ids = ids_;
    call([ids] { EXPECT_TRUE(IsWindowEnabled(setupItem(ids.previewButton))); });
    ok();
    ASSERT_EQ(openDefaults(), 0);
    EXPECT_EQ(current()[0x1e], 0);
}

TEST_F(OptionsTest, TheFeederForcesLineSequentialAndDisablesThePreview) {
    start("KD-7320", OptionUnit::Feeder);
    const Ids& ids = ids_;
    click(ids.pageSequential);
    openOptions();
    click(111, OptionsTitle);
    click(IDOK, OptionsTitle);
    call([ids] {
        HWND dialog = GetParent(setupItem(ids.lineSequential));
        EXPECT_TRUE(IsDlgButtonChecked(dialog, ids.lineSequential));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.lineSequential)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.previewButton)));
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.colourCorrection)));
    });
    // By hand again: Preview and, for a colour type, the sequence buttons come back.
    openOptions();
    click(110, OptionsTitle);
    click(IDOK, OptionsTitle);
    call([ids] {
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.previewButton)));
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.pageSequential)));
    });
    openOptions();
    click(111, OptionsTitle);
    click(IDOK, OptionsTitle);
    ok();
    ASSERT_EQ(openDefaults(), 0);
    EXPECT_EQ(current()[0x1e], 1);
    EXPECT_EQ(current()[0x17], 2);
}

TEST_F(OptionsTest, TheTransparencyUnitReFitsTheAreaToItsWindow) {
    start("KD-7310", OptionUnit::TransparencyUnit);
    openOptions();
    call([] {
        EXPECT_FALSE(IsWindowEnabled(PlatformFindItem(OptionsTitle, 110)));
        EXPECT_TRUE(IsWindowVisible(PlatformFindItem(OptionsTitle, 110)));
        EXPECT_TRUE(IsWindowEnabled(PlatformFindItem(OptionsTitle, 113)));
    });
    click(113, OptionsTitle);
    click(IDOK, OptionsTitle);
    const Ids& ids = ids_;
    // 3000 base pixels at 100 dpi: 500 output pixels, the width rounded to 8.
    call([ids] {
        EXPECT_EQ(setupText(ids.outputWidth), "12.59");
        EXPECT_EQ(setupText(ids.outputHeight), "12.70");
    });
    ok();
    ASSERT_EQ(openDefaults(), 0);
    std::vector<BYTE> p = current();
    EXPECT_EQ(p[0x1f], 1);
    EXPECT_EQ(wordAt(p, 0x11), 496);
    EXPECT_EQ(wordAt(p, 0x13), 500);
}

TEST_F(OptionsTest, AFeederTheScannerLacksIsClearedAsTheDialogOpens) {
    start("KD-7310", OptionUnit::None);
    std::vector<BYTE> block = defaults();
    block[0x1e] = 1;
    block[0x17] = 1;
    const Ids& ids = ids_;
    call([ids] {
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.previewButton)));
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.pageSequential)));
        EXPECT_TRUE(IsDlgButtonChecked(GetParent(setupItem(ids.pageSequential)), ids.pageSequential));
    });
    ok();
    ASSERT_EQ(open(block), 0);
    EXPECT_EQ(current()[0x1e], 0);
    EXPECT_EQ(current()[0x17], 1);
}

TEST_F(OptionsTest, AForcedSequenceKeepsTheHalftoneListAndItsEntryTogether) {
    // KD-7310, 8 colours: page-sequential shows the whole list, the forced
    // line-sequential the shortened one; the entry starts again at its top,
    // as when the button is pressed, instead of naming another halftone.
    start("KD-7310", OptionUnit::Feeder);
    const Ids& ids = ids_;
    choose(ids.colourType, 3);
    click(ids.pageSequential);
    choose(ids.halftone, 3);   // dither A
    openOptions();
    click(111, OptionsTitle);
    click(IDOK, OptionsTitle);
    call([ids] {
        EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCURSEL, 0, 0), 0);
    });
    ok();
    ASSERT_EQ(openDefaults(), 0);
    EXPECT_EQ(current()[0x18], 0x00);
    EXPECT_EQ(current()[0x17], 2);
}
