/*
 * kdscan setup: runs the driver's setup dialog the way a host application
 * does (SETSCANNERPARMS with an owner window), on the platform's screen.
 * The screen is the headless one, so the command drives the dialog itself:
 * it can press Preview (a prescan from the chosen device) and wait for the
 * picture, save a screenshot of the dialog as shown, and end it with OK
 * (the dialog's settings become the current parameter block) or Cancel.
 * With --live the screen is shown in an X window instead and the person at
 * it uses the dialog; kdscan only reports how it ended.
 */
#include "setup_command.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "command_line.h"
#include "device_choice.h"
#include "driver_session.h"
#include "front_options.h"
#include "host_window.h"
#include "param_file.h"
#include "platform/automation.h"
#include "result_codes.h"
#include "saved_settings.h"

namespace host {

namespace {

const char* const SetupTitle = "\x90\xdd\x92\xe8";   // the dialog's caption, code page 932
constexpr int16_t OptionUnitPreviewButton = 3, EarlierPreviewButton = 171;

struct SetupRequest {
    std::string model, deviceOption, paramsFile, screenshot, saveParams;
    bool preview = false, ok = false, help = false, live = false;
};

void printSetupHelp(FILE* out) {
    fprintf(out,
            "usage: kdscan setup [--model M] [-d DEVICE] [--params FILE] [--preview] [--screenshot FILE.png]\n"
            "                    [--ok] [--save-params FILE]\n"
            "       kdscan setup --live [--model M] [-d DEVICE] [--params FILE] [--save-params FILE]\n"
            "Opens the driver's setup dialog as a host application does. The screen is the\n"
            "platform's headless one, so kdscan drives the dialog:\n"
            "  --params FILE      install this 64-byte parameter block first\n"
            "  --preview          press Preview and wait for the prescan's picture\n"
            "  --screenshot FILE  save the dialog as shown to a PNG file\n"
            "  --ok               end the dialog with OK (its settings become the current block);\n"
            "                     without it the dialog ends with Cancel\n"
            "  --save-params FILE save the current block after the dialog (implies --ok)\n"
            "  --live             show the screen in a window on the X display (DISPLAY) and\n"
            "                     let the person there use the dialog; kdscan does not drive it\n");
}

bool readRequest(const std::vector<std::string>& args, SetupRequest& r, FILE* err) {
    ParsedOptions o =
        parseOptions(args, {{"--model", "-m", "-d", "--device-name", "--params", "--screenshot", "--save-params"},
                            {"--preview", "--ok", "--live", "--help", "-h"},
                            {}});
    if (!o.error.empty() || !o.operands.empty()) {
        fprintf(err, "kdscan: setup: %s\n(see kdscan setup --help)\n",
                o.error.empty() ? ("unexpected argument '" + o.operands.front() + "'").c_str() : o.error.c_str());
        return false;
    }
    r.help = o.has("--help") || o.has("-h");
    r.model = chosenModel(o.value("--model", o.value("-m")), err);
    r.deviceOption = o.value("-d", o.value("--device-name"));
    r.paramsFile = o.value("--params");
    r.screenshot = o.value("--screenshot");
    r.saveParams = o.value("--save-params");
    r.preview = o.has("--preview");
    r.ok = o.has("--ok") || !r.saveParams.empty();
    r.live = o.has("--live");
    if (r.live && (r.preview || o.has("--ok") || !r.screenshot.empty())) {
        fprintf(err,
                "kdscan: setup: with --live the person at the screen drives the dialog; "
                "--preview, --ok and --screenshot are for the headless screen\n");
        return false;
    }
    return !r.model.empty();
}

// What the script does inside the dialog's own loops.
struct DialogScript {
    const SetupRequest* request = nullptr;
    FILE* err = nullptr;
    HWND dialog = 0;   // the setup dialog, found when the script starts
    bool screenshotFailed = false;
    int screenshotError = 0;   // errno of the failed save: the file could not be made
    bool previewFailed = false;
};
DialogScript script;

HWND setupItem(int16_t id) { return id == 0 ? script.dialog : GetDlgItem(script.dialog, id); }

void paintEverything() {
    HANDLE windows[256];
    DWORD count = PlatformListWindows(windows, 256);
    for (DWORD i = 0; i < count && i < 256; i++) UpdateWindow(windows[i]);
}

void finishStep(void*);

// Code page 932 as UTF-8 for the terminal.
std::string fromCodePage932(const std::string& text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    if (convert == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* to = &out[0];
    const size_t done = iconv(convert, &in, &inLeft, &to, &outLeft);
    iconv_close(convert);
    if (done == static_cast<size_t>(-1)) return text;
    out.resize(out.size() - outLeft);
    return out;
}

// The text of a message box: its lines, without its icon and buttons
// (the platform's standard buttons have the ids 1..7).
std::string messageBoxText(HWND box) {
    std::string text;
    HANDLE windows[256];
    const DWORD count = PlatformListWindows(windows, 256);
    for (DWORD i = 0; i < count && i < 256; i++) {
        if (GetParent(windows[i]) != box) continue;
        const int16_t id = GetDlgCtrlID(windows[i]);
        char line[256] = {};
        if ((id >= 1 && id <= 7) || GetWindowText(windows[i], line, sizeof line) <= 1) continue;
        text += (text.empty() ? "" : " ") + std::string(line);
    }
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text.empty() ? "(no text)" : "\"" + fromCodePage932(text) + "\"";
}

// Waits, one pump at a time, until the prescan has given the controls back;
// a message box it shows on the way (no scanner, a unit not ready) is
// reported and closed.
void waitForPreview(void*) {
    HWND dialog = setupItem(0);
    HWND active = GetActiveWindow();
    if (dialog != 0 && active != 0 && active != dialog) {
        // The driver's messages are its own (Japanese, in its resources): the
        // host shows their text and says in its words what to do.
        fprintf(script.err,
                "kdscan: setup: the preview failed; the driver said: %s (closed with OK); "
                "check the device with kdscan -L\n",
                messageBoxText(active).c_str());
        script.previewFailed = true;
        PlatformScriptClickItem(NULL, IDOK);   // the message box is the active window
        PlatformScriptCall(waitForPreview, nullptr);
        return;
    }
    if (dialog != 0 && !IsWindowEnabled(setupItem(IDOK))) {
        PostMessage(dialog, WM_NULL, 0, 0);   // something for the pump to take meanwhile
        PlatformScriptCall(waitForPreview, nullptr);
        return;
    }
    finishStep(nullptr);
}

void finishStep(void*) {
    if (!script.request->screenshot.empty()) {
        paintEverything();
        errno = 0;
        script.screenshotFailed = !PlatformSaveScreenshot(script.request->screenshot.c_str(), setupItem(0));
        script.screenshotError = script.screenshotFailed ? errno : 0;
    }
    PlatformScriptClickItem(SetupTitle, script.request->ok ? IDOK : IDCANCEL);
}

void firstStep(void*) {
    // The first wait for input is the setup dialog's own: it is the active window.
    script.dialog = GetActiveWindow();
    if (script.request->preview) {
        int16_t button = setupItem(OptionUnitPreviewButton) ? OptionUnitPreviewButton : EarlierPreviewButton;
        if (IsWindowEnabled(setupItem(button))) {
            PlatformScriptClickItem(SetupTitle, button);
            PlatformScriptCall(waitForPreview, nullptr);
            return;
        }
        fprintf(script.err, "kdscan: setup: Preview is not available with these settings (the feeder is chosen)\n");
        script.previewFailed = true;
    }
    finishStep(nullptr);
}

}   // namespace

int runSetupCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    SetupRequest request;
    if (!readRequest(args, request, err)) return ExitUsage;
    if (request.help) {
        printSetupHelp(out);
        return 0;
    }
    DeviceChoice choice;
    std::string error;
    if (!parseDeviceChoice(chosenDeviceText(request.deviceOption), choice, error)) {
        fprintf(err, "kdscan: setup: %s\n", error.c_str());
        return ExitUsage;
    }
    InstalledDevice device;
    if (!device.install(choice, request.model, 0, 1, error)) {
        fprintf(err, "kdscan: setup: %s\n", error.c_str());
        return ExitFailure;
    }
    DriverSession session;
    if (!session.load(request.model, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitFailure;
    }
    Bytes params;
    if (!request.paramsFile.empty()) {
        if (!readParamsFile(request.paramsFile, params, error)) {
            fprintf(err, "kdscan: setup: %s\n", error.c_str());
            return ExitFailure;
        }
        if (session.installParams(params, 0) != 0) {
            fprintf(err, "kdscan: setup: %s\n", describeResult(1).c_str());
            return ExitFailure;
        }
    } else if (!session.readParams(true, params)) {
        fprintf(err, "kdscan: setup: the driver has no memory for its blocks\n");
        return ExitFailure;
    }
    HostWindow window;
    if (!window.handle()) {
        fprintf(err, "kdscan: setup: cannot create the host window\n");
        return ExitFailure;
    }
    script = DialogScript{&request, err};
    if (request.live) {
        std::string title = "kdscan setup (" + request.model + ")";
        if (!PlatformOpenLiveScreen(title.c_str())) {
            fprintf(
                err,
                "kdscan: setup: cannot show the live screen (see above); without --live the dialog runs headless\n");
            return ExitFailure;
        }
    } else {
        PlatformScriptCall(firstStep, nullptr);
    }
    WORD result = session.installParams(params, window.handle());
    PlatformScriptClear();
    PlatformCloseLiveScreen();
    if (script.screenshotFailed)
        fprintf(err, "kdscan: setup: could not save the screenshot to %s%s%s\n", request.screenshot.c_str(),
                script.screenshotError ? ": " : "", script.screenshotError ? strerror(script.screenshotError) : "");
    if (result == DriverResult::Cancelled) {
        fprintf(out, "setup dialog cancelled: the parameter block stays as it was\n");
    } else if (result != 0) {
        fprintf(err, "kdscan: setup: %s\n", describeResult(result).c_str());
        return ExitFailure;
    } else {
        Bytes confirmed;
        if (!session.readParams(true, confirmed) || !saveSettings(request.model, confirmed, error)) {
            fprintf(err, "kdscan: setup: the dialog was confirmed, but its settings could not be kept: %s\n",
                    error.c_str());
            return ExitFailure;
        }
        fprintf(out,
                "setup dialog confirmed: its settings are saved in %s; kdscan scan --model %s starts from them "
                "(--defaults does not)\n",
                savedSettingsPath(request.model).c_str(), request.model.c_str());
    }
    if (!request.saveParams.empty()) {
        Bytes current;
        if (!session.readParams(true, current)) return ExitFailure;
        if (!writeParamsFile(request.saveParams, current, error)) {
            fprintf(err, "kdscan: setup: %s\n", error.c_str());
            return ExitFailure;
        }
    }
    if (!request.screenshot.empty() && !script.screenshotFailed)
        fprintf(out, "screenshot: %s\n", request.screenshot.c_str());
    return script.screenshotFailed || script.previewFailed ? ExitFailure : 0;
}

}   // namespace host
