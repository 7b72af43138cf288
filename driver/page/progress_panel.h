/*
 * The progress panel every long loop of the driver uses: the modeless
 * dialog "Scan" with its percent bar and Cancel button, the cancel flag it
 * sets, and the one-message pump that keeps the dialogs alive meanwhile.
 */
#ifndef DRIVER_PAGE_PROGRESS_PANEL_H
#define DRIVER_PAGE_PROGRESS_PANEL_H

#include "core/result_codes.h"
#include "platform.h"

struct ProgressPanel {
    HWND progressDialog;        /* "Scan", or the setup dialog during a prescan; 0 when none */
    bool barOpen;               /* a bar to draw into exists (a page scan's panel) */
    WORD cancelRequested;       /* 1 once the user asked to stop */
    WORD lastPercent;
    HWND barControl;            /* control 102 */
    HDC barContext;
    HPEN barPen;
    HBRUSH barBrush;
    HGDIOBJ previousPen;
    HGDIOBJ previousBrush;
    RECT barRect;
};

extern ProgressPanel progressPanel;

enum ScanDialogControl {
    ScanPageNumber = 101,
    ScanBar = 102,
    ScanPageCount = 113,
    ScanPhaseText = 109,
    ScanPercent = 110
};

ResultCode openProgressPanel(HWND host, WORD page, WORD count);
void closeProgressPanel();
void startSecondPhase();
void showPercent(WORD percent);
void drawProgress(WORD oldPercent, WORD newPercent);
void pumpMessages();
static inline bool cancelRequested() { return progressPanel.cancelRequested != 0; }

extern "C" EXPORT BOOL SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
