/*
 * GETIMAGE end to end, as a host calls it: the driver loaded through the
 * platform, the virtual scanner installed as the scanner's device, a host
 * window, and the dialogs driven by scripted clicks.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "driver_fixture.h"
#include "simulator/virtual_scanner.h"
#include "test_window.h"

namespace {

const char* const ScanDialogTitle = "\x8e\xc0\x8d\x73";   // the progress dialog's caption

// A file that cannot be opened reads as an empty vector, so check the size before taking header
// fields from the result.
std::vector<BYTE> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, as the DIB headers are stored. The top byte is cast before its shift, because
// 0x80 or more shifted by 24 does not fit a signed int. Nothing checks at + 3 against the size.
DWORD dword(const std::vector<BYTE>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}
WORD word(const std::vector<BYTE>& b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

HWND createHostWindow() {
    return createTestWindow("KdTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
}

// Gives each test a freshly loaded driver for the model named by the test parameter, a host window
// and a directory of its own. The tests install the scanner themselves, because one of them first
// needs it absent. Then they set the parameters and call getImage, which writes to path_. TearDown
// also makes checks that hold for every test: the host window is enabled and the live resources
// are back at their baseline.
class PageScan : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        startTestHost();
        PlatformClearFaults();
        // The baseline is taken before the driver is loaded and the window is made, so both must
        // be gone again before TearDown compares.
        before_ = LiveResources::now();
        driver_ = std::make_unique<LoadedDriver>(GetParam());
        ASSERT_TRUE(driver_->loaded());
        host_ = createHostWindow();
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/tmp/kd-page-XXXXXX";
        directory_ = mkdtemp(pattern);
        path_ = directory_ + "/page.dib";
    }
    void TearDown() override {
        PlatformScriptClear();
        // The window can only be checked while it exists. The window, the driver and the device
        // then go before the resources are compared, or whatever they still hold would count as a
        // leak.
        EXPECT_TRUE(IsWindowEnabled(host_)) << "the host window is enabled again";
        DestroyWindow(host_);
        driver_.reset();
        if (scanner_) DosRemoveDevice("KDSCAN$$");
        before_.expectAgain();
        // Limits and faults belong to the platform, not to the fixture. A test that stopped early
        // on an ASSERT may have left one set, and the next test would meet it.
        PlatformSetFreeSpace(FALSE, 0, 0, 0);
        PlatformClearFaults();
        std::string command = "rm -rf '" + directory_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    bool optionUnits() const { return isOptionUnitModel(GetParam()); }

    // The model comes from the test parameter, whatever the config passed in says. The fixture
    // owns the scanner and hands it over by reference, so it has to live until TearDown has
    // removed the device.
    simulator::VirtualScanner& installScanner(simulator::ScannerConfig config = {}) {
        config.model = GetParam();
        scanner_ = std::make_unique<simulator::VirtualScanner>(config);
        EXPECT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner_));
        return *scanner_;
    }

    // Installs a parameter block built from the defaults with the changes given.
    void setParams(WORD dataType, WORD width, WORD height, BYTE pages = 1, BYTE feeder = 0, WORD resolution = 100,
                   BYTE sequence = 2) {
        // Starting from the driver's defaults means that only the bytes set below differ. Words
        // are stored low byte first: a width of 400, 0x0190, becomes 0x90 at 0x11 and 0x01 at
        // 0x12.
        HGLOBAL defaults = driver_->entry().getScannerParms(0);
        std::vector<BYTE> p = blockBytes(defaults, 64);
        p[0x00] = static_cast<BYTE>(dataType);
        p[0x01] = static_cast<BYTE>(dataType >> 8);
        p[0x11] = static_cast<BYTE>(width);
        p[0x12] = static_cast<BYTE>(width >> 8);
        p[0x13] = static_cast<BYTE>(height);
        p[0x14] = static_cast<BYTE>(height >> 8);
        p[0x17] = sequence;   // 2 line-sequential, 1 page-sequential
        p[0x1e] = feeder;
        p[0x20] = pages;
        p[0x04] = p[0x06] = static_cast<BYTE>(resolution);
        p[0x05] = p[0x07] = static_cast<BYTE>(resolution >> 8);
        HGLOBAL block = blockWith(p);
        ASSERT_EQ(driver_->entry().setScannerParms(block, 0), 0);
        GlobalFree(block);
        // Kept for the tests that compare the copy in the file or patch the block further. It is
        // set last, so a refused block leaves the earlier value in place.
        params_ = p;
    }

    // nextPage is 0 for the first page of a run and 1 for a page that follows it.
    WORD getImage(WORD nextPage) { return driver_->entry().getImage(path_.c_str(), host_, nextPage); }

    std::unique_ptr<LoadedDriver> driver_;
    std::unique_ptr<simulator::VirtualScanner> scanner_;
    HWND host_ = 0;
    std::string directory_, path_;
    std::vector<BYTE> params_;

private:
    LiveResources before_{};
};

// The behaviours of one generation, instantiated for its models only.
class OptionUnitPageScan : public PageScan {};
class EarlierPageScan : public PageScan {};

// A TEST_P body runs once for each model its suite is given, so a test belongs in PageScan only if
// it can pass on both generations.
INSTANTIATE_TEST_SUITE_P(Models, PageScan, ::testing::ValuesIn(allModels()), modelTestName);
INSTANTIATE_TEST_SUITE_P(OptionUnitModels, OptionUnitPageScan, ::testing::ValuesIn(optionUnitModels()), modelTestName);
INSTANTIATE_TEST_SUITE_P(EarlierModels, EarlierPageScan, ::testing::ValuesIn(earlierModels()), modelTestName);

}   // namespace

TEST_P(PageScan, EveryLineSequentialTypeGivesACompleteScanFile) {
    // The table follows the colours a type can show, not the bit count: 0x0002 has 4 entries of 4
    // bytes in a 4-bit file, 0x0102 has 64 entries in an 8-bit file, and 24-bit pixels need none.
    struct Case {
        WORD dataType;
        WORD bitCount;
        DWORD tableBytes;
    } cases[] = {{0x0001, 1, 8},  {0x0002, 4, 16},  {0x0004, 4, 64}, {0x0008, 8, 1024},
                 {0x0101, 4, 32}, {0x0102, 8, 256}, {0x0108, 24, 0}};
    installScanner();
    for (const Case& c : cases) {
        setParams(c.dataType, 96, 40);
        ASSERT_EQ(getImage(0), 0) << std::hex << c.dataType;
        std::vector<BYTE> file = readFile(path_);
        ASSERT_GE(file.size(), 54u);
        // Rows are padded to whole 32-bit units: 96 pixels at 1 bit give (96 + 31) / 32 * 4 = 12
        // bytes, so 40 rows take 480.
        DWORD rowBytes = (96u * c.bitCount + 31) / 32 * 4;
        EXPECT_EQ(word(file, 0), 0x4D42);
        EXPECT_EQ(dword(file, 2), file.size()) << "the file is exactly bfSize long";
        // 118 is the 54 bytes of the two headers plus the 64-byte parameter copy, which lies
        // between the colour table and the rows.
        EXPECT_EQ(dword(file, 10), 118 + c.tableBytes);
        EXPECT_EQ(word(file, 28), c.bitCount);
        EXPECT_EQ(dword(file, 34), rowBytes * 40);
        EXPECT_EQ(std::vector<BYTE>(file.begin() + 54 + static_cast<long>(c.tableBytes),
                                    file.begin() + 118 + static_cast<long>(c.tableBytes)),
                  params_)
            << "the parameter copy";
    }
}

// The page's file is made once and kept open through reception and the
// colour passes; nothing opens it again by its name.
TEST_P(PageScan, EachPageOpensItsScanFileOnce) {
    struct Case {
        WORD dataType;
        BYTE sequence;
    } cases[] = {{0x0001, 2}, {0x0008, 2}, {0x0102, 2}, {0x0104, 2}, {0x0101, 1}, {0x0104, 1}, {0x0108, 1}};
    installScanner();
    for (const Case& c : cases) {
        setParams(c.dataType, 96, 40, 1, 0, 100, c.sequence);
        // Clearing the faults also restarts the call counts, so the single open expected below
        // belongs to this page alone.
        PlatformClearFaults();
        ASSERT_EQ(getImage(0), 0) << std::hex << c.dataType << " sequence " << int(c.sequence);
        EXPECT_EQ(PlatformFaultCalls(FAULT_FILE_OPEN), 1) << std::hex << c.dataType << " sequence " << int(c.sequence);
        std::vector<BYTE> file = readFile(path_);
        EXPECT_EQ(dword(file, 2), file.size()) << "the finished file is exactly bfSize long";
    }
}

TEST_P(PageScan, CancelDuringReceptionStopsTheScannerAndLeavesNoFile) {
    simulator::VirtualScanner& scanner = installScanner();
    setParams(0x0108, 400, 300);
    // The click arrives at the first message pump of the reception.
    PlatformScriptClickItem(ScanDialogTitle, 2);
    EXPECT_EQ(getImage(0), 129);
    EXPECT_FALSE(exists(path_));
    EXPECT_NE(scanner.transcript().text().find("> 18"), std::string::npos) << scanner.transcript().text();
    // Only one click was scripted and the cancelled page used it up, so this page runs to its end.
    EXPECT_EQ(getImage(0), 0) << "the scanner is usable afterwards";
}

TEST_P(PageScan, TheNextPagePromptAsksBeforeAFollowingPageByHand) {
    installScanner();
    setParams(0x0001, 64, 8, 3);
    EXPECT_EQ(getImage(0), 0) << "the first page asks nothing (an unexpected dialog would wait for input and fail)";
    // With no caption given, the click goes to the prompt whatever its title is. Item 1 lets the
    // page go on, item 2 ends the call with 129.
    PlatformScriptClickItem(NULL, 1);
    EXPECT_EQ(getImage(1), 0);
    EXPECT_EQ(PlatformScriptPending(), 0u) << "the prompt took the click";
    PlatformScriptClickItem(NULL, 2);
    EXPECT_EQ(getImage(1), 129);
}

TEST_P(OptionUnitPageScan, AFeederRunOfThreePagesThenTheCountIsExceeded) {
    simulator::ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.feederSheets = 3;
    simulator::VirtualScanner& scanner = installScanner(config);
    // Feeder pages must not ask for the next sheet: no click is scripted, and a prompt would wait
    // for input. The fourth call goes beyond the three pages set here and gets 113.
    setParams(0x0001, 64, 8, 3, 1);
    EXPECT_EQ(getImage(0), 0);
    EXPECT_EQ(getImage(1), 0);
    EXPECT_EQ(getImage(1), 0);
    EXPECT_EQ(scanner.feederSheetsLeft(), 0u) << "each page was ejected";
    EXPECT_EQ(getImage(1), 113);
    std::string transcript = scanner.transcript().text();
    EXPECT_NE(transcript.find("> 1B 65"), std::string::npos) << "the option unit is switched around the pages";
}

TEST_P(PageScan, FailuresBeforeAndAfterTheFileLeaveNothing) {
    setParams(0x0001, 64, 8);
    EXPECT_EQ(getImage(0), 33) << "no scanner device";
    installScanner();
    PlatformSetFreeSpace(TRUE, 1, 0, 512);
    EXPECT_EQ(getImage(0), 69) << "no free space";
    // Lifted before the next case, since the shortage would otherwise still be in force there.
    PlatformSetFreeSpace(FALSE, 0, 0, 0);
    PlatformInjectFault(FAULT_FILE_CREATE, 0, 1);
    EXPECT_EQ(getImage(0), 65);
    EXPECT_FALSE(exists(path_));
    PlatformInjectFault(FAULT_FILE_WRITE, 1, 1);   // the header is written, the rows are not
    EXPECT_EQ(getImage(0), 66);
    EXPECT_FALSE(exists(path_)) << "a failed page deletes its file";
}

TEST_P(PageScan, ABlockTheHostSpoiltAfterValidationIsNotScanned) {
    installScanner();
    setParams(0x0001, 64, 8);
    // The handle leads to the driver's current block, not to a copy, so a write through it gets
    // past the check in setScannerParms. getImage therefore has to check the block again.
    HGLOBAL current = driver_->entry().getScannerParms(1);
    BYTE* p = static_cast<BYTE*>(GlobalLock(current));
    p[0x11] = 63;   // a width that is not a multiple of 8
    GlobalUnlock(current);
    EXPECT_EQ(getImage(0), 1);
    EXPECT_FALSE(exists(path_));
}

namespace {

// The colour a file pixel shows: its table entry, or its bytes at 24 bits.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Reads the file as any DIB reader would, without the driver's own conversion code. Pixel y counts
// from the top and rows are stored from the bottom, so y = 0 of 24 rows is stored row 23. Both x
// and y must lie inside the page, as nothing checks them.
Rgb filePixel(const std::vector<BYTE>& file, DWORD width, DWORD height, int x, int y) {
    WORD bits = word(file, 28);
    DWORD rowBytes = (bits * width + 31) / 32 * 4;
    const BYTE* row = file.data() + dword(file, 10) + (height - 1 - y) * rowBytes;
    if (bits == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    // The leftmost pixel sits in the highest bits. At 4 bits x = 5 is the low half of byte 2, and
    // at 1 bit it is bit 2 of byte 0.
    unsigned index = bits == 8   ? row[x]
                     : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F
                                 : (row[x / 8] >> (7 - x % 8)) & 1;
    // The table follows the 54 header bytes, and an entry is stored blue, green, red and a fourth
    // byte that is not compared.
    const BYTE* entry = file.data() + 54 + 4 * index;
    return {entry[2], entry[1], entry[0]};
}

// The level of component bits at pixel x of a scanner line, scaled to 0..255.
int level(const std::vector<uint8_t>& line, unsigned bits, int x) {
    // Works for 1, 2, 4 or 8 bits. With 2 bits and x = 1, four pixels share a byte, the shift is 8
    // - 2 * 2 = 4 and the mask is 3, so a value of 2 becomes 2 * 255 / 3 = 170.
    unsigned perByte = 8 / bits;
    unsigned value = (line[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
    return static_cast<int>(value * 255 / ((1u << bits) - 1));
}

}   // namespace

TEST_P(PageScan, EveryPixelIsWhatTheScannerSentDecodedIndependently) {
    struct Case {
        WORD dataType;
        WORD resolution;
        WORD zoom;
    } cases[] = {{0x0001, 100, 100}, {0x0002, 100, 100}, {0x0004, 200, 50}, {0x0008, 100, 100},
                 {0x0101, 200, 50},  {0x0102, 100, 100}, {0x0108, 200, 50}, {0x0108, 100, 150}};
    simulator::VirtualScanner& scanner = installScanner();
    scanner.recordSentLines(true);
    for (const Case& c : cases) {
        setParams(c.dataType, 128, 24);
        // setParams leaves zoom and area origin at their defaults, so its block is patched and
        // installed a second time. Only the low bytes of zoom and origin are written, which is
        // enough for values up to 255.
        params_[0x04] = params_[0x06] = static_cast<BYTE>(c.resolution);
        params_[0x05] = params_[0x07] = static_cast<BYTE>(c.resolution >> 8);
        params_[0x09] = params_[0x0b] = static_cast<BYTE>(c.zoom);
        params_[0x0d] = 40;   // an area away from the table's corner
        params_[0x0f] = 30;
        HGLOBAL block = blockWith(params_);
        ASSERT_EQ(driver_->entry().setScannerParms(block, 0), 0);
        GlobalFree(block);
        ASSERT_EQ(getImage(0), 0) << std::hex << c.dataType;
        std::vector<BYTE> file = readFile(path_);
        const auto& lines = scanner.sentLines();
        bool colour = (c.dataType & 0xFF00) != 0;
        // The low digit of the type is the number of bits per component: 0x0102 has 2 bits each
        // for green, red and blue.
        unsigned bits = c.dataType & 0x0F;
        // The count also shows that the record holds the current page only: 72 lines in colour, 24
        // in grey.
        ASSERT_EQ(lines.size(), colour ? 3u * 24 : 24u);
        // Mismatches are counted, so a wrong page gives one message with its settings and not up
        // to 3072 of them.
        int mismatches = 0;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 128; x++) {
                Rgb expected;
                if (colour) {   // green, red, blue lines of each row
                    expected = {level(lines[3 * y + 1], bits, x), level(lines[3 * y], bits, x),
                                level(lines[3 * y + 2], bits, x)};
                } else {
                    int v = level(lines[y], bits, x);
                    expected = {v, v, v};
                }
                if (!(filePixel(file, 128, 24, x, y) == expected)) mismatches++;
            }
        EXPECT_EQ(mismatches, 0) << "type " << std::hex << c.dataType << std::dec << " at " << c.resolution << " dpi, "
                                 << c.zoom << " %";
    }
}

TEST_P(OptionUnitPageScan, TheSplitStrategyGivesTheSameFileWhenTheNearHeapIsSmall) {
    installScanner();
    setParams(0x0108, 2000, 16, 1, 0, 300);   // a row of 6000 bytes and three lines of 2000
    ASSERT_EQ(getImage(0), 0);
    std::vector<BYTE> near = readFile(path_);
    // The three lines need 6000 bytes and the row another 6000, together more than the ceiling. It
    // is set after the first page, which supplies the file to compare with.
    PlatformSetLocalCeiling(driver_->instance(), 10240);   // room for the lines, not for a row with them
    ASSERT_EQ(getImage(0), 0);
    PlatformSetLocalCeiling(driver_->instance(), 0);
    EXPECT_EQ(readFile(path_), near);
}

TEST_P(OptionUnitPageScan, ACancelledFeederPageIsEjectedAndTheHostWindowComesBack) {
    simulator::ScannerConfig config;
    config.optionUnit = simulator::OptionUnit::Feeder;
    config.feederSheets = 2;
    simulator::VirtualScanner& scanner = installScanner(config);
    setParams(0x0108, 400, 300, 1, 1);
    // The click is scripted only when the scanner has sent its first unit, so the cancel falls
    // inside the reception, with a sheet already drawn in. TearDown checks that the host window is
    // enabled.
    scanner.onUnitSent(1, [] { PlatformScriptClickItem(ScanDialogTitle, 2); });
    EXPECT_EQ(getImage(0), 129);
    EXPECT_FALSE(exists(path_));
    EXPECT_EQ(scanner.feederSheetsLeft(), 1u) << "the sheet was ejected";
    EXPECT_NE(scanner.transcript().text().find("> 0C"), std::string::npos);
}

namespace {

// Records, at the progress dialog's initialisation, how much the scanner had heard by then.
simulator::VirtualScanner* watchedScanner = nullptr;
// A hook procedure is given no pointer of the test's own, so the scanner and the count pass
// through these two variables.
size_t linesAtPanel = 0;

// Each WM_INITDIALOG seen while a scanner is watched overwrites the count. The call is passed on
// in every case, and a negative code is passed on without being looked at, as the hook rules
// demand.
LRESULT watchPanel(int16_t code, WPARAM wParam, LPARAM lParam) {
    auto* sent = static_cast<CWPSTRUCT*>(LParamToPointer(lParam));
    if (code >= 0 && sent != nullptr && sent->message == WM_INITDIALOG && watchedScanner != nullptr)
        linesAtPanel = watchedScanner->transcript().lines().size();
    return CallNextHookEx(0, code, wParam, lParam);
}

}   // namespace

TEST_P(EarlierPageScan, ANearHeapTooSmallForAColourRowAndItsLinesGivesNoFile) {
    installScanner();
    setParams(0x0108, 2000, 16, 1, 0, 300);                // a row of 6000 bytes and three lines of 2000
    PlatformSetLocalCeiling(driver_->instance(), 10240);   // room for the lines, not for a row with them
    // The row and its lines need 12000 bytes together, which the ceiling of 10240 does not allow.
    EXPECT_EQ(getImage(0), 162) << "no split strategy on this generation";
    PlatformSetLocalCeiling(driver_->instance(), 0);
    EXPECT_FALSE(exists(path_));
}

TEST_P(PageScan, TheEarlierGenerationOpensThePanelBeforeTheSettingsGoDown) {
    watchedScanner = &installScanner();
    setParams(0x0001, 64, 8);
    // Set after the parameters and removed before the checks, so the hook sees the messages of
    // this one page.
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, watchPanel, GetModuleHandle(NULL), 0);
    // No real count is expected to be 999, so on the earlier models the check for 0 fails if the
    // hook never saw the panel open.
    linesAtPanel = 999;
    EXPECT_EQ(getImage(0), 0);
    UnhookWindowsHookEx(hook);
    if (optionUnits())
        EXPECT_GT(linesAtPanel, 0u) << "settings and status first";
    else
        EXPECT_EQ(linesAtPanel, 0u) << "nothing was sent before the panel opened";
    // The scanner is destroyed with the fixture, so the pointer must not outlive the test.
    watchedScanner = nullptr;
}
