/*
 * Following the driver's dialogs from the host: a WH_CALLWNDPROC hook sees
 * the driver create its progress dialog "Scan" and its next-page prompt
 * "Manual", and every text the driver sets in the progress dialog's page,
 * count, percent and phase controls.  The host never reaches into the
 * driver: it reads only what the driver shows.
 */
#ifndef HOST_DIALOG_WATCH_H
#define HOST_DIALOG_WATCH_H

#include "platform.h"

namespace host {

// What the progress dialog shows.
struct PanelState {
    unsigned page = 0;
    unsigned count = 0;
    unsigned percent = 0;
    bool secondPhase = false;   // the phase text changed: the colour pass runs
};

class PanelListener {
public:
    virtual ~PanelListener() = default;
    virtual void panelChanged(const PanelState& state) = 0;
};

// Control ids of the driver's dialogs.
namespace dialog_ids {
constexpr int16_t Ok = 1, Cancel = 2, PromptText = 100, PageNumber = 101, Bar = 102, PhaseText = 109,
                  Percent = 110, PageCount = 113;
}

// Installs the hook; the listener (may be null) hears every change of the panel.
bool startDialogWatch(PanelListener* listener);
void stopDialogWatch();

// The live progress dialog or next-page prompt, 0 when none is open.
HWND openProgressDialog();
HWND openNextPagePrompt();
// The prompt has been answered; the watch forgets it.
void forgetNextPagePrompt();
const PanelState& panelState();

}  // namespace host

#endif
