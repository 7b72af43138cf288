/*
 * The setup dialog's controller: what it shows for a block, which controls
 * it enables, what OK writes back and what Cancel leaves.
 */
#include "setup_fixture.h"

namespace {

// Runs each TEST_P of the suite once per model. GoogleTest accepts no hyphen in a test name, so
// the first three characters are dropped: KD-7310 gives the suffix 7310.
INSTANTIATE_TEST_SUITE_P(Models, SetupDialogTest, ::testing::ValuesIn(allModels()),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace

// Checks the dialog in its untouched state and then the round trip. Comparing the whole block on
// OK, not single fields, also catches a byte changed by accident; the spare byte 0x15 is the one
// difference allowed.
TEST_P(SetupDialogTest, TheDefaultBlockShowsFullColourAndTheWholeTableAndOkKeepsIt) {
    std::vector<BYTE> block = defaults();
    block[0x21] = 0x5A;   // the reserved tail passes through
    block[0x15] = 7;      // the spare byte is cleared
    const Ids& ids = ids_;
    // A lambda cannot capture a member by name, so the model is copied into a local that the
    // closure owns when it runs inside open().
    std::string model_ = this->model_;
    call([ids, model_] {
        EXPECT_EQ(SendMessage(setupItem(ids.colourType), CB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.halftone)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.dropout)));
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.colourCorrection)));
        EXPECT_EQ(SendMessage(setupItem(ids.colourCorrection), CB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(IsDlgButtonChecked(GetParent(setupItem(ids.lineSequential)), ids.lineSequential));
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.previewButton)));
        EXPECT_EQ(setupText(ids.resolutionXEdit), "100");
        EXPECT_EQ(setupText(ids.zoomYEdit), "100");
        EXPECT_EQ(setupText(ids.pageCount), "1");
        EXPECT_EQ(setupText(140), "cm");
        EXPECT_EQ(GetScrollPos(setupItem(ids.zoomX), SB_CTL), 100);
        // Position 4 is the middle of the brightness slider and stands for a stored 0.
        EXPECT_EQ(GetScrollPos(setupItem(ids.brightnessEdit - 1), SB_CTL), 4);
        // 100 dpi is the 7th entry of the option-unit lists, the 6th of KD-5210's, the 5th of KD-5220's.
        int position = model_ == "KD-5220" ? 5 : model_ == "KD-5210" ? 6 : 7;
        EXPECT_EQ(GetScrollPos(setupItem(ids.resolutionY), SB_CTL), position);
    });
    if (model_ == "KD-7310" || model_ == "KD-5210") {
        call([ids] {
            // 848 pixels at 100 dpi are 21.539 cm and 1169 are 29.692 cm; both are cut to two
            // decimals.
            EXPECT_EQ(setupText(ids.outputWidth), "21.53");
            EXPECT_EQ(setupText(ids.outputHeight), "29.69");
        });
    }
    ok();
    ASSERT_EQ(open(block), 0);
    std::vector<BYTE> expected = block;
    expected[0x15] = 0;
    EXPECT_EQ(current(), expected);
}

// Two edits are made before Cancel so that there is something to lose. The return value 129 tells
// Cancel from OK, which gives 0, and the whole block must match, including the page count 3 set by
// the host.
TEST_P(SetupDialogTest, CancelLeavesTheHostsBlockAsInstalled) {
    std::vector<BYTE> block = defaults();
    block[0x20] = 3;
    type(ids_.pageCount, "7");
    choose(ids_.colourType, 4);
    cancel();
    EXPECT_EQ(open(block), 129);
    EXPECT_EQ(current(), block);
}

TEST_P(SetupDialogTest, OkStoresTheCodesOfTheChosenEntries) {
    // 256-level grey (entry 4), drop-out green (2), printer B (3), page count 12.
    choose(ids_.colourType, 4);
    choose(ids_.dropout, 2);
    choose(153, 3);
    type(ids_.pageCount, "12");
    leaveTo(ids_.colourType);
    ok();
    ASSERT_EQ(open(defaults()), 0);
    std::vector<BYTE> p = current();
    EXPECT_EQ(wordAt(p, 0), 0x0008);
    EXPECT_EQ(p[0x16], 0x20);
    EXPECT_EQ(p[0x1a], 0x10);
    EXPECT_EQ(p[0x20], 12);
}

// Counts the entries of the halftone list for each type and sequence. On the KD-7310, 8 colours
// have 6 entries line-sequentially and 8 page-sequentially, while the KD-7320 rows show 8 even for
// types that are shortened on the KD-7310.
TEST_P(SetupDialogTest, TheHalftoneListFollowsTheTypeAndTheSequence) {
    struct Case {
        const char* model;
        int typeEntry;   // 2: 64 colours, 3: 8 colours, 6: 4-level grey, 7: monochrome
        bool pageSequential;
        LRESULT entries;
    } cases[] = {
        {"KD-7310", 2, false, 6}, {"KD-7310", 3, false, 6}, {"KD-7310", 3, true, 8},  {"KD-7310", 7, false, 8},
        {"KD-7310", 6, false, 6}, {"KD-7320", 2, false, 8}, {"KD-7320", 6, false, 8}, {"KD-5210", 2, false, 2},
        {"KD-5210", 7, false, 4}, {"KD-5220", 6, false, 2},
    };
    for (const Case& c : cases) {
        // The suite runs once per model, so each run picks out its own rows of the table.
        if (model_ != c.model) continue;
        SCOPED_TRACE(c.typeEntry);
        choose(ids_.colourType, c.typeEntry);
        // A default block opens line-sequential, so a click is needed just for the other order.
        if (c.pageSequential) click(ids_.pageSequential);
        const Ids& ids = ids_;
        LRESULT entries = c.entries;
        call([ids, entries] {
            EXPECT_TRUE(IsWindowEnabled(setupItem(ids.halftone)));
            EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCOUNT, 0, 0), entries);
        });
        // Cancel discards the choice, and the next row starts again from the default block.
        cancel();
        EXPECT_EQ(open(defaults()), 129);
    }
}

TEST_P(SetupDialogTest, AHalftoneChoiceSurvivesOkAndReopening) {
    // 64 colours; on KD-7310 the shortened list's entry 3 is dither C (0xA0),
    // on the earlier generation entry 1 is "none" (0x01), on KD-7320 entry 5 is dither C.
    struct Expect {
        const char* model;
        int entry;
        BYTE code;
    } table[] = {{"KD-7310", 3, 0xA0}, {"KD-7320", 5, 0xA0}, {"KD-5210", 1, 0x01}, {"KD-5220", 1, 0x01}};
    for (const Expect& e : table) {
        if (model_ != e.model) continue;
        choose(ids_.colourType, 2);
        choose(ids_.halftone, e.entry);
        ok();
        ASSERT_EQ(open(defaults()), 0);
        std::vector<BYTE> stored = current();
        EXPECT_EQ(stored[0x18], e.code);
        const Ids& ids = ids_;
        int entry = e.entry;
        // Queued after the first opening has ended, so it looks at the second one below, where the
        // stored code must be turned back into the same list position. The position depends on the
        // list: 0xA0 is entry 3 on the KD-7310 and entry 5 on the KD-7320.
        call([ids, entry] { EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCURSEL, 0, 0), entry); });
        if (model_ == "KD-7310") {
            // 256 colours: the whole list again, from its first entry.
            choose(ids_.colourType, 1);
            call([ids] {
                EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCOUNT, 0, 0), 8);
                EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCURSEL, 0, 0), 0);
            });
        }
        cancel();
        EXPECT_EQ(open(stored), 129);
    }
}

TEST_F(SetupFixture, OnTheKd7310SwitchingTheSequenceOfEightColoursResetsTheHalftoneOnlyWhereTheListChanges) {
    start("KD-7310");
    const Ids& ids = ids_;
    choose(ids_.colourType, 3);   // 8 colours, line-sequential: shortened list
    choose(ids_.halftone, 2);
    // The list grows from 6 to 8 entries, so position 2 could name a different halftone; the
    // selection goes back to the top.
    click(ids_.pageSequential);
    call([ids] { EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCURSEL, 0, 0), 0); });
    choose(ids_.colourType, 2);   // 64 colours: shortened with either sequence
    choose(ids_.halftone, 2);
    // For 64 colours both sequences use the same list, so the selection must stay at 2.
    click(ids_.lineSequential);
    call([ids] { EXPECT_EQ(SendMessage(setupItem(ids.halftone), CB_GETCURSEL, 0, 0), 2); });
    ok();
    ASSERT_EQ(open(defaults()), 0);
    EXPECT_EQ(current()[0x18], 0x90);   // dither B, entry 2 of the shortened list
    // Byte 0x17 is 2 for line-sequential and 1 for page-sequential; the last click chose
    // line-sequential.
    EXPECT_EQ(current()[0x17], 2);
}

// Colour correction is enabled in the default line-sequential state, so the click alone must
// disable it.
TEST_P(SetupDialogTest, PageSequentialIsStoredAndDisablesColourCorrection) {
    const Ids& ids = ids_;
    click(ids_.pageSequential);
    call([ids] { EXPECT_FALSE(IsWindowEnabled(setupItem(ids.colourCorrection))); });
    ok();
    ASSERT_EQ(open(defaults()), 0);
    EXPECT_EQ(current()[0x17], 1);
}

// Entry 5 separates the two conditions: as a grey type it has a drop-out colour but no sequence or
// correction, and as a type that is not halftoned it has no halftone list, unlike the 4-level grey
// of entry 6.
TEST_P(SetupDialogTest, GreyTypesEnableTheDropoutAndDisableTheColourControls) {
    const Ids& ids = ids_;
    choose(ids_.colourType, 5);   // 16-level grey: not halftoned
    call([ids] {
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.dropout)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.colourCorrection)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.lineSequential)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.halftone)));
    });
    cancel();
    EXPECT_EQ(open(defaults()), 129);
}

namespace {

// The preview control keeps the handle of its picture in window word 0, with 0 meaning no picture.
// The dialog must be open, since the control is looked up in it.
HGLOBAL shownPicture(int16_t previewId) { return GetWindowWord(setupItem(previewId), 0); }

}   // namespace

TEST_F(SetupFixture, APreviewIsShownAndShownAgainAtTheNextOpening) {
    start("KD-7310");
    const Ids& ids = ids_;
    // Static, so that the closures of both openings share it without capturing it; the assignment
    // below clears it if the test is run again in the same process.
    static HGLOBAL picture;
    picture = 0;
    call([ids] { EXPECT_EQ(shownPicture(ids.preview), 0); });
    press(ids.previewButton);   // from the keyboard: the enlarged preview lies over the button
    // Runs once the preview has finished. The cancel() is queued from in here because a Cancel
    // queued straight after the press would stop the preview instead of closing the dialog.
    whenIdle([this, ids] {
        picture = shownPicture(ids.preview);
        EXPECT_NE(picture, 0);
        EXPECT_TRUE(IsWindowEnabled(setupItem(ids.colourType)));
        // What the user sees once the pending repaints are done.
        HANDLE windows[128];
        DWORD count = PlatformListWindows(windows, 128);
        // The count can be higher than the array is long, so the loop is bounded by both.
        for (DWORD i = 0; i < count && i < 128; i++) UpdateWindow(windows[i]);
        std::string path = std::string(KD_BINARY_DIR) + "/setup_dialog_kd7310_preview.png";
        PlatformSaveScreenshot(path.c_str(), PlatformFindItem(SetupTitle, 0));
        cancel();
    });
    EXPECT_EQ(openDefaults(), 129);
    // Shown again; a second preview replaces it (the control frees the first).
    call([ids] { EXPECT_EQ(shownPicture(ids.preview), picture); });
    press(ids.previewButton);
    whenIdle([this, ids] {
        // Nothing more than a nonzero handle is checked, as the memory manager may give the freed
        // handle's value out again.
        EXPECT_NE(shownPicture(ids.preview), 0);
        ok();
    });
    EXPECT_EQ(openDefaults(), 0);
}

// The same button has two effects here: while a preview runs, Cancel stops it and the dialog
// stays; otherwise it closes the dialog. Two previews are stopped, first by a click and then by
// Escape, and the last cancel() ends the dialog with 129.
TEST_F(SetupFixture, CancelDuringAPreviewStopsItAndLeavesTheDialogOpen) {
    start("KD-7310");
    const Ids& ids = ids_;
    press(ids.previewButton);
    // Follows the press without waiting for idle, so it sees the dialog in the middle of the
    // prescan.
    call([ids] {
        // The prescan runs: everything but Cancel is disabled.
        EXPECT_FALSE(IsWindowEnabled(setupItem(ids.colourType)));
        EXPECT_FALSE(IsWindowEnabled(setupItem(IDOK)));
        EXPECT_TRUE(IsWindowEnabled(setupItem(IDCANCEL)));
    });
    cancel();
    whenIdle([this, ids] {
        EXPECT_EQ(shownPicture(ids.preview), 0);
        // Escape on the Cancel button stops the next one the same way.
        press(ids.previewButton);
        focus(IDCANCEL);
        PlatformScriptKey(VK_ESCAPE, FALSE);
        // Nested, because the closing Cancel may be queued only after the second preview has
        // stopped too.
        whenIdle([this, ids] {
            EXPECT_EQ(shownPicture(ids.preview), 0);
            cancel();
        });
    });
    EXPECT_EQ(openDefaults(), 129);
}

// Calls the entry point directly instead of through open(), so that the fault can be armed after
// the block is allocated and right before the call.
TEST_F(SetupFixture, WhenTheCurrentBlockCannotBeHadTheDialogStoresNothing) {
    start("KD-7310");
    std::vector<BYTE> block = defaults();
    block[0x20] = 4;
    HGLOBAL handle = blockWith(block);
    const Ids& ids = ids_;
    call(
        [ids] { EXPECT_EQ(SendMessage(setupItem(ids.colourType), CB_GETCOUNT, 0, 0), 0) << "controls left unfilled"; });
    ok();
    // Validation locks the host's block, the copy both blocks; the dialog's own lock fails.
    PlatformClearFaults();
    // One lock for the validation and two for the copy make three that succeed; the fourth, the
    // dialog's, fails once.
    PlatformInjectFault(FAULT_GLOBAL_LOCK, 3, 1);
    EXPECT_EQ(driver_->entry().setScannerParms(handle, host_), 0);
    PlatformClearFaults();
    GlobalFree(handle);
    // The controls were left unfilled, so storing them would have overwritten the block. OK still
    // returns 0, and the block copied in before the dialog opened must be unchanged.
    EXPECT_EQ(current(), block);
}

// Looks up each procedure by name and by ordinal, and both must give the same address.
// OPTIONDIALOG exists on the option-unit models alone; on the others both lookups must return
// null, which the second comparison covers as well.
TEST_P(SetupDialogTest, TheDialogAndWindowProceduresAreExportedWithTheirOrdinals) {
    struct Export {
        WORD ordinal;
        const char* name;
    } exports[] = {
        {6, "SCANSETUPDIALOG"}, {7, "IMAGEWNDFN"}, {10, "HRULERWNDFN"}, {11, "VRULERWNDFN"}, {12, "OPTIONDIALOG"}};
    HINSTANCE instance = driver_->instance();
    for (const Export& e : exports) {
        bool present = e.ordinal != 12 || isOptionUnitModel(model_);
        FARPROC byName = GetProcAddress(instance, e.name);
        EXPECT_EQ(byName != nullptr, present) << e.name;
        EXPECT_EQ(GetProcAddress(instance, MAKEINTRESOURCE(e.ordinal)), byName) << e.name;
    }
}
