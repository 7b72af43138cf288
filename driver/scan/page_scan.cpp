/*
 * Runs one page scan from the hand-feed prompt to the clean-up, in one of two step orders picked
 * by whether the model has option units. A ResultCode travels down each chain, and the first
 * failure skips the remaining steps. Both orders meet in scanFromPanel, which writes the file,
 * receives the image and passes every scan outcome through finishPage. Opening the panel disables
 * the host window, so each later exit must go through closePanel.
 */
#include "page_scan.h"

#include "colour_pass_steps.h"
#include "core/library_state.h"
#include "core/page_counter.h"
#include "core/scan_params.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"
#include "page/progress_panel.h"
#include "reception.h"
#include "scan_file.h"

namespace {

// The next document, asked for by hand when a run continues without the feeder.
ResultCode askForNextPage(HWND host, WORD nextPage, const BYTE* params) {
    if (nextPage != 1 || params[UseFeederOffset] != 0) return ResultSuccess;
    // DialogBox blocks until MANUALDLGPROC ends the dialog, and its value comes back here; -1
    // means that the dialog could not be run.
    int16_t answer = DialogBox(library.instance, "Manual", host, MANUALDLGPROC);
    if (answer == -1) return ResultNoDialog;
    if (answer == IDCANCEL) return ResultCancelled;
    return ResultSuccess;
}

// Option-unit generation: a required unit must be ready and not in error.
ResultCode checkUnits(const BYTE* params) {
    // The status must be read first, because the unit tests below look at the bytes it leaves in
    // linkBuffers.
    ResultCode result = readStatus(linkBuffers.status);
    if (result != ResultSuccess) return result;
    if (params[UseFeederOffset] == 1 && !unitUsable(linkBuffers.status[StatusFeederState])) return ResultFeederNotReady;
    if (params[UseTransparencyUnitOffset] == 1 && !unitUsable(linkBuffers.status[StatusTransparencyState]))
        return ResultTransparencyNotReady;
    return ResultSuccess;
}

ResultCode openPanel(ProgressPanel& panel, HWND host, const BYTE* params) {
    ResultCode result = openProgressPanel(panel, host, static_cast<WORD>(library.pageCounter), params[PageCountOffset]);
    if (result != ResultSuccess) return result;
    // The host is disabled only once the panel exists, so a failed opening leaves nothing for the
    // caller to undo.
    EnableWindow(host, FALSE);
    return ResultSuccess;
}

void closePanel(ProgressPanel& panel, HWND host) {
    // The host is enabled before the panel goes; otherwise Windows could activate another
    // program's window.
    EnableWindow(host, TRUE);
    closeProgressPanel(panel);
}

// Reception and, from the feeder, the eject; a cancelled page is ejected too.
ResultCode receiveAndEject(PageRecord& page, const BYTE* params) {
    ResultCode result = receiveImage(page);
    bool fromFeeder = hasOptionUnits(modelProfile) && params[UseFeederOffset] == 1;
    if (!fromFeeder || (result != ResultSuccess && result != ResultCancelled)) return result;
    ResultCode ejected = ejectPaper();
    // An eject failure replaces the earlier result, but a successful eject keeps it: a cancelled
    // page stays ResultCancelled, so finishPage still deletes its file.
    return ejected != ResultSuccess ? ejected : result;
}

// Everything after the panel is open: the file, its rows, the colour pass.
ResultCode scanIntoFile(PageRecord& page, LPCSTR path, const BYTE* params, HGLOBAL info, ColourPassWork* work) {
    // The header comes first because reception starts at the end of the file.
    ResultCode result = writeScanFileHeader(page, path, info, params);
    if (result == ResultSuccess) result = receiveAndEject(page, params);
    if (result == ResultSuccess && hasColourPass(page)) result = runColourPasses(page, info, work);
    return result;
}

ResultCode finishPage(PageRecord& page, LPCSTR path, HWND host, HGLOBAL info, ColourPassWork* work, ResultCode result) {
    // The file is closed before the deletion below, which works by path and needs it no longer
    // open.
    page.file.close();
    GlobalFree(info);
    releaseColourPassWork(work);
    if (result != ResultSuccess) {
        OFSTRUCT file;
        OpenFile(path, &file, OF_DELETE);
    }
    closePanel(*page.panel, host);
    return result;
}

ResultCode scanFromPanel(ProgressPanel& panel, LPCSTR path, HWND host, const BYTE* params) {
    HGLOBAL info = buildBitmapInfo(params);
    if (info == 0) {
        closePanel(panel, host);
        return ResultNoMemory;
    }
    // Zeroed handles mean nothing is held, which is the state finishPage releases when the colour
    // pass never ran.
    ColourPassWork work{};
    PageRecord page;
    startPageRecord(page, params);
    page.panel = &panel;
    // The scan is an argument, so it has ended before finishPage starts to release what it used.
    return finishPage(page, path, host, info, &work, scanIntoFile(page, path, params, info, &work));
}

// The panel is opened last, so a refused prompt, setting or unit returns with the host still
// enabled.
ResultCode runOptionUnitPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params) {
    ProgressPanel panel{};
    ResultCode result = askForNextPage(host, nextPage, params);
    if (result == ResultSuccess) result = downloadSettings(params);
    if (result == ResultSuccess) result = checkUnits(params);
    if (result == ResultSuccess) result = openPanel(panel, host, params);
    if (result != ResultSuccess) return result;
    return scanFromPanel(panel, path, host, params);
}

// Earlier generation: no status and no unit check; the settings go down
// once the panel is open and has the focus.
ResultCode runEarlierPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params) {
    ProgressPanel panel{};
    ResultCode result = askForNextPage(host, nextPage, params);
    if (result == ResultSuccess) result = openPanel(panel, host, params);
    if (result != ResultSuccess) return result;
    SetFocus(panel.progressDialog);
    result = downloadSettings(params);
    if (result != ResultSuccess) {
        // Here the panel is already open, so a failed download has to close it before returning.
        closePanel(panel, host);
        return result;
    }
    return scanFromPanel(panel, path, host, params);
}

}   // namespace

ResultCode runPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params) {
    return hasOptionUnits(modelProfile) ? runOptionUnitPageScan(path, host, nextPage, params)
                                        : runEarlierPageScan(path, host, nextPage, params);
}

extern "C" BOOL MANUALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, static_cast<int16_t>(wParam));
        return TRUE;
    }
    return FALSE;
}
