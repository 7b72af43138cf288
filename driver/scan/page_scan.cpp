#include "page_scan.h"

#include "colour_pass_steps.h"
#include "core/guards.h"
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

// The progress panel with the host window disabled behind it, for the
// guard's life: once open, the window is enabled again and the panel
// closed on every path out of the page scan.  The panel stays in place,
// as its dialog keeps a pointer to it.
class PanelGuard {
public:
    explicit PanelGuard(HWND host) : host_(host) {}
    ~PanelGuard() {
        if (!open_) return;
        EnableWindow(host_, TRUE);
        closeProgressPanel(panel_);
    }
    PanelGuard(const PanelGuard&) = delete;
    PanelGuard& operator=(const PanelGuard&) = delete;

    ResultCode open(const BYTE* params) {
        ResultCode result =
            openProgressPanel(panel_, host_, static_cast<WORD>(library.pageCounter), params[PageCountOffset]);
        if (result != ResultSuccess) return result;
        open_ = true;
        EnableWindow(host_, FALSE);
        return ResultSuccess;
    }
    ProgressPanel& panel() { return panel_; }

private:
    HWND host_;
    ProgressPanel panel_{};
    bool open_ = false;
};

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

// A failed page leaves no file: it is closed and deleted.
void deleteFailedPage(PageRecord& page, LPCSTR path) {
    page.file.close();
    OFSTRUCT file;
    OpenFile(path, &file, OF_DELETE);
}

ResultCode scanFromPanel(ProgressPanel& panel, LPCSTR path, const BYTE* params) {
    GlobalBuffer info;
    if (!info.adopt(buildBitmapInfo(params), 0)) return ResultNoMemory;
    ColourPassWork work{};
    PageRecord page;
    startPageRecord(page, params);
    page.panel = &panel;
    ResultCode result = scanIntoFile(page, path, params, info.handle(), &work);
    releaseColourPassWork(&work);
    if (result != ResultSuccess) deleteFailedPage(page, path);
    return result;
}

ResultCode runOptionUnitPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params) {
    PanelGuard panel(host);
    ResultCode result = askForNextPage(host, nextPage, params);
    if (result == ResultSuccess) result = downloadSettings(params);
    if (result == ResultSuccess) result = checkUnits(params);
    if (result == ResultSuccess) result = panel.open(params);
    if (result != ResultSuccess) return result;
    return scanFromPanel(panel.panel(), path, params);
}

// Earlier generation: no status and no unit check; the settings go down
// once the panel is open and has the focus.
ResultCode runEarlierPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params) {
    PanelGuard panel(host);
    ResultCode result = askForNextPage(host, nextPage, params);
    if (result == ResultSuccess) result = panel.open(params);
    if (result != ResultSuccess) return result;
    SetFocus(panel.panel().progressDialog);
    result = downloadSettings(params);
    if (result != ResultSuccess) return result;
    return scanFromPanel(panel.panel(), path, params);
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
