/*
 * Following the driver's dialogs from the host: a WH_CALLWNDPROC hook sees
 * the driver create its progress dialog and its next-page prompt, and every
 * text the driver sets in the progress dialog's page, count, percent and
 * phase controls.  Which control is which comes from the templates of the
 * module that made the dialog (driver_dialogs.h), read when its first
 * dialog opens.  The host reads only what the driver shows.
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

using PanelCallback = std::function<void(const PanelState&)>;

class PanelListener {
public:
    virtual ~PanelListener() = default;
    virtual void panelChanged(const PanelState& state) = 0;
};

// Installs the hook; the callback or listener (may be empty) hears every change of the panel.
bool startDialogWatch(PanelCallback callback);
bool startDialogWatch(PanelListener* listener);
void stopDialogWatch();

// A dialog of a driver, told by the controls its module's templates give it.
bool isDriverProgressDialog(HWND dialog);
bool isDriverNextPagePrompt(HWND dialog);

// The live progress dialog or next-page prompt, 0 when none is open.
HWND openProgressDialog();
HWND openNextPagePrompt();
// The prompt has been answered; the watch forgets it.
void forgetNextPagePrompt();
// The prompt was closed by its Cancel (a click or a key of the person's)
// since clearNextPagePromptAnswer.
bool nextPagePromptRefused();
void clearNextPagePromptAnswer();
// The roles of the controls of the driver whose dialogs were seen last.
const DriverDialogs& watchedDialogs();

// Posts the click of a push button of a dialog, as a mouse click would arrive.
void clickDialogButton(HWND dialog, WORD id);

}   // namespace host

#endif
