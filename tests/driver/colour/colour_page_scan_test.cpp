/*
 * The colour passes inside a whole page scan against the virtual scanner:
 * both colour sequences of a document give the same file, and a cancel or a
 * file failure during the passes leaves no file behind.  The user's Cancel
 * is pressed from the message pump once the pass reaches a chosen point.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "colour/colour_cache.h"
#include "colour_fixture.h"
#include "models/model_profile.h"
#include "scan/page_scan.h"
#include "simulator/virtual_scanner.h"
#include "test_window.h"

namespace {

// Runs whole page scans through a fixture that installs a virtual scanner device and owns the host
// window. runPageScan returns only when the page has ended, so the tests reach into it with a
// PumpWatcher, whose scripted step checks a condition at message pumps and then acts. Conditions
// and actions are plain functions without arguments; they read the dialog's texts and the global
// colourCache, and record into file-wide variables. A test arms its watcher before the scan and
// clears the script afterwards, because a pending step keeps a pointer to the watcher on the
// test's stack.
const char* const ScanDialogTitle = "\x8e\xc0\x8d\x73";   // the progress dialog's caption
constexpr WORD PhaseTwoString = 51;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

HWND createHostWindow() {
    return createTestWindow("KdColourHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
}

// The progress dialog of the page being scanned, found by its caption, and its panel.
HWND scanDialog() {
    HANDLE all[256];
    DWORD count = PlatformListWindows(all, 256);
    // The loop also stops at 256, the size of the array, in case the returned count is larger.
    for (DWORD i = 0; i < count && i < 256; i++) {
        char title[64] = "";
        GetWindowText(all[i], title, sizeof title);
        if (std::strcmp(title, ScanDialogTitle) == 0) return all[i];
    }
    return 0;
}

WORD percentShown() {
    const ProgressPanel* panel = progressPanelOf(scanDialog());
    return panel != nullptr ? panel->lastPercent : 0;
}

// Compares the dialog's phase text with the library's own string, so the check does not depend on
// the wording.
bool inSecondPhase() {
    char shown[64] = {}, phase[64] = {};
    HWND dialog = scanDialog();
    if (dialog == 0) return false;
    GetDlgItemText(dialog, ScanPhaseText, shown, sizeof shown);
    LoadString(library.instance, PhaseTwoString, phase, sizeof phase);
    // If the string failed to load, both buffers could be empty and compare equal; requiring a
    // non-empty phase rules out that false match.
    return phase[0] != '\0' && std::strcmp(shown, phase) == 0;
}

// Runs at every message pump until its moment comes, then acts once.
struct PumpWatcher {
    bool (*moment)();
    void (*act)();
    HWND host;
    bool acted = false;

    // Schedules a single step and hands over this object's address, so the watcher must stay alive
    // and in place until the step has run or the script is cleared.
    void arm() { PlatformScriptCall(&PumpWatcher::step, this); }
    static void step(void* context) {
        PumpWatcher& w = *static_cast<PumpWatcher*>(context);
        if (w.moment()) {
            w.act();
            w.acted = true;
            return;
        }
        // Re-arming comes before the post, so the next step is already queued when the pump takes
        // the message. Once the moment has come neither happens, which is why act runs at most
        // once.
        w.arm();
        PostMessage(w.host, WM_NULL, 0, 0);   // the pump takes this, and the watcher waits for the next one
    }
};

void pressCancel() { PlatformScriptClickItem(ScanDialogTitle, 2); }
void failWrites() { PlatformInjectFault(FAULT_FILE_WRITE, 0, -1); }
bool atSecondPhase() { return inSecondPhase(); }
bool reducingWithCache() { return colourCache.entries != NULL; }
// Full colour is reduced without the sampling stage, so a percent above 0 in the second phase
// already means that rows are being processed.
bool reducingRows() { return inSecondPhase() && percentShown() > 0; }

// The percent shown at each pump of the second phase, and whether the reduction was running.
struct PercentSeen {
    WORD percent;
    bool reducing;
};
std::vector<PercentSeen> percentsSeen;
bool withoutSampling = false;   // types other than 256 colours only reduce
// Works as a moment that never comes: it returns false each time, so the watcher keeps re-arming
// and samples every step until the script is cleared. The paired action is never called.
bool recordPercent() {
    if (inSecondPhase()) percentsSeen.push_back({percentShown(), withoutSampling || colourCache.handle != 0});
    return false;
}
void nothing() {}

class ColourPageScan : public ColourFiles {
protected:
    void SetUp() override {
        ColourFiles::SetUp();
        // Counted before the host window is created, so the total in TearDown matches only if the
        // host and every window of the scan are gone.
        windows_ = PlatformLiveWindows();
        host = createHostWindow();
        simulator::ScannerConfig config;
        config.model = modelProfile.moduleName;
        scanner = std::make_unique<simulator::VirtualScanner>(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner));
    }
    void TearDown() override {
        PlatformScriptClear();
        EXPECT_TRUE(IsWindowEnabled(host));
        DestroyWindow(host);
        DosRemoveDevice("KDSCAN$$");
        EXPECT_EQ(PlatformLiveWindows(), windows_);
        // Has to be checked before the base TearDown, which calls freeColourCache and would hide a
        // cache the scan had left behind.
        EXPECT_EQ(colourCache.handle, 0) << "no cache outlives the page";
        ColourFiles::TearDown();
    }
    ResultCode scan(WORD dataType, WORD width, WORD height, BYTE sequence) {
        setPage(dataType, width, height, sequence);
        return runPageScan(path.c_str(), host, 0, params.data());
    }

    HWND host = 0;
    std::unique_ptr<simulator::VirtualScanner> scanner;

private:
    DWORD windows_ = 0;
};

}   // namespace

TEST_F(ColourPageScan, BothColourSequencesOfADocumentGiveTheSameFile) {
    struct Case {
        WORD dataType;
        DWORD tableBytes;
    } cases[] = {{DataTypeColour8, 32}, {DataTypeColour64, 256}, {DataTypeColour256, 1024}, {DataTypeFullColour, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(scan(c.dataType, 96, 40, LineSequential), 0) << std::hex << c.dataType;
        std::vector<BYTE> lineFile = readWholeFile(path);
        ASSERT_EQ(scan(c.dataType, 96, 40, PageSequential), 0) << std::hex << c.dataType;
        std::vector<BYTE> pageFile = readWholeFile(path);
        ASSERT_EQ(pageFile.size(), fileDword(pageFile, 2)) << "exactly bfSize long";
        // The parameter copy follows 54 bytes of headers and the colour table, at four bytes an
        // entry: for 64 colours the table takes 256 bytes, so the copy starts at 310.
        size_t sequenceByte = 54 + c.tableBytes + ColourSequenceOffset;
        EXPECT_EQ(lineFile[sequenceByte], LineSequential);
        EXPECT_EQ(pageFile[sequenceByte], PageSequential);
        // The recorded sequence is the one byte allowed to differ. Levelling it lets the whole
        // files be compared, which also extends the length check above to the line-sequential
        // file.
        pageFile[sequenceByte] = LineSequential;
        EXPECT_TRUE(pageFile == lineFile) << std::hex << c.dataType << ": the same header, table and rows";
    }
}

TEST_F(ColourPageScan, ACancelDuringThePassesLeavesNoFile) {
    struct Case {
        const char* name;
        WORD dataType;
        BYTE sequence;
        bool (*moment)();
    } cases[] = {
        {"256 colours, as the sampling starts", DataTypeColour256, LineSequential, atSecondPhase},
        {"256 colours, in the reduction", DataTypeColour256, PageSequential, reducingWithCache},
        {"full colour, in the reduction", DataTypeFullColour, PageSequential, reducingRows},
    };
    for (const Case& c : cases) {
        PumpWatcher watcher{c.moment, pressCancel, host};
        watcher.arm();
        // The 800 by 200 page gives the pump more turns than the small pages elsewhere, so the
        // chosen moment can be caught; acted then proves that the 129 came from a scan in which
        // Cancel was pressed.
        EXPECT_EQ(scan(c.dataType, 800, 200, c.sequence), 129) << c.name;
        EXPECT_TRUE(watcher.acted) << c.name;
        EXPECT_FALSE(exists(path)) << c.name;
        PlatformScriptClear();
    }
}

TEST_F(ColourPageScan, AFileFailureDuringThePassesLeavesNoFile) {
    struct Case {
        const char* name;
        WORD dataType;
        PlatformFault fault;   // FAULT_COUNT: writes fail once the reduction holds its cache
    } cases[] = {
        {"the sample cannot be read", DataTypeColour256, FAULT_FILE_READ},
        {"rows cannot be written", DataTypeColour256, FAULT_COUNT},
        {"the length cannot be set", DataTypeColour8, FAULT_FILE_SET_LENGTH},
    };
    for (const Case& c : cases) {
        PumpWatcher watcher{reducingWithCache, failWrites, host};
        // A write fault set before the scan would already strike while the page is being received.
        // The watcher holds it back until the cache exists, whereas the other faults are set at
        // once.
        if (c.fault == FAULT_COUNT)
            watcher.arm();
        else
            PlatformInjectFault(c.fault, 0, -1);
        EXPECT_EQ(scan(c.dataType, 96, 40, PageSequential), 66) << c.name;
        // Faults are lifted before the next case, which would otherwise start with this one still
        // active.
        PlatformClearFaults();
        EXPECT_FALSE(exists(path)) << c.name;
        PlatformScriptClear();
    }
}

TEST_F(ColourPageScan, TheSecondPhaseCountsToThirtyWhileSamplingAndOnWhileReducing) {
    struct Case {
        WORD dataType;
        WORD firstReducing;   // the percent shown as the reduction starts
    } cases[] = {{DataTypeColour256, 30}, {DataTypeFullColour, 0}};
    for (const Case& c : cases) {
        percentsSeen.clear();
        // Set before the scan because recordPercent reads it: with no cache to go by, every
        // full-colour sample has to count as reducing.
        withoutSampling = c.dataType != DataTypeColour256;
        PumpWatcher watcher{recordPercent, nothing, host};
        watcher.arm();
        ASSERT_EQ(scan(c.dataType, 800, 200, PageSequential), 0) << std::hex << c.dataType;
        PlatformScriptClear();
        // Guards front() against an empty list and keeps the loop below from passing on hardly any
        // samples.
        ASSERT_GT(percentsSeen.size(), 3u);
        EXPECT_EQ(percentsSeen.front().percent, 0) << "the phase starts from 0";
        bool reducing = false;
        WORD previous = 0;
        for (const PercentSeen& seen : percentsSeen) {
            // Fires only on the change from sampling to reducing. With 256 colours that is the
            // first sample holding a cache, expected at 30; with full colour it is the very first
            // sample, expected at 0.
            if (seen.reducing && !reducing) {
                EXPECT_EQ(seen.percent, c.firstReducing) << std::hex << c.dataType;
            }
            // A sample taken after the cache was released would also land here and fail, so the
            // cache has to last as long as the phase is shown.
            if (!seen.reducing) {
                EXPECT_LT(seen.percent, 30) << "sampling stays below 30";
            }
            EXPECT_GE(seen.percent, previous) << "the bar only grows";
            EXPECT_LT(seen.percent, 100);
            reducing = seen.reducing;
            previous = seen.percent;
        }
        EXPECT_GT(previous, c.firstReducing) << "the reduction moves the bar on";
    }
}
