/*
 * The progress panel.  The bar is repainted from its left end to the new
 * percent with a grey pen and brush held in a context of control 102 for
 * the panel's whole life; it only grows within a phase.  Cancel destroys the
 * dialog at once: from then on nothing is drawn and the pump stops.
 */
#include "progress_panel.h"

#include "core/library_state.h"
#include "core/window_pointer.h"

namespace {

enum { PhaseTwoStringId = 51, PhaseTextSize = 64 };

const COLORREF BarGrey = RGB(128, 128, 128);
const COLORREF BarWhite = RGB(255, 255, 255);

// Overwrites barPen and barBrush without deleting what they held, so a caller that already has
// tools must save and delete those itself. The context's own pen and brush are recorded only on
// the first call; a second call, in startSecondPhase, finds the white tools selected and must not
// take them for the originals.
void selectBarTools(ProgressPanel& panel, COLORREF colour) {
    panel.barPen = CreatePen(PS_SOLID, 0, colour);
    panel.barBrush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(panel.barContext, panel.barPen);
    HGDIOBJ oldBrush = SelectObject(panel.barContext, panel.barBrush);
    if (panel.previousPen == 0) panel.previousPen = oldPen;
    if (panel.previousBrush == 0) panel.previousBrush = oldBrush;
}

// Puts the context's own pen and brush back and deletes the bar's.
void releaseBarTools(ProgressPanel& panel) {
    // The originals go back in first, because a pen or brush must not be deleted while a context
    // still has it selected.
    if (panel.barContext == 0) return;
    if (panel.previousPen) SelectObject(panel.barContext, panel.previousPen);
    if (panel.previousBrush) SelectObject(panel.barContext, panel.previousBrush);
    if (panel.barPen) DeleteObject(panel.barPen);
    if (panel.barBrush) DeleteObject(panel.barBrush);
    panel.barPen = 0;
    panel.barBrush = 0;
}

}   // namespace

ResultCode openProgressPanel(ProgressPanel& panel, HWND host, WORD page, WORD count) {
    // Clearing the record also zeroes previousPen and previousBrush, which selectBarTools needs in
    // order to capture the new context's originals.
    panel = ProgressPanel{};
    panel.cancelRequested = 0;
    panel.progressDialog = CreateDialog(library.instance, "Scan", host, SCANDLGPROC);
    // barOpen is still false here, so closing or drawing on the panel after this failure does
    // nothing.
    if (panel.progressDialog == 0) return ResultNoDialog;
    // The dialog keeps this address, so the panel must stay in place for as long as the dialog
    // exists.
    attachProgressPanel(panel.progressDialog, &panel);
    panel.barOpen = true;
    panel.barControl = GetDlgItem(panel.progressDialog, ScanBar);
    panel.barContext = GetDC(panel.barControl);
    selectBarTools(panel, BarGrey);
    GetClientRect(panel.barControl, &panel.barRect);
    SetDlgItemInt(panel.progressDialog, ScanPageCount, count, FALSE);
    SetDlgItemInt(panel.progressDialog, ScanPageNumber, page, FALSE);
    panel.lastPercent = 0;
    return ResultSuccess;
}

void closeProgressPanel(ProgressPanel& panel) {
    if (!panel.barOpen) return;
    releaseBarTools(panel);
    if (panel.barContext) ReleaseDC(panel.barControl, panel.barContext);
    panel.barContext = 0;
    // After Cancel the dialog is already gone.
    if (IsWindow(panel.progressDialog)) DestroyWindow(panel.progressDialog);
    panel.progressDialog = 0;
    panel.barOpen = false;
}

void startSecondPhase(ProgressPanel& panel) {
    if (!panel.barOpen) return;
    const RECT& r = panel.barRect;
    // Kept aside because selectBarTools overwrites both fields further down.
    HPEN greyPen = panel.barPen;
    HBRUSH greyBrush = panel.barBrush;
    HPEN whitePen = CreatePen(PS_SOLID, 0, BarWhite);
    HBRUSH whiteBrush = CreateSolidBrush(BarWhite);
    SelectObject(panel.barContext, whitePen);
    SelectObject(panel.barContext, whiteBrush);
    DeleteObject(greyPen);
    DeleteObject(greyBrush);
    // Pen and brush are both white, so outline and filling wipe the whole bar; the control's
    // outermost pixel is left alone.
    Rectangle(panel.barContext, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    selectBarTools(panel, BarGrey);
    DeleteObject(whitePen);
    DeleteObject(whiteBrush);
    char text[PhaseTextSize];
    if (LoadString(library.instance, PhaseTwoStringId, text, sizeof text) == 0) text[0] = '\0';
    SetDlgItemText(panel.progressDialog, ScanPhaseText, text);
    panel.lastPercent = 0;
    SetDlgItemInt(panel.progressDialog, ScanPercent, 0, FALSE);
}

// A bar nobody can see (the host hid the panel) is not painted.
void drawProgress(ProgressPanel& panel, WORD oldPercent, WORD newPercent) {
    // IsWindowVisible is also false for a destroyed window, which is what stops drawing after
    // Cancel.
    if (newPercent == oldPercent || !panel.barOpen || !IsWindowVisible(panel.barControl)) return;
    const RECT& r = panel.barRect;
    // With barRect from 0 to 202, inner is 200; 45 percent gives 200 * 45 / 100 = 90 and a right
    // edge of 91. Nothing clamps the percent, so callers must stay within 100.
    const unsigned inner = (unsigned)(r.right - r.left - 2);
    Rectangle(panel.barContext, r.left + 1, r.top + 1,
              (int16_t)(r.left + 1 + static_cast<int>(inner * newPercent / 100)), r.bottom - 1);
}

// lastPercent advances even while the bar is hidden; once visible, the next change paints from the
// left end and catches up.
void showPercent(ProgressPanel& panel, WORD percent) {
    if (!panel.barOpen) return;
    drawProgress(panel, panel.lastPercent, percent);
    if (percent != panel.lastPercent) {
        panel.lastPercent = percent;
        SetDlgItemInt(panel.progressDialog, ScanPercent, percent, FALSE);
    }
}

// Takes at most one message and never waits, so a loop has to call it repeatedly.
void pumpMessages(ProgressPanel& panel) {
    if (panel.cancelRequested) return;
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return;
    // IsDialogMessage has already dispatched what it accepts; going on would deliver the message
    // twice.
    if (panel.progressDialog != 0 && IsDialogMessage(panel.progressDialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

extern "C" BOOL SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        if (ProgressPanel* panel = progressPanelOf(dialog)) panel->cancelRequested = 1;
        // Done before the dialog goes, while GetParent still works and so that activation can
        // return to the parent.
        EnableWindow(GetParent(dialog), TRUE);
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

void attachProgressPanel(HWND window, ProgressPanel* panel) { putWindowPointer(window, ProgressPanelOffset, panel); }

ProgressPanel* progressPanelOf(HWND window) {
    return static_cast<ProgressPanel*>(windowPointer(window, ProgressPanelOffset));
}
