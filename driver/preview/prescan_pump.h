/*
 * The prescan's message pump.  The prescan has no progress dialog: the
 * setup dialog, in its busy mode, is the window whose Cancel button (and
 * Escape on that button) sets the cancel flag.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_PUMP_H
#define DRIVER_PREVIEW_PRESCAN_PUMP_H

#include "platform.h"

// Records the setup dialog as the window the pumps filter for, clears the
// cancel flag; the destructor puts the previous window back.
class PrescanPumpScope {
public:
    explicit PrescanPumpScope(HWND setupDialog);
    ~PrescanPumpScope();
    PrescanPumpScope(const PrescanPumpScope&) = delete;
    PrescanPumpScope& operator=(const PrescanPumpScope&) = delete;

private:
    HWND previous_;
};

// One pending message, or none, while the cancel flag is clear.  Escape on
// the dialog's Cancel button becomes its Cancel command; everything else is
// translated and dispatched.  (Reception, colour sampling and the monochrome
// and grey builds; the colour builds use the progress panel's pump.)
void pumpPrescanMessage();

// Key-down or key-up of Escape to the dialog's Cancel button: sends the
// dialog its Cancel command and consumes the message.
bool escapeOnCancelButton(HWND dialog, const MSG* msg);

#endif
