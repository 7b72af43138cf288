/*
 * Fuzz target: a page scan (GETIMAGE) against a scanner that turns hostile
 * once the transfer starts (hostile_scanner.h), on every model and image
 * type, optionally with Cancel pressed after some pumps of the progress
 * dialog.
 *
 * Input: the scan (scan_request.h), a mode byte (bit 0: edit the virtual
 * scanner's answers instead of replacing them; bit 1: press Cancel), the
 * number of pumps before Cancel, then the replacement bytes or the edits.
 *
 * Oracle: GETIMAGE returns 0 with the complete scan file of the block, or
 * a link failure (2, 17), or 129 when Cancel was pressed, with no file at
 * the path; either way no DOS handle, device, memory block, lock, window
 * or drawing object is left behind and the host window is enabled again.
 */
#include <unistd.h>

#include "driver_host.h"
#include "fuzz_oracle.h"
#include "hostile_scanner.h"
#include "scan_request.h"

namespace {

const char* const ScanDialogTitle = "\x8e\xc0\x8d\x73";   // the progress dialog's caption

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startDriverHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    const DriverExports* driver = nullptr;
    ScanRequest request = readScanRequest(input, &driver);
    const uint8_t mode = input.byte();
    const uint8_t pumpsBeforeCancel = input.byte();
    const bool edit = (mode & 1) != 0, cancel = (mode & 2) != 0;

    std::vector<uint8_t> replacement;
    std::vector<StreamEdit> edits;
    if (edit)
        edits = readEdits(input);
    else
        replacement = input.rest();

    FUZZ_CHECK(installParams(*driver, request.params) == 0, "the scan's block is accepted");
    HWND host = hostWindow();
    const std::string path = scratchDirectory() + "/page.dib";
    unlink(path.c_str());

    HostileScanner scanner(scannerFor(request), edit ? HostileScanner::Mode::Edit : HostileScanner::Mode::Replace,
                           replacement, edits);
    FUZZ_CHECK(scanner.install(), "the hostile scanner is installed");
    if (cancel) {
        for (unsigned i = 0; i < pumpsBeforeCancel; i++)
            PlatformScriptMouse(PLATFORM_MOUSE_MOVE, ScanDialogTitle, 0, 5, 5);
        PlatformScriptClickItem(ScanDialogTitle, 2);
    }
    const LiveCounts before = LiveCounts::now();
    const WORD result = driver->getImage(path.c_str(), host, 0);
    PlatformScriptClear();
    PlatformFlushMessages();

    const std::string what =
        "GETIMAGE on " + request.model + " type " + dataTypeName(request.dataType) + " gave " + std::to_string(result);
    trace(what);
    FUZZ_CHECK(scanner.transferStarted(), what + " without starting the transfer");
    if (result == 0) {
        checkScanFile(readWholeFile(path), request.params);
    } else {
        FUZZ_CHECK(result == 2 || result == 17 || (cancel && result == 129), what + ": not a code for this failure");
        FUZZ_CHECK(!fileExists(path), what + " and left its file");
    }
    FUZZ_CHECK(IsWindowEnabled(host), what + " and left the host window disabled");
    std::string left = before.changesTo(LiveCounts::now());
    FUZZ_CHECK(left.empty(), what + " and left behind: " + left);
    unlink(path.c_str());
    return 0;
}
