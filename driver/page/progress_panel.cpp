/*
 * The progress panel.  The bar is repainted from its left end to the new
 * percent with a grey pen and brush held in a context of control 102 for
 * the panel's whole life; it only grows within a phase.  Cancel destroys the
 * dialog at once: from then on nothing is drawn and the pump stops.
 */
#include "progress_panel.h"

#include "core/library_state.h"

ProgressPanel progressPanel;

namespace {

enum { PhaseTwoStringId = 51, PhaseTextSize = 64 };

const COLORREF BarGrey = RGB(128, 128, 128);
const COLORREF BarWhite = RGB(255, 255, 255);

void selectBarTools(COLORREF colour) {
    progressPanel.barPen = CreatePen(PS_SOLID, 0, colour);
    progressPanel.barBrush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(progressPanel.barContext, progressPanel.barPen);
    HGDIOBJ oldBrush = SelectObject(progressPanel.barContext, progressPanel.barBrush);
    if (progressPanel.previousPen == 0) progressPanel.previousPen = oldPen;
    if (progressPanel.previousBrush == 0) progressPanel.previousBrush = oldBrush;
}

// Puts the context's own pen and brush back and deletes the bar's.
void releaseBarTools() {
    if (progressPanel.barContext == 0) return;
    if (progressPanel.previousPen) SelectObject(progressPanel.barContext, progressPanel.previousPen);
    if (progressPanel.previousBrush) SelectObject(progressPanel.barContext, progressPanel.previousBrush);
    if (progressPanel.barPen) DeleteObject(progressPanel.barPen);
    if (progressPanel.barBrush) DeleteObject(progressPanel.barBrush);
    progressPanel.barPen = 0;
    progressPanel.barBrush = 0;
}

}  // namespace

ResultCode openProgressPanel(HWND host, WORD page, WORD count) {
    progressPanel = ProgressPanel{};
    progressPanel.cancelRequested = 0;
    progressPanel.progressDialog = CreateDialog(library.instance, "Scan", host, SCANDLGPROC);
    if (progressPanel.progressDialog == 0) return ResultNoDialog;
    progressPanel.barOpen = true;
    progressPanel.barControl = GetDlgItem(progressPanel.progressDialog, ScanBar);
    progressPanel.barContext = GetDC(progressPanel.barControl);
    selectBarTools(BarGrey);
    GetClientRect(progressPanel.barControl, &progressPanel.barRect);
    SetDlgItemInt(progressPanel.progressDialog, ScanPageCount, count, FALSE);
    SetDlgItemInt(progressPanel.progressDialog, ScanPageNumber, page, FALSE);
    progressPanel.lastPercent = 0;
    return ResultSuccess;
}

void closeProgressPanel() {
    if (!progressPanel.barOpen) return;
    releaseBarTools();
    if (progressPanel.barContext) ReleaseDC(progressPanel.barControl, progressPanel.barContext);
    progressPanel.barContext = 0;
    // After Cancel the dialog is already gone.
    if (IsWindow(progressPanel.progressDialog)) DestroyWindow(progressPanel.progressDialog);
    progressPanel.progressDialog = 0;
    progressPanel.barOpen = false;
}

void startSecondPhase() {
    if (!progressPanel.barOpen) return;
    const RECT& r = progressPanel.barRect;
    HPEN greyPen = progressPanel.barPen;
    HBRUSH greyBrush = progressPanel.barBrush;
    HPEN whitePen = CreatePen(PS_SOLID, 0, BarWhite);
    HBRUSH whiteBrush = CreateSolidBrush(BarWhite);
    SelectObject(progressPanel.barContext, whitePen);
    SelectObject(progressPanel.barContext, whiteBrush);
    DeleteObject(greyPen);
    DeleteObject(greyBrush);
    Rectangle(progressPanel.barContext, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    selectBarTools(BarGrey);
    DeleteObject(whitePen);
    DeleteObject(whiteBrush);
    char text[PhaseTextSize];
    if (LoadString(library.instance, PhaseTwoStringId, text, sizeof text) == 0) text[0] = '\0';
    SetDlgItemText(progressPanel.progressDialog, ScanPhaseText, text);
    progressPanel.lastPercent = 0;
    SetDlgItemInt(progressPanel.progressDialog, ScanPercent, 0, FALSE);
}

void drawProgress(WORD oldPercent, WORD newPercent) {
    if (newPercent == oldPercent || !progressPanel.barOpen) return;
    const RECT& r = progressPanel.barRect;
    const unsigned inner = (unsigned)(r.right - r.left - 2);
    Rectangle(progressPanel.barContext, r.left + 1, r.top + 1, (int16_t)(r.left + 1 + inner * newPercent / 100),
              r.bottom - 1);
}

void showPercent(WORD percent) {
    if (!progressPanel.barOpen) return;
    drawProgress(progressPanel.lastPercent, percent);
    if (percent != progressPanel.lastPercent) {
        progressPanel.lastPercent = percent;
        SetDlgItemInt(progressPanel.progressDialog, ScanPercent, percent, FALSE);
    }
}

void pumpMessages() {
    if (progressPanel.cancelRequested) return;
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return;
    if (progressPanel.progressDialog != 0 && IsDialogMessage(progressPanel.progressDialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

extern "C" BOOL SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        progressPanel.cancelRequested = 1;
        EnableWindow(GetParent(dialog), TRUE);
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}
