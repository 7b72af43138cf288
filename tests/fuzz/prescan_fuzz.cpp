/*
 * Fuzz target: the prescan, as a user runs it: SETSCANNERPARMS opens the
 * setup dialog, Preview is pressed, and the scanner turns hostile once the
 * transfer starts (hostile_scanner.h); a message box the driver shows is
 * read and closed, and the dialog is cancelled.
 *
 * Input: the scan whose block is installed first (scan_request.h: model,
 * image type, sequence, source), a mode byte (bit 0: edit the virtual
 * scanner's answers instead of replacing them), then the replacement bytes
 * or the edits.
 *
 * Oracle: the dialog ends cancelled (129); the preview control then shows
 * a finished picture of the whole source (its header, colour count and
 * size for the image type; no message shown), or no picture and exactly
 * one message box, the one for a scanner that is not ready; the picture
 * it showed before is released when it is replaced, and nothing else is
 * left: no DOS handle, device, memory block, lock, window or drawing
 * object.
 */

#include "driver_host.h"
#include "fuzz_oracle.h"
#include "hostile_scanner.h"
#include "message_box_text.h"
#include "scan_request.h"

namespace {

using fuzz::dwordAt;
using fuzz::wordAt;

const char* const SetupTitle = "\x90\xdd\x92\xe8";

struct Run {
    fuzz::ScanRequest request;
    const fuzz::DriverExports* driver = nullptr;
    HWND dialog = 0;
    int16_t previewId = 0, previewButton = 0;
    HGLOBAL oldPicture = 0, newPicture = 0;
    DWORD globalsBefore = 0, globalsAfter = 0;
    std::vector<std::string> boxes;
    bool pressed = false;
};
Run run;

void finish(void*);

// One pump at a time until the prescan has given the controls back; a
// message box on the way is read and closed.
void waitForPreview(void*) {
    HWND active = GetActiveWindow();
    if (active != 0 && active != run.dialog) {
        run.boxes.push_back(messageBoxText(active));
        PlatformScriptClickItem(NULL, IDOK);
        PlatformScriptCall(waitForPreview, nullptr);
        return;
    }
    if (!IsWindowEnabled(GetDlgItem(run.dialog, IDOK))) {
        PostMessage(run.dialog, WM_NULL, 0, 0);
        PlatformScriptCall(waitForPreview, nullptr);
        return;
    }
    finish(nullptr);
}

void finish(void*) {
    run.newPicture = GetWindowWord(GetDlgItem(run.dialog, run.previewId), 0);
    run.globalsAfter = PlatformLiveGlobalBlocks();
    PlatformScriptClickItem(SetupTitle, IDCANCEL);
}

void start(void*) {
    run.dialog = GetActiveWindow();
    const bool optionUnits = fuzz::optionUnitModel(run.request.model);
    run.previewId = optionUnits ? 177 : 174;
    run.previewButton = optionUnits ? 3 : 171;
    run.oldPicture = GetWindowWord(GetDlgItem(run.dialog, run.previewId), 0);
    run.globalsBefore = PlatformLiveGlobalBlocks();
    FUZZ_CHECK(IsWindowEnabled(GetDlgItem(run.dialog, run.previewButton)), "Preview can be pressed");
    run.pressed = true;
    PlatformScriptClickItem(SetupTitle, run.previewButton);
    PlatformScriptCall(waitForPreview, nullptr);
}

// The picture's header against the whole source of the request.
void checkPicture(HGLOBAL picture, const std::string& what) {
    const WORD type = run.request.dataType;
    const bool transparency = run.request.transparencyUnit;
    const DWORD width = transparency ? 200 : 208, height = transparency                     ? 200
                                                           : run.request.model == "KD-5220" ? 290
                                                                                            : 292;
    struct Shape {
        WORD type, bits;
        DWORD used;
    } shapes[] = {{0x0001, 1, 0}, {0x0002, 4, 4},  {0x0004, 4, 0}, {0x0008, 8, 0},
                  {0x0101, 4, 8}, {0x0102, 8, 64}, {0x0104, 8, 0}, {0x0108, 24, 0}};
    Shape shape = {};
    for (const Shape& s : shapes)
        if (s.type == type) shape = s;
    const DWORD entries = shape.used ? shape.used : shape.bits <= 8 ? 1u << shape.bits : 0;
    const DWORD rowBytes = (shape.bits * width + 31) / 32 * 4;
    const DWORD least = 40 + 4 * entries + rowBytes * height;
    const DWORD size = GlobalSize(picture);
    FUZZ_CHECK(size >= least, what + ": the picture's block is smaller than its bitmap");
    std::vector<uint8_t> h = fuzz::blockBytes(picture, 40);
    FUZZ_CHECK(dwordAt(h, 0) == 40 && dwordAt(h, 4) == width && dwordAt(h, 8) == height &&
                   wordAt(h, 14) == shape.bits && dwordAt(h, 16) == 0 && dwordAt(h, 20) == rowBytes * height &&
                   dwordAt(h, 32) == shape.used,
               what + ": the picture's header is not that of the whole source");
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startDriverHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    run = Run();
    run.request = readScanRequest(input, &run.driver);
    const bool edit = (input.byte() & 1) != 0;
    std::vector<uint8_t> replacement;
    std::vector<StreamEdit> edits;
    if (edit)
        edits = readEdits(input);
    else
        replacement = input.rest();
    FUZZ_CHECK(installParams(*run.driver, run.request.params) == 0, "the block is accepted");

    HostileScanner scanner(scannerFor(run.request), edit ? HostileScanner::Mode::Edit : HostileScanner::Mode::Replace,
                           replacement, edits);
    FUZZ_CHECK(scanner.install(), "the hostile scanner is installed");
    const LiveCounts before = LiveCounts::now();
    PlatformScriptCall(start, nullptr);
    HGLOBAL block = newBlock(run.request.params);
    const WORD result = run.driver->setScannerParms(block, hostWindow());
    GlobalFree(block);
    PlatformScriptClear();
    PlatformFlushMessages();

    const std::string what = "the prescan on " + run.request.model + " type " + dataTypeName(run.request.dataType) +
                             (run.newPicture ? " made a picture" : " made no picture");
    trace(what + ", " + std::to_string(run.boxes.size()) + " boxes");
    FUZZ_CHECK(run.pressed && result == 129, what + " and the dialog ended with " + std::to_string(result));
    FUZZ_CHECK(scanner.transferStarted() || !run.boxes.empty(), what + " without starting the transfer");
    if (run.newPicture != 0) {
        FUZZ_CHECK(run.boxes.empty(), what + " and showed a message");
        checkPicture(run.newPicture, what);
    } else {
        char notReady[256] = "";
        LoadString(run.driver->instance, 201, notReady, sizeof notReady);
        std::string firstLine(notReady);
        firstLine = firstLine.substr(0, firstLine.find('\n'));
        FUZZ_CHECK(run.boxes.size() == 1, what + " and showed " + std::to_string(run.boxes.size()) + " messages");
        FUZZ_CHECK(!firstLine.empty() && run.boxes[0].find(firstLine) != std::string::npos,
                   what + " and showed a message other than the scanner's: " + run.boxes[0]);
    }
    const long kept = long(run.newPicture != 0) - long(run.oldPicture != 0);
    FUZZ_CHECK(long(run.globalsAfter) - long(run.globalsBefore) == kept,
               what + ": the global blocks went from " + std::to_string(run.globalsBefore) + " to " +
                   std::to_string(run.globalsAfter) + " with the picture replaced");
    LiveCounts after = LiveCounts::now();
    after.globalBlocks -= static_cast<DWORD>(kept);
    const std::string left = before.changesTo(after);
    FUZZ_CHECK(left.empty(), what + " and left behind: " + left);
    return 0;
}
