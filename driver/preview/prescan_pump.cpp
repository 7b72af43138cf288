/* The prescan's message pump and its Escape filter. */
#include "prescan_pump.h"

PrescanPanelScope::PrescanPanelScope(HWND setupDialog) : previous_(progressPanelOf(setupDialog)) {
    panel_.progressDialog = setupDialog;
    attachProgressPanel(setupDialog, &panel_);
}

PrescanPanelScope::~PrescanPanelScope() { attachProgressPanel(panel_.progressDialog, previous_); }

bool escapeOnCancelButton(HWND dialog, const MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return false;
    if (msg->wParam != VK_ESCAPE) return false;
    HWND cancelButton = GetDlgItem(dialog, IDCANCEL);
    if (cancelButton == 0 || msg->hwnd != cancelButton) return false;
    // Both halves of one press send the command; busy mode only sets the flag.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancelButton, BN_CLICKED));
    return true;
}

void pumpPrescanMessage(ProgressPanel& panel) {
    if (panel.cancelRequested) return;
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return;
    if (panel.progressDialog != 0 && escapeOnCancelButton(panel.progressDialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}
