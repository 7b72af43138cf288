/*
 * The fault matrix, prescan side: Preview pressed in the setup dialog, as a
 * user presses it, with each fault of the prescan's failure table: the
 * scanner's (no device, no raw mode, refusals, silence, bad or cut data,
 * the transparency unit missing or not ready) and every allocation and
 * lock made to fail at each of its calls in turn (all of them where there
 * are few, else 16 spread from the first to the last), on both generations
 * and every image type and colour sequence, one test each.  Each must end with the picture of
 * the whole source or with none and the message for its code (and no
 * other), and leave nothing behind but the picture the control shows.
 */
#include <set>

#include "matrix_fixture.h"
#include "message_box_text.h"

namespace matrix {

namespace {

const char* const SetupTitle = "\x90\xdd\x92\xe8";

// Message strings of the driver, by code (reportResult's mapping).
constexpr UINT ScannerNotReady = 201, DriverNotFound = 202, TransparencyNotReady = 204, NoPreviewMemory = 205;

struct PrescanOutcome {
    bool picture = false;
    std::vector<std::string> boxes;
    long pictureBlocks = 0;   // change in live global blocks from the picture
    long globalsChange = 0;   // change in live global blocks over the prescan
    long calls = 0;           // calls of the counted kind
    std::string left;         // what the dialog left behind once closed
    WORD dialogResult = 0;
};

// The one prescan of the dialog opened next: the script presses Preview,
// closes any message box with OK after reading it, and cancels the dialog
// once the controls are back.
struct PrescanScript {
    bool optionUnits = true;
    std::function<void()> beforePreview = [] {};
    std::function<void(PrescanOutcome&)> afterPreview = [](PrescanOutcome&) {};
    PrescanOutcome outcome;
    HWND dialog = 0;
    HGLOBAL oldPicture = 0;
    DWORD globalsBefore = 0;

    static PrescanScript*& current() {
        static PrescanScript* script = nullptr;
        return script;
    }
    int16_t previewId() const { return optionUnits ? 177 : 174; }

    static void start(void*) {
        PrescanScript& s = *current();
        s.dialog = GetActiveWindow();
        s.oldPicture = GetWindowWord(GetDlgItem(s.dialog, s.previewId()), 0);
        s.globalsBefore = PlatformLiveGlobalBlocks();
        s.beforePreview();
        PlatformScriptClickItem(SetupTitle, s.optionUnits ? 3 : 171);
        PlatformScriptCall(wait, nullptr);
    }
    static void wait(void*) {
        PrescanScript& s = *current();
        HWND active = GetActiveWindow();
        if (active != 0 && active != s.dialog) {
            s.outcome.boxes.push_back(messageBoxText(active));
            PlatformScriptClickItem(NULL, IDOK);
            PlatformScriptCall(wait, nullptr);
            return;
        }
        if (!IsWindowEnabled(GetDlgItem(s.dialog, IDOK))) {
            PostMessage(s.dialog, WM_NULL, 0, 0);
            PlatformScriptCall(wait, nullptr);
            return;
        }
        s.afterPreview(s.outcome);
        PlatformClearFaults();
        HGLOBAL picture = GetWindowWord(GetDlgItem(s.dialog, s.previewId()), 0);
        s.outcome.picture = picture != 0;
        s.outcome.pictureBlocks = long(picture != 0) - long(s.oldPicture != 0);
        s.outcome.globalsChange = long(PlatformLiveGlobalBlocks()) - long(s.globalsBefore);
        PlatformScriptClickItem(SetupTitle, IDCANCEL);
    }
};

class PrescanFaults : public VariantMatrix {
protected:
    PrescanOutcome preview(const std::vector<BYTE>& block, PrescanScript& script) {
        install(block);
        script.optionUnits = optionUnits();
        PrescanScript::current() = &script;
        const LiveCounts before = LiveCounts::now();
        PlatformScriptCall(PrescanScript::start, nullptr);
        HGLOBAL handle = blockWith(block);
        script.outcome.dialogResult = driver_->entry().setScannerParms(handle, host_);
        GlobalFree(handle);
        PlatformClearFaults();
        PlatformScriptClear();
        PlatformFlushMessages();
        LiveCounts after = LiveCounts::now();
        after.globalBlocks = DWORD(long(after.globalBlocks) - script.outcome.pictureBlocks);
        script.outcome.left = before.changesTo(after);
        return script.outcome;
    }

    // The first line of a message string, as the box shows it.
    std::string firstLine(UINT id) const {
        char text[256] = "";
        LoadString(driver_->instance(), id, text, sizeof text);
        std::string s = text;
        return s.substr(0, s.find('\n'));
    }
    bool shows(const std::string& box, UINT id) const { return box.find(firstLine(id)) != std::string::npos; }
};

std::string describe(const PrescanOutcome& o) {
    return std::string(o.picture ? "a picture" : "no picture") + ", " + std::to_string(o.boxes.size()) + " boxes" +
           (o.boxes.empty() ? "" : " (" + o.boxes[0] + ")") + ", dialog " + std::to_string(o.dialogResult) + ", left " +
           (o.left.empty() ? "nothing" : o.left);
}

INSTANTIATE_TEST_SUITE_P(GenerationsAndTypes, PrescanFaults,
                         ::testing::Combine(::testing::Values("KD-7310", "KD-5210"),
                                            ::testing::Range(size_t(0), size_t(12))),
                         variantTestName);

struct ScannerRow {
    const char* fault;   // "no-device": no device at all
    Unit scannerUnit;    // the unit the scanner has
    bool transparency;   // the block asks for the transparency unit
    UINT message;
    bool optionUnitOnly;
};

// (A transparency unit the scanner does not have cannot be asked for: the
// dialog clears the choice when it opens and previews the document table.)
const ScannerRow ScannerRows[] = {
    {"no-device", Unit::None, false, DriverNotFound, false},
    {"refuse-raw", Unit::None, false, DriverNotFound, false},
    {"refuse:C", Unit::None, false, ScannerNotReady, false},
    {"refuse:f", Unit::None, false, ScannerNotReady, true},
    {"silent:d", Unit::None, false, ScannerNotReady, true},
    {"silent:G", Unit::None, false, ScannerNotReady, false},
    {"bad-lead:data", Unit::None, false, ScannerNotReady, false},
    {"oversized-block", Unit::None, false, ScannerNotReady, false},
    {"zero-length", Unit::None, false, ScannerNotReady, false},
    {"drop-in-unit:1", Unit::None, false, ScannerNotReady, false},
    {"short-unit:3", Unit::None, false, ScannerNotReady, false},
    {"unit:not-ready", Unit::TransparencyUnit, true, TransparencyNotReady, true},
    {"unit:error", Unit::TransparencyUnit, true, TransparencyNotReady, true},
    {"refuse:e", Unit::TransparencyUnit, true, ScannerNotReady, true},
};

}   // namespace

TEST_P(PrescanFaults, EachScannerFaultShowsItsMessageAndLeavesNothing) {
    size_t cases = 0;
    for (const ScannerRow& row : ScannerRows) {
        if (row.optionUnitOnly && !optionUnits()) continue;
        simulator::Faults faults;
        const std::string fault = row.fault;
        if (!fault.empty() && fault != "no-device") {
            std::string error;
            ASSERT_TRUE(simulator::parseFault(fault, faults, &error)) << error;
        }
        {
            const Variant& v = variant();
            SCOPED_TRACE(fault + (row.transparency ? " through the transparency unit" : ""));
            if (fault == "no-device")
                removeScanner();
            else
                installScanner(row.scannerUnit, faults);
            PrescanScript script;
            PrescanOutcome o = preview(blockFor(v, row.transparency ? Unit::TransparencyUnit : Unit::None), script);
            cases++;
            EXPECT_EQ(o.dialogResult, 129);
            EXPECT_FALSE(o.picture) << describe(o);
            ASSERT_EQ(o.boxes.size(), 1u) << describe(o);
            EXPECT_TRUE(shows(o.boxes[0], row.message)) << "message " << row.message << ": " << describe(o);
            EXPECT_EQ(o.left, "") << describe(o);
        }
    }
    printf("fault matrix: %zu scanner-fault prescans on %s, %s\n", cases, model().c_str(),
           variantName(variant()).c_str());
}

TEST_P(PrescanFaults, EachFailingAllocationOrLockShowsTheMemoryMessageOrThePicture) {
    const PlatformFault kinds[] = {FAULT_GLOBAL_ALLOC, FAULT_GLOBAL_LOCK, FAULT_LOCAL_ALLOC, FAULT_LOCAL_LOCK};
    const char* const names[] = {"global allocation", "global lock", "local allocation", "local lock"};
    size_t cases = 0;
    installScanner(Unit::None);
    {
        const Variant& v = variant();
        const std::vector<BYTE> block = blockFor(v, Unit::None);
        for (size_t k = 0; k < 4; k++) {
            PrescanScript count;
            count.beforePreview = [] { PlatformClearFaults(); };
            count.afterPreview = [&kinds, k](PrescanOutcome& o) { o.calls = PlatformFaultCalls(kinds[k]); };
            const long calls = preview(block, count).calls;
            ASSERT_TRUE(count.outcome.picture) << variantName(v) << ": the sound prescan: " << describe(count.outcome);
            // Every call when there are few; else 16 spread from the first to the last.
            const long tried = calls <= 16 ? calls : 16;
            for (long t = 0; t < tried; t++) {
                const long call = calls <= 16 ? t : t * (calls - 1) / 15;
                SCOPED_TRACE(std::string(names[k]) + " " + std::to_string(call + 1) + " of " + std::to_string(calls));
                PrescanScript script;
                script.beforePreview = [&kinds, k, call] {
                    PlatformClearFaults();
                    PlatformInjectFault(kinds[k], int(call), 1);
                };
                PrescanOutcome o = preview(block, script);
                cases++;
                EXPECT_EQ(o.dialogResult, 129);
                EXPECT_LE(o.boxes.size(), 1u) << describe(o);
                if (!o.boxes.empty()) {
                    EXPECT_TRUE(shows(o.boxes[0], NoPreviewMemory)) << describe(o);
                }
                if (!o.picture) {
                    EXPECT_EQ(o.boxes.size(), 1u) << "a failed prescan says so: " << describe(o);
                }
                EXPECT_EQ(o.globalsChange, o.pictureBlocks) << "only the picture changed hands: " << describe(o);
                EXPECT_EQ(o.left, "") << describe(o);
            }
        }
    }
    printf("fault matrix: %zu prescans with a failing allocation or lock on %s, %s\n", cases, model().c_str(),
           variantName(variant()).c_str());
}

}   // namespace matrix
