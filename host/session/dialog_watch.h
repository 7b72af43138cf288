/*
 * Following the driver's dialogs from the host: a WH_CALLWNDPROC hook sees
 * the driver create its progress dialog and its next-page prompt, and every
 * text the driver sets in the progress dialog's page, count, percent and
 * phase controls (their places come from the driver's own templates, see
 * driver_dialogs.h).  The host reads only what the driver shows.
 */
#ifndef HOST_SESSION_DIALOG_WATCH_H
#define HOST_SESSION_DIALOG_WATCH_H

#include <functional>

#include "driver_dialogs.h"
#include "platform.h"

namespace host {

// What the progress dialog shows.
struct PanelState {
    unsigned page = 0;
    unsigned count = 0;
    unsigned percent = 0;
    bool secondPhase = false;   // the phase text changed: the colour pass runs
};

using PanelListener = std::function<void(const PanelState&)>;

// Installs the hook; the listener (may be empty) hears every change of the panel.
bool startDialogWatch(const DriverDialogs& dialogs, PanelListener listener);
void stopDialogWatch();

// The live progress dialog or next-page prompt, 0 when none is open.
HWND openProgressDialog();
HWND openNextPagePrompt();
// The prompt has been answered; the watch forgets it.
void forgetNextPagePrompt();
const DriverDialogs& watchedDialogs();

// Posts the click of a push button of a dialog, as a mouse click would arrive.
void clickDialogButton(HWND dialog, WORD id);

}  // namespace host

#endif
