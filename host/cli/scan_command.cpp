/* The scan command: the job built from the line and run through the session. */
#include "scan_command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "batch_pattern.h"
#include "device_probe.h"
#include "front_options.h"
#include "param_file.h"
#include "saved_settings.h"
#include "scan_job.h"
#include "scan_options.h"
#include "terminal_input.h"
#include "terminal_progress.h"

extern char** environ;

namespace host {

namespace {

int usage(FILE* err, const std::string& message) {
    fprintf(err, "kdscan: scan: %s\n(see kdscan scan --help)\n", message.c_str());
    return ExitUsage;
}

int failure(FILE* err, const std::string& message) {
    fprintf(err, "kdscan: scan: %s\n", message.c_str());
    return ExitFailure;
}

const char* typeDescription(const Bytes& params) {
    for (const CodeName& n : dataTypeNames())
        if (n.code == wordAt(params, params::DataType)) return n.description;
    return "?";
}

// The feeder tools' convention: the script gets the page's file name as its
// one argument, started directly (never through a shell line built from the name).
void runScript(const std::string& script, const std::string& file, FILE* err) {
    std::vector<std::string> words = {script, file};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, script.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        fprintf(err, "kdscan: scan: cannot run the script %s\n", script.c_str());
        return;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fprintf(err, "kdscan: scan: the script %s ended with status %d for %s\n", script.c_str(),
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), file.c_str());
}

// A block of the person's to start from: --params, else the settings saved
// by kdscan setup (unless --defaults); false when there is none, and `failed`
// when one was asked for and cannot be read.
bool savedStartingBlock(const ScanRequest& r, Bytes& block, std::string& from, bool& failed, FILE* err) {
    std::string error;
    failed = false;
    if (!r.paramsFile.empty()) {
        from = "--params " + r.paramsFile;
        if (readParamsFile(r.paramsFile, block, error)) return true;
        fprintf(err, "kdscan: scan: %s\n", error.c_str());
        failed = true;
        return false;
    }
    if (!r.useDefaults && loadSavedSettings(r.model, block, error)) {
        from = "the settings saved by kdscan setup in " + savedSettingsPath(r.model);
        return true;
    }
    if (!error.empty()) fprintf(err, "kdscan: scan: the saved settings are not used: %s\n", error.c_str());
    from = "the model's defaults";
    return false;
}

int sourceOf(const Bytes& block) {
    return byteAt(block, params::UseTransparencyUnit) ? 2 : byteAt(block, params::UseFeeder) ? 1 : 0;
}

// A unit the block needs that the device says it does not have.
bool checkUnitAttached(const ScanRequest& r, const ScanSession& session, const Bytes& info, std::string& error) {
    if (r.source == 0 || !(byteAt(info, info::OptionUnitsSupported) & r.source)) return true;
    if (byteAt(info, info::OptionUnitsInstalled) & r.source) return true;
    const DeviceAnswer answer = probeDevice();
    const bool known = r.source == 1 ? answer.feederKnown : answer.transparencyKnown;
    if (answer.kind != DeviceAnswer::Kind::OptionUnitGeneration || !known)
        return true;   // the scan will say what is wrong
    error = std::string(r.source == 1 ? "--source adf: no feeder is attached"
                                      : "--source tpu: no transparency unit is attached") +
            " to the " + session.model() + " on " + session.deviceChoice().text +
            " (it answers: " + describeAnswer(answer) + "); attach it, or scan from the document table";
    return false;
}

int exitStatusOf(const JobResult& result) {
    switch (result.end) {
    case JobEnd::Done:
    case JobEnd::FeederEmpty:
    case JobEnd::Stopped: return 0;
    case JobEnd::Failed: return ExitFailure;
    case JobEnd::Cancelled: return 128 + (stopSignal() ? stopSignal() : 2);
    }
    return ExitFailure;
}

}   // namespace

int runScanCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    // From the start: a stop before the first page leaves nothing behind either.
    installStopSignals();
    ParsedOptions options = parseOptions(args, scanOptionTable());
    if (!options.error.empty()) return usage(err, options.error);
    ScanRequest request;
    std::string error;
    if (!readScanRequest(options, request, error)) return usage(err, error);
    Bytes start;
    bool failed = false;
    std::string startedFrom, notes;
    const bool startIsBlock = !request.help && savedStartingBlock(request, start, startedFrom, failed, err);
    if (failed) return ExitFailure;
    if (startIsBlock && !request.sourceGiven) request.source = sourceOf(start);
    if (!decidePageCount(request, error)) return usage(err, error);

    DeviceChoice choice;
    if (!parseDeviceChoice(chosenDeviceText(request.deviceOption), choice, error)) return usage(err, error);
    ScanSession session;
    const int sheets = request.pageLimit > 0 ? static_cast<int>(std::min<long>(request.pageLimit, 100000)) : 1;
    if (!session.open(request.model, choice, request.source, sheets, error)) return failure(err, error);
    Bytes info, params;
    if (!session.readInfo(info, error)) return failure(err, error);
    if (request.help) {
        printScanHelp(out, info);
        return 0;
    }
    if (!checkModelHasOptions(options, request, info, error)) return usage(err, error);
    if (!startIsBlock && !session.readDefaults(start, error)) return failure(err, error);
    if (request.verbose) fprintf(err, "kdscan: scan: starting from %s\n", startedFrom.c_str());
    if (!buildScanParams(options, request, start, startIsBlock, info, params, notes, error)) return usage(err, error);
    if (!notes.empty()) fprintf(err, "kdscan: scan: %s", notes.c_str());
    if (request.allOptions) {
        printAllOptions(out, info, params, startedFrom);
        return 0;
    }
    if (!session.install(params, error)) return failure(err, error);
    if (!request.saveParams.empty() && !writeParamsFile(request.saveParams, params, error)) return failure(err, error);
    if (request.dontScan) {
        fprintf(out, "%s accepts these settings (nothing scanned):\n%s", request.model.c_str(),
                describeParams(params).c_str());
        return 0;
    }
    if (!checkUnitAttached(request, session, info, error)) return failure(err, error);

    const bool drawProgress = request.forceProgress || isatty(fileno(err));
    TerminalProgress progress(err, drawProgress, request.countGiven ? static_cast<unsigned>(request.pageLimit) : 0);
    if (stopRequested()) return 128 + stopSignal();
    if (request.batchPrompt && request.source != 1 &&
        !askForNextPage(err, 1, request.countGiven ? request.pageLimit : 0))
        return stopRequested() ? 128 + stopSignal() : 0;

    ScanJob job;
    job.params = params;
    job.format = request.format;
    job.writeOptions = request.writeOptions;
    job.writeOptions.created = std::time(nullptr);
    job.writeOptions.keepGoing = [] { return !stopRequested(); };
    job.destination = request.file;
    job.outputFd = fileno(out);
    job.firstNumber = request.batchStart;
    job.numberStep = request.batchIncrement;
    if (!request.batchPattern.empty()) {
        const std::string pattern = request.batchPattern;
        job.pageName = [pattern](long number) { return expandBatchPattern(pattern, number); };
    }
    job.pageLimit = request.pageLimit;
    job.feeder = request.source == 1;
    job.cancelRequested = [] { return stopRequested(); };
    const std::string writing = std::string("writing ") + output::nameOf(request.format);
    job.onProgress = [&progress, &writing](const PageProgress& p) {
        progress.show(static_cast<unsigned>(p.index + 1), p.percent,
                      p.reading       ? "reading the text"
                      : p.writing     ? writing
                      : p.secondPhase ? "building the image"
                                      : "scanning");
    };
    const long count = request.countGiven ? request.pageLimit : 0;
    job.nextPage = [&](long number) {
        progress.finishLine();
        return askForNextPage(err, (number - request.batchStart) / request.batchIncrement + 1, count);
    };
    const std::string type = typeDescription(params);
    const bool document = !job.pageName && output::formatHoldsManyPages(request.format);
    FILE* report = request.file.empty() && request.batchPattern.empty() ? err : out;
    long pagesDone = 0;
    job.onPageDone = [&](const PageResult& page) {
        progress.finishLine();
        ++pagesDone;
        const std::string name = (page.file == "-" ? std::string("standard output") : page.file) +
                                 (document ? ", page " + std::to_string(pagesDone) : std::string());
        if (!request.verbose)
            fprintf(report, "%s: %u x %u, %s\n", name.c_str(), page.width, page.height, type.c_str());
        else
            fprintf(report, "page %ld: %s, %u x %u, %s, %llu bytes, %.2f s\n", page.number, name.c_str(), page.width,
                    page.height, type.c_str(), static_cast<unsigned long long>(page.bytes), page.seconds);
        fflush(report);
        if (!request.script.empty() && page.file != "-" && !document) runScript(request.script, page.file, err);
    };
    JobResult result = runScanJob(session, job);
    progress.finishLine();
    if (!request.script.empty() && document && !result.pages.empty() && !request.file.empty())
        runScript(request.script, request.file, err);
    if (!result.message.empty()) fprintf(err, "kdscan: scan: %s\n", result.message.c_str());
    return exitStatusOf(result);
}

}   // namespace host
