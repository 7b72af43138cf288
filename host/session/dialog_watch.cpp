/* The hook that follows the driver's dialogs. */
#include "dialog_watch.h"

#include <cstdlib>

namespace host {

namespace {

// Tracks the driver's progress dialog and next-page prompt through one window hook and state
// shared across the file. The hook recognises a dialog at WM_INITDIALOG by the controls it holds
// and stores its handle. After that, text changes in the progress dialog update the panel and go
// to the listener, while commands in the prompt set or clear the refused flag. A dialog is picked
// up only as it initialises, so the watch must be running before it opens.
HHOOK hook = 0;
PanelCallback listener;
DriverDialogs dialogs;
HINSTANCE dialogsOf = 0;
HWND progressDialog = 0;
HWND nextPagePrompt = 0;
bool promptRefused = false;
PanelState panel;

// Id 0 marks a role that was not found in the templates, so it counts as absent without asking
// GetDlgItem.
bool has(HWND dialog, WORD id) { return id != 0 && GetDlgItem(dialog, static_cast<int16_t>(id)) != 0; }

// The roles from the templates of the module that made the dialog.
bool knowDialogsOf(HWND dialog) {
    const HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
    if (instance == dialogsOf && instance != 0) return true;
    // Read into a local first, so a module without usable templates leaves the known roles and
    // dialogsOf as they were.
    DriverDialogs read;
    std::string error;
    if (instance == 0 || !readDriverDialogs(instance, read, error)) return false;
    dialogs = read;
    dialogsOf = instance;
    return true;
}

unsigned numberIn(LPARAM text) {
    // strtoul stops at the first character that is not a digit, so "12 %" gives 12.
    const char* p = static_cast<const char*>(LParamToPointer(text));
    return p ? static_cast<unsigned>(std::strtoul(p, nullptr, 10)) : 0;
}

// With no live screen open nobody can see the driver's progress dialog:
// the host shows the progress itself (or not at all), so the dialog is
// hidden as soon as it is shown, and its bar and numbers are never painted.
// Its texts still change, and are still followed here.
void hideUnseenProgressDialog() {
    if (PlatformLiveScreenScale() == 0 && IsWindowVisible(progressDialog)) ShowWindow(progressDialog, SW_HIDE);
}

// The hook runs before the control receives its text, so the number comes from the message and is
// not read back from the window. A phase text only sets secondPhase, which stays set until the
// next progress dialog resets the panel.
void progressTextChanged(HWND control, LPARAM text) {
    hideUnseenProgressDialog();
    const ProgressControls& c = dialogs.progress;
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    if (id == c.pageNumber)
        panel.page = numberIn(text);
    else if (id == c.pageCount)
        panel.count = numberIn(text);
    else if (id == c.percent)
        panel.percent = numberIn(text);
    else if (id == c.phase)
        panel.secondPhase = true;
    else
        return;
    if (listener) listener(panel);
}

void dialogStarting(HWND dialog) {
    if (isDriverProgressDialog(dialog)) {
        progressDialog = dialog;
        panel = PanelState();
    } else if (isDriverNextPagePrompt(dialog)) {
        nextPagePrompt = dialog;
    }
}

// WH_CALLWNDPROC sees sent messages, not posted ones, so the click clickDialogButton posts does
// not count as the person's answer.
void promptAnswered(WORD id) {
    if (id == dialogs.prompt.cancel)
        promptRefused = true;
    else if (id == dialogs.prompt.ok)
        promptRefused = false;
}

LRESULT watchSentMessages(int16_t code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = static_cast<const CWPSTRUCT*>(LParamToPointer(lParam));
    if (call) {
        if (call->message == WM_SETTEXT && progressDialog && GetParent(call->hwnd) == progressDialog)
            progressTextChanged(call->hwnd, call->lParam);
        else if (call->message == WM_COMMAND && nextPagePrompt && call->hwnd == nextPagePrompt)
            promptAnswered(static_cast<WORD>(call->wParam));
        else if (call->message == WM_INITDIALOG)
            dialogStarting(call->hwnd);
        else if (call->message == WM_DESTROY && call->hwnd == progressDialog)
            progressDialog = 0;
        else if (call->message == WM_DESTROY && call->hwnd == nextPagePrompt)
            nextPagePrompt = 0;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}   // namespace

bool isDriverProgressDialog(HWND dialog) {
    if (!knowDialogsOf(dialog)) return false;
    const ProgressControls& c = dialogs.progress;
    return has(dialog, c.bar) && has(dialog, c.percent) && has(dialog, c.pageNumber) && has(dialog, c.cancel);
}

bool isDriverNextPagePrompt(HWND dialog) {
    if (!knowDialogsOf(dialog)) return false;
    const PromptControls& c = dialogs.prompt;
    return has(dialog, c.text) && has(dialog, c.ok) && has(dialog, c.cancel) && !has(dialog, dialogs.progress.bar);
}

bool startDialogWatch(PanelListener* panelListener) {
    if (!panelListener) return startDialogWatch(PanelCallback());
    // The lambda keeps the bare pointer: the listener object must live until the watch stops or is
    // started again with another.
    return startDialogWatch([panelListener](const PanelState& state) { panelListener->panelChanged(state); });
}

bool startDialogWatch(PanelCallback panelListener) {
    listener = std::move(panelListener);
    progressDialog = nextPagePrompt = 0;
    // A second start keeps the installed hook and just swaps the listener and drops the old dialog
    // handles.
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
bool nextPagePromptRefused() { return promptRefused; }
void clearNextPagePromptAnswer() { promptRefused = false; }
const DriverDialogs& watchedDialogs() { return dialogs; }

void clickDialogButton(HWND dialog, WORD id) {
    PostMessage(dialog, WM_COMMAND, id, MAKELPARAM(GetDlgItem(dialog, static_cast<int16_t>(id)), BN_CLICKED));
}

}   // namespace host
