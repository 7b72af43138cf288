/*
 * The progress panel every long loop of the driver uses: the modeless
 * dialog "Scan" with its percent bar and Cancel button, the cancel flag it
 * sets, and the one-message pump that keeps the dialogs alive meanwhile.
 *
 * A panel belongs to the run that opens it (a page scan, or a prescan with
 * the setup dialog as its window) and is handed to every loop of that run
 * through the page record.  The window whose Cancel stops the run reaches
 * the panel through its own extra bytes (attachProgressPanel).  A panel
 * that was never opened is a quiet one: it pumps, shows nothing, and is
 * cancelled only when someone sets its flag.
 */
#ifndef DRIVER_PAGE_PROGRESS_PANEL_H
#define DRIVER_PAGE_PROGRESS_PANEL_H

#include "core/result_codes.h"
#include "core/window_pointer.h"
#include "platform.h"

struct ProgressPanel {
    HWND progressDialog;  /* "Scan", or the setup dialog during a prescan; 0 when none */
    bool barOpen;         /* a bar to draw into exists (a page scan's panel) */
    WORD cancelRequested; /* 1 once the user asked to stop */
    WORD lastPercent;
    HWND barControl; /* control 102 */
    HDC barContext;
    HPEN barPen;
    HBRUSH barBrush;
    HGDIOBJ previousPen;
    HGDIOBJ previousBrush;
    RECT barRect;
};

enum ScanDialogControl {
    ScanPageNumber = 101,
    ScanBar = 102,
    ScanPageCount = 113,
    ScanPhaseText = 109,
    ScanPercent = 110
};

ResultCode openProgressPanel(ProgressPanel& panel, HWND host, WORD page, WORD count);
void closeProgressPanel(ProgressPanel& panel);
void startSecondPhase(ProgressPanel& panel);
void showPercent(ProgressPanel& panel, WORD percent);
void drawProgress(ProgressPanel& panel, WORD oldPercent, WORD newPercent);
void pumpMessages(ProgressPanel& panel);
static inline bool cancelRequested(const ProgressPanel& panel) { return panel.cancelRequested != 0; }

/* The panel a window's Cancel reaches, kept in the window's extra bytes
   from ProgressPanelOffset on (a dialog's have room for it); null to
   detach.  progressPanelOf gives null for a window with none. */
enum { ProgressPanelOffset = 8, ProgressPanelExtraBytes = ProgressPanelOffset + WindowPointerBytes };
void attachProgressPanel(HWND window, ProgressPanel* panel);
ProgressPanel* progressPanelOf(HWND window);

extern "C" EXPORT BOOL SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
