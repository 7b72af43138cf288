/*
 * The host's input to the driver's dialogs while a page runs: a cancel asked
 * for by the front becomes a click of the progress dialog's Cancel button
 * (or of the next-page prompt's Cancel), and the next-page prompt is
 * answered by the front.  The platform asks this input source whenever the
 * driver's message pump looks for input.
 */
#ifndef HOST_SESSION_DRIVER_INPUT_H
#define HOST_SESSION_DRIVER_INPUT_H

#include <functional>

namespace host {

struct DriverInput {
    std::function<bool()> cancelRequested;   // polled; true cancels the page
    std::function<bool()> answerPrompt;      // the next-page prompt is open: true to go on, false to stop
};

void startDriverInput(DriverInput input);
void stopDriverInput();

// Per page: the prompt was answered "stop"; a cancel was clicked.
bool stoppedAtPrompt();
bool cancelClicked();
void clearPageInput();

}   // namespace host

#endif
