/* The input source that clicks the driver's buttons. */
#include "driver_input.h"

#include <chrono>
#include <thread>

#include "dialog_watch.h"
#include "platform.h"

namespace host {

namespace {

// Turns the front's cancel and prompt answers into button clicks whenever the platform asks for
// input. A wanted cancel goes first, to the progress dialog if one is open, otherwise to the
// prompt. The two flags record how the page ended and last until clearPageInput.
DriverInput input;
bool stopped = false;
bool cancelPosted = false;

bool cancelWanted() { return input.cancelRequested && input.cancelRequested(); }

BOOL offerInput(void*, BOOL wait) {
    const DriverDialogs& dialogs = watchedDialogs();
    if (!cancelPosted && cancelWanted()) {
        if (HWND dialog = openProgressDialog()) {
            clickDialogButton(dialog, dialogs.progress.cancel);
            cancelPosted = true;
            return TRUE;
        }
        if (HWND prompt = openNextPagePrompt()) {
            forgetNextPagePrompt();
            clickDialogButton(prompt, dialogs.prompt.cancel);
            cancelPosted = true;
            return TRUE;
        }
    }
    if (wait) {
        if (HWND prompt = openNextPagePrompt()) {
            // Forgotten before the answer is asked for, so a further call cannot answer the same
            // prompt twice.
            forgetNextPagePrompt();
            // Cancel is checked again after the answer: if the front says go on but a cancel has
            // arrived, Cancel is clicked and cancelPosted is set, not stopped.
            const bool goOn = input.answerPrompt && input.answerPrompt() && !cancelWanted();
            if (!goOn) {
                if (cancelWanted())
                    cancelPosted = true;
                else
                    stopped = true;
            }
            clickDialogButton(prompt, goOn ? dialogs.prompt.ok : dialogs.prompt.cancel);
            return TRUE;
        }
        // Nothing the host can offer; do not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return FALSE;
}

}   // namespace

void startDriverInput(DriverInput driverInput) {
    input = std::move(driverInput);
    clearPageInput();
    SetHostInputSource(offerInput, nullptr);
}

void stopDriverInput() {
    SetHostInputSource(nullptr, nullptr);
    input = DriverInput();
}

bool stoppedAtPrompt() { return stopped; }
bool cancelClicked() { return cancelPosted; }

void clearPageInput() {
    stopped = false;
    cancelPosted = false;
}

}   // namespace host
