/* The scan command's run of pages. */
#include "scan_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "batch_pattern.h"
#include "convert_command.h"
#include "device_choice.h"
#include "dialog_watch.h"
#include "driver_session.h"
#include "host_input.h"
#include "host_window.h"
#include "param_check.h"
#include "param_file.h"
#include "png_export.h"
#include "result_text.h"
#include "scan_options.h"
#include "terminal_progress.h"

namespace host {

namespace {

// 130 is the shell's convention for a program ended by SIGINT, 128 + 2.
constexpr int ExitFailure = 1, ExitUsage = 2, ExitInterrupted = 130;
constexpr WORD ResultCancelled = 129, ResultFeederNotReady = 81;

int usage(FILE* err, const std::string& message) {
    fprintf(err, "kdscan: scan: %s\n(see kdscan scan --help)\n", message.c_str());
    return ExitUsage;
}

// The directory part of a path: "a.png" gives ".", "/a.png" gives "/", "/tmp/a.png" gives "/tmp".
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A scratch file created exclusively beside the destination (so that it is
// on the same file system and nobody else's file is reused); "" on failure.
std::string createScratchBeside(const std::string& destination) {
    std::string pattern = directoryOf(destination) + "/.kdscan-XXXXXX";
    // mkstemp replaces the six X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return "";
    // Only the name is needed from here on. The empty file stays on disk, and whoever receives the
    // name has to unlink it.
    close(fd);
    return name.data();
}


// What stays the same for every page of a run. It mostly refers to locals of runScanCommand, so it
// must not outlive that call.
struct RunContext {
    const ScanRequest& request;
    const DriverSession& session;
    HWND window;
    TerminalProgress& progress;
    FILE* out;
    FILE* err;
    std::string typeName;
};

// Makes the destination from the driver's scan file in the chosen format.
bool finishFormat(const RunContext& run, const std::string& scratch, const std::string& destination) {
    // Removes the scratch file whether or not the conversion worked, so scanPage need not do so
    // after this call. The PNG error text is printed here, while the BMP converter is handed the
    // error stream itself.
    std::string error;
    bool ok = true;
    if (run.request.format == OutputFormat::Bmp) {
        ok = convertScanFile(scratch.c_str(), destination.c_str(), run.err);
        if (!ok) unlink(destination.c_str());
    } else if (run.request.format == OutputFormat::Png) {
        ok = exportPng(scratch, destination, error);
        if (!ok) fprintf(run.err, "kdscan: scan: %s\n", error.c_str());
    }
    unlink(scratch.c_str());
    return ok;
}

// How one page ended, which decides the run: RunOver is a normal end with status 0, Failed gives 1
// and Interrupted 130. Only Done lets the next page start.
enum class PageOutcome { Done, RunOver, Failed, Interrupted };

PageOutcome scanPage(const RunContext& run, int index, const std::string& destination, const Bytes& params) {
    const ScanRequest& r = run.request;
    std::string target = destination;
    // In the Scan format the driver writes straight to the destination. The other formats have it
    // write to a scratch file, which finishFormat converts afterwards.
    if (r.format != OutputFormat::Scan) {
        target = createScratchBeside(destination);
        if (target.empty()) {
            fprintf(run.err, "kdscan: scan: cannot create a scratch file in %s\n", directoryOf(destination).c_str());
            return PageOutcome::Failed;
        }
    }
    setPromptPage(r.batchStart + index, r.pageCount, r.countGiven);
    // Cleared before each page, so that a stop noted earlier is not taken for the answer to this
    // page's prompt.
    clearStoppedAtPrompt();
    // The last argument is false for the run's first page and true for each later one.
    WORD result = run.session.getImage(target, run.window, index > 0);
    run.progress.finishLine();
    const long pageNumber = r.batchStart + index;
    if (result != 0) {
        if (target != destination) unlink(target.c_str());
        // Looked at before the result codes, so an interrupted page ends the run as interrupted
        // whatever code the driver returned for it.
        if (interruptRequested()) {
            fprintf(run.err, "kdscan: scan: interrupted; page %ld was cancelled and not kept\n", pageNumber);
            return PageOutcome::Interrupted;
        }
        // A cancelled result is a normal end only if the user stopped at the prompt; otherwise it
        // falls through to the failure below. index is also the number of pages finished: stopping
        // at index 2 reports 2 pages.
        if (result == ResultCancelled && stoppedAtPrompt()) {
            fprintf(run.err, "kdscan: scan: stopped after %d page%s\n", index, index == 1 ? "" : "s");
            return PageOutcome::RunOver;
        }
        // Running out of paper ends a feeder run normally, but only once a page has been scanned.
        // The same result on the first page is a failure.
        if (result == ResultFeederNotReady && index > 0 && r.source == 1) {
            fprintf(run.err, "kdscan: scan: the feeder is empty after %d page%s\n", index, index == 1 ? "" : "s");
            return PageOutcome::RunOver;
        }
        fprintf(run.err, "kdscan: scan: page %ld failed: %s\n", pageNumber, describeResult(result).c_str());
        return PageOutcome::Failed;
    }
    if (target != destination && !finishFormat(run, target, destination)) return PageOutcome::Failed;
    fprintf(run.out, "%s: %u x %u, %s\n", destination.c_str(), wordAt(params, params::AreaWidth),
            wordAt(params, params::AreaHeight), run.typeName.c_str());
    fflush(run.out);
    // An interrupt that arrives after the driver delivered the page cannot undo it: the page stays
    // and has been reported, yet the run still ends with status 130.
    if (interruptRequested()) {
        fprintf(run.err, "kdscan: scan: interrupted too late to cancel page %ld; it is complete and kept, "
                         "no further page is scanned\n", pageNumber);
        return PageOutcome::Interrupted;
    }
    return PageOutcome::Done;
}

// Scans pages until the count is reached or one of them ends the run, and turns that outcome into
// the exit status. With a batch pattern, a start of 5 and a count of 3 name pages 5, 6 and 7.
int runPages(const RunContext& run, const Bytes& params) {
    const ScanRequest& r = run.request;
    for (int index = 0; index < r.pageCount; ++index) {
        const std::string destination = r.batchPattern.empty() ? r.file : expandBatchPattern(r.batchPattern, r.batchStart + index);
        switch (scanPage(run, index, destination, params)) {
            case PageOutcome::Done: break;
            case PageOutcome::RunOver: return 0;
            case PageOutcome::Failed: return ExitFailure;
            case PageOutcome::Interrupted: return ExitInterrupted;
        }
    }
    return 0;
}


// Lists the fields the host itself finds wrong. The driver has the last word, so the list may be
// empty although it refused the block; the output then says so.
int explainRejection(const Bytes& params, const Bytes& info, FILE* err) {
    fprintf(err, "kdscan: scan: %s rejected these settings:\n", modelNameOf(info).c_str());
    std::vector<std::string> problems = findRejectedFields(params, info);
    for (const std::string& problem : problems) fprintf(err, "  %s\n", problem.c_str());
    if (problems.empty()) fprintf(err, "  (the host finds no field out of range; the driver may be stricter)\n");
    fprintf(err, "kdscan: scan: %s\n", describeResult(1).c_str());
    return ExitFailure;
}

}  // namespace

// Works in a fixed order: options, device, driver, parameter block, window, then the pages.
// Mistakes in the request return the usage status, and trouble with the device, driver or window
// returns the failure status, all before any page is scanned.
int runScanCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions options = parseOptions(args, scanOptionTable());
    if (!options.error.empty()) return usage(err, options.error);
    ScanRequest request;
    std::string error;
    if (!readScanRequest(options, request, error)) return usage(err, error);

    DeviceChoice choice;
    if (!parseDeviceChoice(chosenDeviceText(request.deviceOption), choice, error)) return usage(err, error);
    InstalledDevice device;
    // Help needs no device, but it still loads the driver below, because the help text is printed
    // from the driver's info block.
    if (!request.help && !device.install(choice, request.model, request.source, request.countGiven ? request.pageCount : 1, error)) {
        fprintf(err, "kdscan: scan: %s\n", error.c_str());
        return ExitFailure;
    }
    // Declared after the device, so it is destroyed before it on every return.
    DriverSession session;
    Bytes info, defaults, params;
    if (!session.load(request.model, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitFailure;
    }
    if (!session.readInfo(info) || !session.readParams(false, defaults)) {
        fprintf(err, "kdscan: scan: the driver has no memory for its blocks\n");
        return ExitFailure;
    }
    if (request.help) {
        printScanHelp(out, info);
        return 0;
    }
    if (!buildScanParams(options, request, defaults, info, params, error)) return usage(err, error);
    if (session.installParams(params, 0) != 0) return explainRejection(params, info, err);
    // Saved only after the driver has accepted the block, so a rejected one never reaches the
    // file.
    if (!request.saveParams.empty() && !writeParamsFile(request.saveParams, params, error)) {
        fprintf(err, "kdscan: scan: %s\n", error.c_str());
        return ExitFailure;
    }

    HostWindow window;
    if (!window.handle()) {
        fprintf(err, "kdscan: scan: cannot create the host window\n");
        return ExitFailure;
    }
    // Progress goes to the error stream, so that stream decides whether it is drawn; the page
    // lines on out can be redirected without changing this.
    const bool drawProgress = request.forceProgress || isatty(fileno(err));
    TerminalProgress progress(err, drawProgress, request.countGiven || request.batchPattern.empty());
    // The watch holds a pointer to progress, a local here. Nothing returns between these starts
    // and the two stops below, which undo them in reverse order.
    startDialogWatch(&progress);
    installInterruptHandler();
    startHostInput(err);
    const char* type = nullptr;
    for (const CodeName& n : dataTypeNames())
        if (n.code == wordAt(params, params::DataType)) type = n.description;
    // A data type code missing from the table is shown as "?".
    RunContext run{request, session, window.handle(), progress, out, err, type ? type : "?"};
    int status = runPages(run, params);
    stopHostInput();
    stopDialogWatch();
    return status;
}

// Tries to load each known model's driver and lists those that load, then shows which device would
// be used.
int runListCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions options = parseOptions(args, {{"-d"}, {}});
    if (!options.error.empty() || !options.operands.empty()) {
        fprintf(err, "usage: kdscan -L [-d DEVICE]\n");
        return ExitUsage;
    }
    int found = 0;
    for (const std::string& model : knownModels()) {
        DriverSession session;
        std::string error;
        // A driver that does not load is no error here; the model is just left out of the list.
        if (!session.load(model, error)) continue;
        fprintf(out, "model %-8s %s\n", model.c_str(), session.description().c_str());
        ++found;
    }
    if (found == 0) fprintf(out, "no driver library found (looked beside kdscan in ../lib and on KD_MODULE_PATH)\n");
    DeviceChoice choice;
    std::string text = chosenDeviceText(options.value("-d")), error;
    // Checked only after the models are printed, so a bad device text still leaves the list on out
    // before the usage status.
    if (!parseDeviceChoice(text, choice, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitUsage;
    }
    const char* kind = choice.kind == DeviceKind::BuiltIn ? "the built-in virtual scanner"
                       : choice.kind == DeviceKind::Socket ? "a kdscan-sim on a Unix socket"
                                                         : "a character device";
    fprintf(out, "device %s (%s)\n", text.c_str(), kind);
    // Without a driver the status is a failure, even though the device line was printed.
    return found ? 0 : ExitFailure;
}

}  // namespace host
