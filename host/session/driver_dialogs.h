/*
 * Where the driver's own dialogs keep what the host follows: the controls of
 * the progress dialog "Scan" (page number, page count, bar, phase text,
 * percent, Cancel) and of the next-page prompt "Manual" (its text, OK,
 * Cancel), found in the driver library's dialog templates by what each
 * control is and where it stands, so the host carries no copy of the
 * driver's control numbers.
 */
#ifndef HOST_SESSION_DRIVER_DIALOGS_H
#define HOST_SESSION_DRIVER_DIALOGS_H

#include <string>

#include "platform.h"

namespace host {

struct ProgressControls {
    WORD pageNumber = 0, pageCount = 0, bar = 0, phase = 0, percent = 0, cancel = 0;
};

struct PromptControls {
    WORD text = 0, ok = 0, cancel = 0;
};

struct DriverDialogs {
    ProgressControls progress;
    PromptControls prompt;
};

// Reads both templates from the loaded driver; false with the reason when a
// template or one of its controls cannot be found.
bool readDriverDialogs(HINSTANCE driver, DriverDialogs& dialogs, std::string& error);

}   // namespace host

#endif
