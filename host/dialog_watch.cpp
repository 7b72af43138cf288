/* The hook that follows the driver's dialogs. */
#include "dialog_watch.h"

#include <cstdlib>

namespace host {

namespace {

// Follows messages sent to window procedures and turns those of the driver's dialogs into a
// PanelState. WM_INITDIALOG identifies a dialog by its controls and stores its handle, WM_SETTEXT
// on a child of the stored progress dialog updates the panel and calls the listener, and
// WM_DESTROY drops the handle. The state is file-wide because the hook procedure has no context
// argument, so there is one watch with one listener at a time.
HHOOK hook = 0;
PanelListener* listener = nullptr;
HWND progressDialog = 0;
HWND nextPagePrompt = 0;
PanelState panel;

bool isProgressDialog(HWND dialog) {
    return GetDlgItem(dialog, dialog_ids::Bar) && GetDlgItem(dialog, dialog_ids::Percent) &&
           GetDlgItem(dialog, dialog_ids::Cancel);
}

// Both dialogs have a Cancel button, so the absence of Bar is part of what marks a prompt.
bool isNextPagePrompt(HWND dialog) {
    return GetDlgItem(dialog, dialog_ids::PromptText) && GetDlgItem(dialog, dialog_ids::Ok) &&
           GetDlgItem(dialog, dialog_ids::Cancel) && !GetDlgItem(dialog, dialog_ids::Bar);
}

// strtoul stops at the first character that is not a digit: "45%" gives 45, and a text without a
// leading number gives 0.
unsigned numberIn(LPARAM text) {
    const char* p = static_cast<const char*>(LParamToPointer(text));
    return p ? static_cast<unsigned>(std::strtoul(p, nullptr, 10)) : 0;
}

void progressTextChanged(HWND control, LPARAM text) {
    switch (GetDlgCtrlID(control)) {
        case dialog_ids::PageNumber: panel.page = numberIn(text); break;
        case dialog_ids::PageCount: panel.count = numberIn(text); break;
        case dialog_ids::Percent: panel.percent = numberIn(text); break;
        case dialog_ids::PhaseText: panel.secondPhase = true; break;
        default: return;
    }
    if (listener) listener->panelChanged(panel);
}

void dialogStarting(HWND dialog) {
    if (isProgressDialog(dialog)) {
        progressDialog = dialog;
        // A new dialog starts from zero; only here does secondPhase go back to false.
        panel = PanelState();
    } else if (isNextPagePrompt(dialog)) {
        nextPagePrompt = dialog;
    }
}

// Dialogs are examined at WM_INITDIALOG because their controls exist by then, which the GetDlgItem
// tests need.
LRESULT watchSentMessages(int16_t code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = static_cast<const CWPSTRUCT*>(LParamToPointer(lParam));
    if (call) {
        if (call->message == WM_SETTEXT && progressDialog && GetParent(call->hwnd) == progressDialog)
            progressTextChanged(call->hwnd, call->lParam);
        else if (call->message == WM_INITDIALOG)
            dialogStarting(call->hwnd);
        else if (call->message == WM_DESTROY && call->hwnd == progressDialog)
            progressDialog = 0;
        else if (call->message == WM_DESTROY && call->hwnd == nextPagePrompt)
            nextPagePrompt = 0;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool startDialogWatch(PanelListener* panelListener) {
    listener = panelListener;
    if (!hook) hook = SetWindowsHookEx(WH_CALLWNDPROC, watchSentMessages, 0, 0);
    return hook != 0;
}

void stopDialogWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = 0;
    listener = nullptr;
}

// IsWindow covers a window destroyed while no hook was installed to see its WM_DESTROY.
HWND openProgressDialog() { return progressDialog && IsWindow(progressDialog) ? progressDialog : 0; }
HWND openNextPagePrompt() { return nextPagePrompt && IsWindow(nextPagePrompt) ? nextPagePrompt : 0; }
void forgetNextPagePrompt() { nextPagePrompt = 0; }
const PanelState& panelState() { return panel; }

}  // namespace host
