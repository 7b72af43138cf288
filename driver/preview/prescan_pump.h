/*
 * The prescan's panel and message pump.  The prescan has no progress
 * dialog: the setup dialog, in its busy mode, is the window whose Cancel
 * button (and Escape on that button) sets the cancel flag of the panel the
 * prescan attaches to it.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_PUMP_H
#define DRIVER_PREVIEW_PRESCAN_PUMP_H

#include "page/progress_panel.h"
#include "platform.h"

// A quiet panel whose window is the setup dialog, attached to the dialog
// for the prescan's time; the destructor puts back what was attached before.
class PrescanPanelScope {
public:
    explicit PrescanPanelScope(HWND setupDialog);
    ~PrescanPanelScope();
    PrescanPanelScope(const PrescanPanelScope&) = delete;
    PrescanPanelScope& operator=(const PrescanPanelScope&) = delete;

    ProgressPanel& panel() { return panel_; }

private:
    ProgressPanel panel_{};
    ProgressPanel* previous_;
};

// One pending message, or none, while the cancel flag is clear.  Escape on
// the dialog's Cancel button becomes its Cancel command; everything else is
// translated and dispatched.  (Reception, colour sampling and the monochrome
// and grey builds; the colour builds use the progress panel's pump.)
void pumpPrescanMessage(ProgressPanel& panel);

// Key-down or key-up of Escape to the dialog's Cancel button: sends the
// dialog its Cancel command and consumes the message.
bool escapeOnCancelButton(HWND dialog, const MSG* msg);

#endif
