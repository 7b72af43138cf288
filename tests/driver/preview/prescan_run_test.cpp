/*
 * The prescan as the Preview button runs it, against the virtual scanner:
 * the picture against the lines the scanner sent, the option units around
 * it, every failure with its message box, and cancel by button and Escape.
 */
#include <gtest/gtest.h>

#include <memory>

#include "link/messages.h"
#include "preview/prescan.h"
#include "preview_fixture.h"
#include "simulator/virtual_scanner.h"

namespace {

class Prescan : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        dialog = createBusyDialog();
    }
    void TearDown() override {
        if (picture) GlobalFree(picture);
        DestroyWindow(dialog);
        if (scanner) DosRemoveDevice("KDSCAN$$");
        PreviewTest::TearDown();
    }

    void installScanner(simulator::OptionUnit unit = simulator::OptionUnit::None) {
        simulator::ScannerConfig config;
        config.model = modelProfile.moduleName;
        config.optionUnit = unit;
        config.recordSentLines = true;
        scanner = std::make_unique<simulator::VirtualScanner>(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner));
    }

    // The whole document table at 50 dpi and 50 %, as the Preview button asks.
    std::vector<BYTE> tableParams(WORD dataType, BYTE sequence = LineSequential) {
        return previewBlock(dataType, modelProfile.previewArea.width, modelProfile.previewArea.height, sequence);
    }

    // Transcript lines from the driver that begin with these bytes.
    std::vector<size_t> sent(const std::string& prefix) const {
        std::vector<size_t> at;
        std::vector<std::string> lines = scanner->transcript().lines();
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].rfind("> " + prefix, 0) == 0) at.push_back(i);
        return at;
    }
    // The driver's next bytes after that line (the scanner's answers skipped).
    std::string lineAfter(size_t index) const {
        std::vector<std::string> lines = scanner->transcript().lines();
        for (size_t i = index + 1; i < lines.size(); i++)
            if (lines[i].rfind("> ", 0) == 0) return lines[i];
        return "";
    }

    HWND dialog = 0;
    HGLOBAL picture = 0;
    std::unique_ptr<simulator::VirtualScanner> scanner;
};

// Input for the pumps of reception (one message a line), so that what is
// scripted next arrives after it.
void idleInput(DWORD messages) {
    for (DWORD i = 0; i < messages; i++) PlatformScriptMouse(PLATFORM_MOUSE_MOVE, busyDialogTitle(), 0, 5, 5);
}

// The component levels of pixel x of a scanner line.
int levelAt(const std::vector<uint8_t>& line, int bits, int x) {
    const int bit = x * bits;
    return (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

}  // namespace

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

TEST_F(Prescan, BothColourSequencesGiveTheSamePicture) {
    installScanner();
    for (WORD dataType : {DataTypeFullColour, DataTypeColour8, DataTypeColour64}) {
        std::vector<BYTE> line = tableParams(dataType, LineSequential), page = tableParams(dataType, PageSequential);
        HGLOBAL a = prescan(line.data(), dialog);
        HGLOBAL b = prescan(page.data(), dialog);
        ASSERT_NE(a, 0);
        ASSERT_NE(b, 0);
        EXPECT_TRUE(PictureBytes(a).bytes == PictureBytes(b).bytes) << std::hex << dataType;
        GlobalFree(a);
        GlobalFree(b);
    }
    EXPECT_TRUE(seenBoxes().empty());
}

TEST_F(Prescan, A256ColourPreviewMapsEveryPixelToItsNearestTableColour) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeColour256);
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    PictureBytes p(picture);
    EXPECT_EQ(getWord(p.bytes.data(), BiBitCountOffset), 8);
    EXPECT_EQ(p.pixelStart, 40u + 1024u);
    const BYTE* table = p.bytes.data() + 40;
    const DWORD width = modelProfile.previewArea.width, height = modelProfile.previewArea.height;
    const auto& lines = scanner->sentLines();
    ASSERT_EQ(lines.size(), 3 * height);
    auto distance = [&](int entry, int r, int g, int b) {
        int dr = table[4 * entry + 2] - r, dg = table[4 * entry + 1] - g, db = table[4 * entry] - b;
        return dr * dr + dg * dg + db * db;
    };
    int checked = 0;
    for (DWORD row = 0; row < height; row += 7) {
        std::vector<BYTE> built = p.imageRow(row, width);
        for (DWORD x = 0; x < width; x += 5, checked++) {
            const int g = 17 * levelAt(lines[3 * row], 4, x), r = 17 * levelAt(lines[3 * row + 1], 4, x),
                      b = 17 * levelAt(lines[3 * row + 2], 4, x);
            int best = distance(0, r, g, b);
            for (int e = 1; e < 256; e++) best = std::min(best, distance(e, r, g, b));
            ASSERT_EQ(distance(built[x], r, g, b), best) << "row " << row << " pixel " << x;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(Prescan, TheTransparencyUnitIsSwitchedOnForItsPreviewAndOffAfterwards) {
    if (!optionUnitModel()) GTEST_SKIP() << "no option units";
    installScanner(simulator::OptionUnit::TransparencyUnit);
    std::vector<BYTE> params = previewBlock(DataTypeGrey256, 200, 200);
    putWord(params.data(), ZoomXOffset, 80);
    putWord(params.data(), ZoomYOffset, 80);
    params[UseTransparencyUnitOffset] = 1;
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    std::vector<size_t> units = sent("1B 65"), download = sent("1B 43");
    ASSERT_EQ(units.size(), 2u);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_LT(units[0], download[0]);
    EXPECT_EQ(lineAfter(units[0]).rfind("> 01", 0), 0u) << "on before the settings";
    EXPECT_EQ(lineAfter(units[1]).rfind("> 00", 0), 0u) << "off after the preview";
    EXPECT_FALSE(scanner->optionUnitOn());
}

TEST_F(Prescan, AnInstalledUnitThePreviewDoesNotUseIsSwitchedOffFirst) {
    if (!optionUnitModel()) GTEST_SKIP() << "no option units";
    installScanner(simulator::OptionUnit::Feeder);
    std::vector<BYTE> params = tableParams(DataTypeMonochrome);
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    std::vector<size_t> units = sent("1B 65"), download = sent("1B 43");
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_LT(units[0], download[0]);
    EXPECT_EQ(lineAfter(units[0]).rfind("> 00", 0), 0u);
}

TEST_F(Prescan, EachFailureShowsItsMessageAndMakesNoPicture) {
    struct Case {
        const char* what;
        bool optionUnitsOnly;
        simulator::OptionUnit unit;
        BYTE useFeeder, useTransparency;
        std::function<void(simulator::Faults&)> fault;
        UINT message;
    } cases[] = {
        {"transparency unit chosen, none installed", true, simulator::OptionUnit::None, 0, 1, nullptr, MessageTransparencyNotReady},
        {"feeder chosen, none installed", true, simulator::OptionUnit::None, 1, 0, nullptr, MessageFeederNotReady},
        {"transparency unit not ready", true, simulator::OptionUnit::TransparencyUnit, 0, 1,
         [](simulator::Faults& f) { f.unitNotReady = true; }, MessageTransparencyNotReady},
        {"feeder in error", true, simulator::OptionUnit::Feeder, 1, 0, [](simulator::Faults& f) { f.unitError = true; },
         MessageFeederNotReady},
        {"a bad status reply", true, simulator::OptionUnit::None, 0, 0, [](simulator::Faults& f) { f.badStatusLead = true; },
         MessageScannerNotReady},
        {"settings refused", false, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.refusedCommands = {'C'}; }, MessageScannerNotReady},
        {"raw mode refused", false, simulator::OptionUnit::None, 0, 0, [](simulator::Faults& f) { f.refuseRawMode = true; },
         MessageDriverNotFound},
        {"a bad lead on the first data", false, simulator::OptionUnit::None, 0, 0,
         [](simulator::Faults& f) { f.badDataLead = true; }, MessageScannerNotReady},
    };
    for (const Case& c : cases) {
        if (c.optionUnitsOnly && !optionUnitModel()) continue;
        SCOPED_TRACE(c.what);
        installScanner(c.unit);
        if (c.fault) c.fault(scanner->faults());
        std::vector<BYTE> params = tableParams(DataTypeGrey16);
        params[UseFeederOffset] = c.useFeeder;
        params[UseTransparencyUnitOffset] = c.useTransparency;
        seenBoxes().clear();
        answerNextBox();
        EXPECT_EQ(prescan(params.data(), dialog), 0);
        ASSERT_EQ(seenBoxes().size(), 1u);
        EXPECT_NE(seenBoxes()[0].find(firstLineOf(c.message)), std::string::npos) << seenBoxes()[0];
        EXPECT_EQ(GetFocus(), dialog) << "the dialog has the focus back";
        if (c.message == MessageTransparencyNotReady && c.unit == simulator::OptionUnit::None) {
            EXPECT_TRUE(sent("1B 65").empty()) << "nothing switched on for a unit that is not there";
        }
        DosRemoveDevice("KDSCAN$$");
        scanner.reset();
    }
}

TEST_F(Prescan, MissingMemoryShowsThePreviewMemoryMessage) {
    installScanner();
    struct Case {
        WORD dataType;
        PlatformFault fault;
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
    static HWND cancelButton;
    cancelButton = GetDlgItem(dialog, IDCANCEL);
    PlatformScriptCall([](void*) { SetFocus(cancelButton); }, nullptr);
    PlatformScriptKey(VK_ESCAPE, FALSE);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_EQ(sent("18").size(), 2u) << "Escape on the Cancel button stops it too";
    EXPECT_EQ(PlatformScriptPending(), 1u) << "no message is taken once the flag is set: the key-up waits";
    PlatformScriptClear();
    EXPECT_TRUE(seenBoxes().empty());
}

TEST_F(Prescan, ACancelWhileSamplingColoursStopsWithoutAMessage) {
    installScanner();
    std::vector<BYTE> params = tableParams(DataTypeColour256);
    idleInput(scanGeometryOf(params.data()).totalLines);
    PlatformScriptClickItem(busyDialogTitle(), IDCANCEL);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_TRUE(seenBoxes().empty());
    EXPECT_TRUE(sent("18").empty()) << "reception ran to its end";
}

TEST_F(Prescan, ACancelledTransparencyPreviewSwitchesTheUnitOff) {
    if (!optionUnitModel()) GTEST_SKIP() << "no option units";
    installScanner(simulator::OptionUnit::TransparencyUnit);
    std::vector<BYTE> params = previewBlock(DataTypeGrey256, 200, 200);
    params[UseTransparencyUnitOffset] = 1;
    PlatformScriptClickItem(busyDialogTitle(), IDCANCEL);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_FALSE(scanner->optionUnitOn());
    EXPECT_EQ(sent("1B 65").size(), 2u);
}
