/*
 * kdscan gui [--model M] [-d DEVICE] [--scale N] [--screenshot DIR]
 * [--language ja|en]: opens
 * the live screen on the X display, the host application window on it, and
 * runs until Exit, the window closed from outside or the display lost (each
 * dialog then open is cancelled on the way out, as the person would).
 */
#include "gui_command.h"

#include <cstdlib>

#include "command_line.h"
#include "front_options.h"
#include "host_app.h"
#include "platform.h"
#include "screen_recorder.h"

namespace host {

namespace {

void printGuiHelp(FILE* out) {
    fprintf(out,
            "usage: kdscan gui [--model M] [-d DEVICE] [--scale N] [--screenshot DIR] [--language ja|en]\n"
            "The host application window on the X display named by DISPLAY: File selects the\n"
            "scanner, opens its setup dialog, acquires a page or a batch, saves the selected page\n"
            "(.scan .bmp .pnm .png .tif .jpg .pdf) or every page into one .pdf or .tif; the pages\n"
            "are kept in a list (Page: move up, move down, delete); View zooms the page.  It starts\n"
            "from the settings kdscan setup saved, and its setup dialog's OK saves them.\n"
            "  --scale N          show each screen pixel N x N (1..8, as far as the display shows the\n"
            "                     window whole); default from the display's density\n"
            "  --screenshot DIR   save a PNG of the screen whenever a dialog opens, changes phase or closes\n"
            "  --language ja|en   the platform's own texts (message-box buttons): Japanese like the\n"
            "                     drivers' (default), or English\n");
}

// The platform hands back the pointer registered with the handler, here the HostApp on
// runGuiCommand's stack, so the handler must not stay registered once that object is gone.
void endRequested(void* context, BOOL connectionLost) {
    static_cast<gui::HostApp*>(context)->endRequested(connectionLost != 0);
}

}   // namespace

// Options are all checked before the live screen opens, so a usage error has nothing to undo. From
// the moment the screen is open, each way out closes it again.
int runGuiCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions o;
    int exitCode = 0;
    if (!readFrontOptions("gui", args,
                          {{"--model", "-m", "-d", "--scale", "--screenshot", "--language"}, {"--help", "-h"}, {}},
                          printGuiHelp, out, err, o, exitCode))
        return exitCode;
    gui::AppOptions options;
    // --model wins when both spellings are given; -m is only its fallback.
    options.model = chosenModel(o.value("--model", o.value("-m")), err);
    if (options.model.empty()) return ExitUsage;
    options.deviceText = o.value("-d");
    // Stays 0 when --scale is absent, which leaves the choice to the display's density.
    int scale = 0;
    std::string scaleText = o.value("--scale");
    if (!scaleText.empty()) {
        char* end = nullptr;
        long value = std::strtol(scaleText.c_str(), &end, 10);
        // "4x" is refused because strtol stops at the x and *end is not the terminator. A number
        // too large for long comes back as the largest or smallest long and fails the range test.
        if (*end || value < 1 || value > 8) {
            fprintf(err, "kdscan: gui: --scale takes a whole number from 1 to 8, not '%s'\n", scaleText.c_str());
            return ExitUsage;
        }
        scale = static_cast<int>(value);
    }
    std::string language = o.value("--language", "ja");
    if (language != "ja" && language != "en") {
        fprintf(err, "kdscan: gui: --language takes ja or en, not '%s'\n", language.c_str());
        return ExitUsage;
    }
    // Set before the host window exists, so that its first message box already has its buttons in
    // the chosen language.
    PlatformSetTextLanguage(language == "en" ? PLATFORM_TEXTS_ENGLISH : PLATFORM_TEXTS_JAPANESE);
    std::string title = "kdscan - " + options.model;
    if (!PlatformOpenLiveScreenScaled(title.c_str(), static_cast<int16_t>(scale))) {
        fprintf(err, "kdscan: gui: cannot show the live screen (see above)\n");
        return ExitFailure;
    }
    std::string shots = o.value("--screenshot");
    // The recorder starts before the application, so dialogs opened while it starts up can be
    // recorded too.
    if (!shots.empty() && !gui::startScreenRecorder(shots, err)) {
        PlatformCloseLiveScreen();
        return ExitFailure;
    }
    // Remains a failure unless start() succeeds and run() supplies the real status.
    int status = ExitFailure;
    {
        // The inner block bounds the application's life: both handlers are cleared before app is
        // destroyed, and its destructor takes the window down while the live screen is still open.
        gui::HostApp app(options, err);
        PlatformSetLiveEndHandler(endRequested, &app);
        if (!shots.empty()) PlatformSetLiveIdleHandler(gui::takePendingShot, nullptr);
        if (app.start()) status = app.run();
        PlatformSetLiveEndHandler(nullptr, nullptr);
        PlatformSetLiveIdleHandler(nullptr, nullptr);
    }
    // The count is printed before the recorder stops and after the application has gone, so it
    // covers the whole run.
    if (!shots.empty()) {
        fprintf(out, "screenshots: %d in %s\n", gui::screenshotsTaken(), shots.c_str());
        gui::stopScreenRecorder();
    }
    PlatformCloseLiveScreen();
    return status;
}

}   // namespace host
