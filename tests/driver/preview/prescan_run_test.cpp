/*
 * The prescan as the Preview button runs it, against the virtual scanner,
 * on every model: the picture against the lines the scanner sent, every
 * failure with its message box, and cancel by button and Escape.
 */
#include "prescan_run_fixture.h"

// Rebuilds each pixel of the picture from the lines the virtual scanner recorded, so a lost,
// swapped or shifted line shows up at its exact row and pixel. The picture goes into the fixture's
// member, which TearDown frees even when an assertion ends the test early.
TEST_F(Prescan, AFullColourPreviewHoldsEveryPixelTheScannerSent) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeFullColour);
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    EXPECT_TRUE(seenBoxes().empty());
    PictureBytes p(picture);
    const DWORD width = modelProfile.previewArea.width, height = modelProfile.previewArea.height;
    EXPECT_EQ(p.field(BiWidthOffset), width);
    EXPECT_EQ(p.field(BiHeightOffset), height);
    const auto& lines = scanner->sentLines();
    ASSERT_EQ(lines.size(), 3 * height);
    for (DWORD r = 0; r < height; r++) {
        std::vector<BYTE> row = p.imageRow(r, 3 * width);
        for (DWORD x = 0; x < width; x++) {
            ASSERT_EQ(row[3 * x], lines[3 * r + 2][x]) << "blue of row " << r << " pixel " << x;
            ASSERT_EQ(row[3 * x + 1], lines[3 * r][x]) << "green of row " << r << " pixel " << x;
            ASSERT_EQ(row[3 * x + 2], lines[3 * r + 1][x]) << "red of row " << r << " pixel " << x;
        }
    }
    EXPECT_EQ(progressPanelOf(dialog), nullptr) << "the dialog forgets the prescan's panel afterwards";
}

// Runs the same page twice for each colour type, once per sequence, and compares the complete
// memory blocks: header, colour table and pixels.
TEST_F(Prescan, BothColourSequencesGiveTheSamePicture) {
    installScanner();
    for (WORD dataType : {DataTypeFullColour, DataTypeColour8, DataTypeColour64}) {
        std::vector<BYTE> line = tableParams(dataType, LineSequential), page = tableParams(dataType, PageSequential);
        HGLOBAL a = prescan(line.data(), dialog);
        HGLOBAL b = prescan(page.data(), dialog);
        ASSERT_NE(a, 0);
        ASSERT_NE(b, 0);
        EXPECT_TRUE(PictureBytes(a).bytes == PictureBytes(b).bytes) << std::hex << dataType;
        // These handles never reach the fixture's member, so TearDown would not free them.
        GlobalFree(a);
        GlobalFree(b);
    }
    EXPECT_TRUE(seenBoxes().empty());
}

// Works out the best table entry for sampled pixels by exhaustive search and holds the picture's
// choice against it.
TEST_F(Prescan, A256ColourPreviewMapsEveryPixelToItsNearestTableColour) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeColour256);
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    PictureBytes p(picture);
    EXPECT_EQ(getWord(p.bytes.data(), BiBitCountOffset), 8);
    // The pixels follow a 40-byte header and 256 table entries of four bytes each.
    EXPECT_EQ(p.pixelStart, 40u + 1024u);
    const BYTE* table = p.bytes.data() + 40;
    const DWORD width = modelProfile.previewArea.width, height = modelProfile.previewArea.height;
    const auto& lines = scanner->sentLines();
    ASSERT_EQ(lines.size(), 3 * height);
    // Squared distance between a table entry and a colour. Entries are stored blue, green, red, so
    // red is at offset 2.
    auto distance = [&](int entry, int r, int g, int b) {
        int dr = table[4 * entry + 2] - r, dg = table[4 * entry + 1] - g, db = table[4 * entry] - b;
        return dr * dr + dg * dg + db * db;
    };
    int checked = 0;
    // Each check searches all 256 entries, so only every seventh row and every fifth pixel is
    // taken.
    for (DWORD row = 0; row < height; row += 7) {
        std::vector<BYTE> built = p.imageRow(row, width);
        for (DWORD x = 0; x < width; x += 5, checked++) {
            // The lines carry 4 bits a pixel, high half of the byte first, and 17 spreads the
            // levels 0 to 15 over 0 to 255. A byte 0x3C gives level 3, or 51, for the first pixel
            // and 12, or 204, for the second.
            const int g = 17 * levelAt(lines[3 * row], 4, x), r = 17 * levelAt(lines[3 * row + 1], 4, x),
                      b = 17 * levelAt(lines[3 * row + 2], 4, x);
            int best = distance(0, r, g, b);
            for (int e = 1; e < 256; e++) best = std::min(best, distance(e, r, g, b));
            // Distances are compared, not entry numbers, because two entries may be equally near
            // and either is then a right answer.
            ASSERT_EQ(distance(built[x], r, g, b), best) << "row " << row << " pixel " << x;
        }
    }
    EXPECT_GT(checked, 1000);
}

// Each case installs its own scanner, sets one fault or missing unit, and expects a null picture,
// one message box with the right first line, and the focus back on the dialog.
TEST_F(Prescan, EachFailureShowsItsMessageAndMakesNoPicture) {
    struct Case {
        const char* what;
        // Such cases are skipped on models without option units.
        bool optionUnitsOnly;
        simulator::OptionUnit unit;
        BYTE useFeeder, useTransparency;
        std::function<void(simulator::Faults&)> fault;
        UINT message;
    } cases[] = {
        {"transparency unit chosen, none installed", true, simulator::OptionUnit::None, 0, 1, nullptr,
         MessageTransparencyNotReady},
        {"feeder chosen, none installed", true, simulator::OptionUnit::None, 1, 0, nullptr, MessageFeederNotReady},
        {"transparency unit not ready", true, simulator::OptionUnit::TransparencyUnit, 0, 1,
         [](simulator::Faults& f) { f.unitNotReady = true; }, MessageTransparencyNotReady},
        {"feeder in error", true, simulator::OptionUnit::Feeder, 1, 0, [](simulator::Faults& f) { f.unitError = true; },
         MessageFeederNotReady},
        {"a bad status reply", true, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.badStatusLead = true; }, MessageScannerNotReady},
        {"settings refused", false, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.refusedCommands = {'C'}; }, MessageScannerNotReady},
        {"raw mode refused", false, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.refuseRawMode = true; }, MessageDriverNotFound},
        {"a bad lead on the first data", false, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.badDataLead = true; }, MessageScannerNotReady},
    };
    for (const Case& c : cases) {
        if (c.optionUnitsOnly && !optionUnitModel()) continue;
        SCOPED_TRACE(c.what);
        installScanner(c.unit);
        // A case without a fault holds an empty function, and calling that would throw.
        if (c.fault) c.fault(scanner->faults());
        std::vector<BYTE> params = tableParams(DataTypeGrey16);
        params[UseFeederOffset] = c.useFeeder;
        params[UseTransparencyUnitOffset] = c.useTransparency;
        seenBoxes().clear();
        // The answer must be scripted before the call, because the box opens and closes inside
        // prescan.
        answerNextBox();
        EXPECT_EQ(prescan(params.data(), dialog), 0);
        ASSERT_EQ(seenBoxes().size(), 1u);
        EXPECT_NE(seenBoxes()[0].find(firstLineOf(c.message)), std::string::npos) << seenBoxes()[0];
        EXPECT_EQ(GetFocus(), dialog) << "the dialog has the focus back";
        if (c.message == MessageTransparencyNotReady && c.unit == simulator::OptionUnit::None) {
            EXPECT_TRUE(sent("1B 65").empty()) << "nothing switched on for a unit that is not there";
        }
        // The installed device works on this scanner object, so it is removed before the object is
        // destroyed. The empty pointer also keeps TearDown from removing the device again.
        DosRemoveDevice("KDSCAN$$");
        scanner.reset();
    }
}

TEST_F(Prescan, MissingMemoryShowsThePreviewMemoryMessage) {
    installScanner();
    struct Case {
        WORD dataType;
        PlatformFault fault;
        // How many allocations of that kind succeed before one fails. With 2, the receive buffer
        // and the colour block are granted and the sampling buffer is refused.
        int skip;
        bool afterReception;
    } cases[] = {
        {DataTypeFullColour, FAULT_GLOBAL_ALLOC, 0, false},   // the picture
        {DataTypeFullColour, FAULT_LOCAL_ALLOC, 0, false},    // the receive buffer
        {DataTypeColour256, FAULT_LOCAL_ALLOC, 1, true},      // the colour block
        {DataTypeColour256, FAULT_LOCAL_ALLOC, 2, true},      // a sampling buffer
        {DataTypeGrey256, FAULT_LOCAL_ALLOC, 1, true},        // the row buffer of the build
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dataType << " skip " << c.skip);
        std::vector<BYTE> params = tableParams(c.dataType);
        seenBoxes().clear();
        // Reception takes one scripted message a line. Without this filler it would use up the
        // box's answer before the later allocation fails.
        if (c.afterReception) idleInput(scanGeometryOf(params.data()).totalLines);
        answerNextBox();
        PlatformInjectFault(c.fault, c.skip, 1);
        EXPECT_EQ(prescan(params.data(), dialog), 0);
        PlatformClearFaults();
        ASSERT_EQ(seenBoxes().size(), 1u);
        EXPECT_NE(seenBoxes()[0].find(firstLineOf(MessageNoPreviewMemory)), std::string::npos) << seenBoxes()[0];
    }
}

TEST_F(Prescan, CancelByButtonOrEscapeStopsWithoutAMessage) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeGrey256);
    PlatformScriptClickItem(busyDialogTitle(), IDCANCEL);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_EQ(sent("18").size(), 1u) << "the scanner was told to stop";
    // A lambda passed as a plain function pointer cannot capture, so the handle is static. It is
    // assigned separately so that a repeated run gets the new window's button.
    static HWND cancelButton;
    cancelButton = GetDlgItem(dialog, IDCANCEL);
    PlatformScriptCall([](void*) { SetFocus(cancelButton); }, nullptr);
    PlatformScriptKey(VK_ESCAPE, FALSE);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    // The transcript covers both runs, so the count rises from 1 to 2.
    EXPECT_EQ(sent("18").size(), 2u) << "Escape on the Cancel button stops it too";
    EXPECT_EQ(PlatformScriptPending(), 1u) << "no message is taken once the flag is set: the key-up waits";
    // Drops the waiting key-up, since TearDown expects an empty script.
    PlatformScriptClear();
    EXPECT_TRUE(seenBoxes().empty());
}

TEST_F(Prescan, ACancelWhileSamplingColoursStopsWithoutAMessage) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeColour256);
    // One message for each line lets reception finish, so the click on Cancel is met only while
    // colours are sampled.
    idleInput(scanGeometryOf(params.data()).totalLines);
    PlatformScriptClickItem(busyDialogTitle(), IDCANCEL);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_TRUE(seenBoxes().empty());
    EXPECT_TRUE(sent("18").empty()) << "reception ran to its end";
}
