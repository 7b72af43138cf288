/* The hook that follows the driver's dialogs. */
#include "dialog_watch.h"

#include <cstdlib>

namespace host {

namespace {

HHOOK hook = 0;
PanelListener listener;
DriverDialogs dialogs;
HWND progressDialog = 0;
HWND nextPagePrompt = 0;
PanelState panel;

bool has(HWND dialog, WORD id) { return GetDlgItem(dialog, static_cast<int16_t>(id)) != 0; }

bool isProgressDialog(HWND dialog) {
    const ProgressControls& c = dialogs.progress;
    return has(dialog, c.bar) && has(dialog, c.percent) && has(dialog, c.pageNumber) && has(dialog, c.cancel);
}

bool isNextPagePrompt(HWND dialog) {
    const PromptControls& c = dialogs.prompt;
    return has(dialog, c.text) && has(dialog, c.ok) && has(dialog, c.cancel) && !has(dialog, dialogs.progress.bar);
}

unsigned numberIn(LPARAM text) {
    const char* p = static_cast<const char*>(LParamToPointer(text));
    return p ? static_cast<unsigned>(std::strtoul(p, nullptr, 10)) : 0;
}

void progressTextChanged(HWND control, LPARAM text) {
    const ProgressControls& c = dialogs.progress;
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    if (id == c.pageNumber) panel.page = numberIn(text);
    else if (id == c.pageCount) panel.count = numberIn(text);
    else if (id == c.percent) panel.percent = numberIn(text);
    else if (id == c.phase) panel.secondPhase = true;
    else return;
    if (listener) listener(panel);
}

void dialogStarting(HWND dialog) {
    if (isProgressDialog(dialog)) {
        progressDialog = dialog;
        panel = PanelState();
    } else if (isNextPagePrompt(dialog)) {
        nextPagePrompt = dialog;
    }
}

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

bool startDialogWatch(const DriverDialogs& driverDialogs, PanelListener panelListener) {
    dialogs = driverDialogs;
    listener = std::move(panelListener);
    progressDialog = nextPagePrompt = 0;
    if (!hook) hook = SetWindowsHookEx(WH_CALLWNDPROC, watchSentMessages, 0, 0);
    return hook != 0;
}

void stopDialogWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = 0;
    listener = nullptr;
}

HWND openProgressDialog() { return progressDialog && IsWindow(progressDialog) ? progressDialog : 0; }
HWND openNextPagePrompt() { return nextPagePrompt && IsWindow(nextPagePrompt) ? nextPagePrompt : 0; }
void forgetNextPagePrompt() { nextPagePrompt = 0; }
const DriverDialogs& watchedDialogs() { return dialogs; }

void clickDialogButton(HWND dialog, WORD id) {
    PostMessage(dialog, WM_COMMAND, id, MAKELPARAM(GetDlgItem(dialog, static_cast<int16_t>(id)), BN_CLICKED));
}

}  // namespace host
