/* The screenshot recorder: hooks on the dialogs' messages. */
#include "screen_recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "dialog_watch.h"
#include "platform.h"

namespace host {
namespace gui {
namespace {

struct Recorder {
    std::string directory;
    FILE* err = nullptr;
    HHOOK sentHook = 0, takenHook = 0;
    int taken = 0;
    std::string pending;                // the name of a shot to take once painted, "" for none
    std::map<HWND, std::string> open;   // the kind of each dialog open, named when it opened
    bool failed = false;
    bool inSetup = false;   // the host window's SETSCANNERPARMS call runs
};
Recorder* recorder = nullptr;

bool isDialogWindow(HWND hwnd) { return std::strcmp(PlatformWindowClass(hwnd), "#32770") == 0; }

// What a dialog is, for the file name: a message box by its lone OK, the
// setup dialog as the one the driver opens over the host window while
// SETSCANNERPARMS runs (it shares control numbers with the progress dialog;
// its Options are owned by it), the progress dialog and next-page prompt by
// the controls of the driver's own templates.
std::string kindOf(HWND dialog) {
    if (GetDlgItem(dialog, IDOK) && !GetDlgItem(dialog, IDCANCEL)) return "message";
    HWND owner = GetParent(dialog);
    if (recorder->inSetup && owner && !isDialogWindow(owner)) return "setup";
    if (isDriverProgressDialog(dialog)) return "progress";
    if (isDriverNextPagePrompt(dialog)) return "prompt";
    return "dialog";
}

void paintEverything() {
    HANDLE windows[512];
    DWORD count = PlatformListWindows(windows, 512);
    for (DWORD i = 0; i < count && i < 512; i++) UpdateWindow(windows[i]);
}

void shoot(const std::string& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", recorder->taken + 1);
    std::string path = recorder->directory + "/" + number + "-" + name + ".png";
    if (PlatformSaveScreenshot(path.c_str(), 0)) {
        ++recorder->taken;
    } else if (!recorder->failed) {
        recorder->failed = true;
        fprintf(recorder->err, "kdscan: gui: cannot save the screenshot %s\n", path.c_str());
    }
}

void takePending() {
    if (!recorder || recorder->pending.empty()) return;
    std::string name = recorder->pending;
    recorder->pending.clear();
    paintEverything();
    shoot(name);
}

void note(const std::string& name) {
    // An earlier shot still waiting is taken first, so that none is lost.
    takePending();
    recorder->pending = name;
}

LRESULT watchSent(int16_t code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = static_cast<const CWPSTRUCT*>(LParamToPointer(lParam));
    if (recorder && call) {
        if (call->message == WM_INITDIALOG) {
            std::string kind = kindOf(call->hwnd);
            recorder->open[call->hwnd] = kind;
            note("open-" + kind);
        } else if (call->message == WM_DESTROY && isDialogWindow(call->hwnd)) {
            // Still on the screen: shot at once.
            auto known = recorder->open.find(call->hwnd);
            std::string kind = known != recorder->open.end() ? known->second : kindOf(call->hwnd);
            if (known != recorder->open.end()) recorder->open.erase(known);
            takePending();
            shoot("close-" + kind);
        } else if (call->message == WM_SETTEXT && watchedDialogs().progress.phase != 0 &&
                   GetDlgCtrlID(call->hwnd) == static_cast<int16_t>(watchedDialogs().progress.phase) &&
                   GetParent(call->hwnd) == openProgressDialog()) {
            note("phase-progress");
        }
    }
    return CallNextHookEx(recorder ? recorder->sentHook : 0, code, wParam, lParam);
}

// A loop took a message: what was opened has been shown and, by now, painted.
LRESULT watchTaken(int16_t code, WPARAM wParam, LPARAM lParam) {
    const MSG* m = static_cast<const MSG*>(LParamToPointer(lParam));
    if (recorder && !recorder->pending.empty() && m && m->message != WM_INITDIALOG) takePending();
    return CallNextHookEx(recorder ? recorder->takenHook : 0, code, wParam, lParam);
}

}   // namespace

bool startScreenRecorder(const std::string& directory, FILE* err) {
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(err, "kdscan: gui: cannot make the screenshot directory %s: %s\n", directory.c_str(),
                std::strerror(errno));
        return false;
    }
    recorder = new Recorder;
    recorder->directory = directory;
    recorder->err = err;
    recorder->sentHook = SetWindowsHookEx(WH_CALLWNDPROC, watchSent, 0, 0);
    recorder->takenHook = SetWindowsHookEx(WH_GETMESSAGE, watchTaken, 0, 0);
    return true;
}

void stopScreenRecorder() {
    if (!recorder) return;
    takePending();
    if (recorder->sentHook) UnhookWindowsHookEx(recorder->sentHook);
    if (recorder->takenHook) UnhookWindowsHookEx(recorder->takenHook);
    delete recorder;
    recorder = nullptr;
}

void takePendingShot(void*) { takePending(); }

void noteSetupCall(bool inside) {
    if (recorder) recorder->inSetup = inside;
}

int screenshotsTaken() { return recorder ? recorder->taken : 0; }

}   // namespace gui
}   // namespace host
