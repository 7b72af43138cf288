/* Ctrl+C and the next-page prompt. */
#include "host_input.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "dialog_watch.h"
#include "platform.h"

namespace host {

namespace {

// Written by the signal handler, hence the volatile sig_atomic_t. Nothing here sets it back to 0,
// so an interrupt stays in force for every later dialog.
volatile sig_atomic_t interruptFlag = 0;
// Keeps the first branch of offerInput to a single Cancel per run; without it each later poll
// would post another click.
bool cancelPosted = false;
bool stopped = false;
FILE* promptOut = stderr;
long promptPage = 0, promptCount = 0;
bool promptCountKnown = false;

void onInterrupt(int) { interruptFlag = 1; }

void clickCancel(HWND dialog) {
    // Posted, not sent: the click waits in the queue until the driver's own loop takes it, as a
    // real one would.
    PostMessage(dialog, WM_COMMAND, dialog_ids::Cancel, MAKELPARAM(GetDlgItem(dialog, dialog_ids::Cancel), BN_CLICKED));
}

void clickOk(HWND dialog) {
    PostMessage(dialog, WM_COMMAND, dialog_ids::Ok, MAKELPARAM(GetDlgItem(dialog, dialog_ids::Ok), BN_CLICKED));
}

enum class Answer { GoOn, Stop, Interrupted };

// One line from standard input, read byte by byte so that Ctrl+C (EINTR)
// ends the wait at once.
Answer readAnswer() {
    std::string line;
    for (;;) {
        char c = 0;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) return Answer::Interrupted;
        // End of input or a read error. With nothing typed it counts as stop, so a closed standard
        // input cannot answer prompt after prompt; an unfinished line such as "x" still counts as
        // go on.
        if (n <= 0) return line.empty() ? Answer::Stop : (line[0] == 'q' || line[0] == 'Q' ? Answer::Stop : Answer::GoOn);
        if (c == '\n') break;
        line += c;
    }
    // Leading blanks are skipped, so "  q" stops; a line that is empty or all blanks goes on.
    size_t first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && (line[first] == 'q' || line[first] == 'Q') ? Answer::Stop : Answer::GoOn;
}

void answerPrompt(HWND prompt) {
    if (promptCountKnown) fprintf(promptOut, "Place page %ld of %ld on the scanner and press Enter (q and Enter to stop): ", promptPage, promptCount);
    else fprintf(promptOut, "Place page %ld on the scanner and press Enter (q and Enter to stop): ", promptPage);
    fflush(promptOut);
    Answer answer = readAnswer();
    if (answer == Answer::Interrupted) fputc('\n', promptOut);
    forgetNextPagePrompt();
    if (answer == Answer::GoOn) {
        clickOk(prompt);
    } else {
        // Set only for a typed q or the end of input. After Ctrl+C it is false, and
        // interruptRequested() tells the caller why the scan ended.
        stopped = answer == Answer::Stop;
        clickCancel(prompt);
    }
}

BOOL offerInput(void*, BOOL wait) {
    // Looked at before wait, so that Ctrl+C also works while the driver merely polls. With neither
    // dialog open cancelPosted stays false and the next call tries again.
    if (interruptFlag && !cancelPosted) {
        HWND dialog = openProgressDialog();
        if (!dialog) dialog = openNextPagePrompt();
        if (dialog) {
            clickCancel(dialog);
            cancelPosted = true;
            return TRUE;
        }
    }
    if (wait) {
        if (HWND prompt = openNextPagePrompt()) {
            // Reached once the one Cancel has been posted: a prompt that opens after the interrupt
            // is cancelled without asking the user.
            if (interruptFlag) {
                clickCancel(prompt);
                return TRUE;
            }
            answerPrompt(prompt);
            return TRUE;
        }
        // Nothing the host can offer; do not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FALSE;
}

}  // namespace

void installInterruptHandler() {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting at the prompt returns with EINTR.  A
    // second Ctrl+C ends the program the ordinary way.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return interruptFlag != 0; }

void startHostInput(FILE* prompts) {
    // Set before the source is installed, so that the first prompt already goes to the right
    // stream.
    promptOut = prompts;
    SetHostInputSource(offerInput, nullptr);
}

void stopHostInput() { SetHostInputSource(nullptr, nullptr); }

void setPromptPage(long page, long count, bool countKnown) {
    promptPage = page;
    promptCount = count;
    promptCountKnown = countKnown;
}

bool stoppedAtPrompt() { return stopped; }
void clearStoppedAtPrompt() { stopped = false; }

}  // namespace host
