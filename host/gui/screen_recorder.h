/*
 * kdscan gui --screenshot DIR: a PNG of the screen each time a dialog opens,
 * the progress dialog changes phase, or a dialog closes, named in order
 * (001-open-setup.png, 002-close-setup.png, ...).  A dialog that opens is
 * shot once it has been painted (at the next message a loop takes, or when
 * the loops go idle); one that closes is shot as it goes, still on the screen.
 */
#ifndef HOST_GUI_SCREEN_RECORDER_H
#define HOST_GUI_SCREEN_RECORDER_H

#include <cstdio>
#include <string>

namespace host {
namespace gui {

// False (said on err) when the directory cannot be made.
bool startScreenRecorder(const std::string& directory, FILE* err);
void stopScreenRecorder();
// Takes a pending shot now (the live screen's idle handler calls it).
void takePendingShot(void* = nullptr);
// The host window's SETSCANNERPARMS call begins (true) or has returned:
// the dialog the driver opens over the window meanwhile is the setup dialog.
void noteSetupCall(bool inside);
// How many screenshots were saved.
int screenshotsTaken();

}   // namespace gui
}   // namespace host

#endif
