/* The scan command: the job built from the line and run through the session. */
#include "scan_command.h"

#include <signal.h>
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

// Carries one scan from the argument list to an exit status. ScanCommand takes four steps in a
// fixed order: the options are read without the driver, the session is opened and the model's
// information block read, the parameter block is built and installed, and a ScanJob is run through
// the session. A step hands back Continue or the status to end with, and leaves its results in
// members that the later steps rely on. While the job runs it calls back into the command for file
// names, progress, finished pages, the next-page prompt and the stop flag.
extern char** environ;

namespace host {

namespace {

constexpr int SignalStatusBase = 128;   // the shell's 128+N for a program ended by signal N

// A code that the table does not list gives "?", so the page report still has a text to print.
const char* typeDescription(const Bytes& params) {
    for (const CodeName& n : dataTypeNames())
        if (n.code == wordAt(params, params::DataType)) return n.description;
    return "?";
}

// The feeder tools' convention: the script gets the page's file name as its
// one argument, started directly (never through a shell line built from the name).
void runScript(const std::string& script, const std::string& file, FILE* err) {
    // argv holds pointers into these strings, so the vector must live until the spawn call is
    // over. The array ends with a null pointer, as the exec family requires.
    std::vector<std::string> words = {script, file};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, and looks the script up in
    // PATH when its name has no slash. The script inherits this process's environment.
    if (posix_spawnp(&pid, script.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        fprintf(err, "kdscan: scan: cannot run the script %s\n", script.c_str());
        return;
    }
    int status = 0;
    // A signal handler that runs during the wait makes waitpid return early with EINTR. Waiting
    // again collects the script before the next page goes on.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A script that fails is reported and the scan's own status stays as it was. One killed by
    // SIGTERM (15) is shown as 128 + 15 = 143, as a shell would show it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fprintf(err, "kdscan: scan: the script %s ended with status %d for %s\n", script.c_str(),
                WIFEXITED(status) ? WEXITSTATUS(status) : SignalStatusBase + WTERMSIG(status), file.c_str());
}

// A block of the person's to start from: --params, else the settings saved
// by kdscan setup (unless --defaults); false when there is none, and `failed`
// when one was asked for and cannot be read.
bool savedStartingBlock(const ScanRequest& r, Bytes& block, std::string& from, bool& failed, FILE* err) {
    std::string error;
    failed = false;
    if (!r.paramsFile.empty()) {
        // Set before the read; the text goes into the "starting from" message and the heading of
        // the option list.
        from = "--params " + r.paramsFile;
        if (readParamsFile(r.paramsFile, block, error)) return true;
        fprintf(err, "kdscan: scan: %s\n", error.c_str());
        failed = true;
        return false;
    }
    // --defaults skips the load altogether, so error stays empty and the warning below is not
    // printed.
    if (!r.useDefaults && loadSavedSettings(r.model, block, error)) {
        from = "the settings saved by kdscan setup in " + savedSettingsPath(r.model);
        return true;
    }
    // Saved settings that cannot be used give a warning and the scan goes on from the defaults. A
    // --params file that cannot be read ends the command, because it was asked for by name.
    if (!error.empty()) fprintf(err, "kdscan: scan: the saved settings are not used: %s\n", error.c_str());
    from = "the model's defaults";
    return false;
}

// The transparency flag is tested first, so a block with both flags set counts as a transparency
// scan. sourceName and the option list in scan_options.cpp use the same order.
int sourceOf(const Bytes& block) {
    return byteAt(block, params::UseTransparencyUnit) ? SourceTransparency
           : byteAt(block, params::UseFeeder)         ? SourceFeeder
                                                      : SourceTable;
}

// A unit the block needs that the device says it does not have.
bool checkUnitAttached(const ScanRequest& r, const ScanSession& session, const Bytes& info, std::string& error) {
    // A unit of 0 means the source needs none. A source that the model does not support was
    // already refused by checkModelHasOptions, so it passes here.
    const unsigned unit = optionUnitOf(r.source);
    if (unit == 0 || !(byteAt(info, info::OptionUnitsSupported) & unit)) return true;
    if (byteAt(info, info::OptionUnitsInstalled) & unit) return true;
    // The device is asked only after the information block has failed to show the unit as
    // installed.
    const DeviceAnswer answer = probeDevice();
    const bool feeder = r.source == SourceFeeder;
    const bool known = feeder ? answer.feederKnown : answer.transparencyKnown;
    // A refusal needs an answer of the kind that tells about option units, with this unit's state
    // known. With anything less the scan is let through.
    if (answer.kind != DeviceAnswer::Kind::OptionUnitGeneration || !known)
        return true;   // the scan will say what is wrong
    error =
        std::string(feeder ? "--source adf: no feeder is attached" : "--source tpu: no transparency unit is attached") +
        " to the " + session.model() + " on " + session.deviceChoice().text +
        " (it answers: " + describeAnswer(answer) + "); attach it, or scan from the document table";
    return false;
}

// With no signal recorded the stop counts as Ctrl+C: 128 + SIGINT (2) = 130.
int stoppedStatus() { return SignalStatusBase + (stopSignal() ? stopSignal() : SIGINT); }

// One rule for every way a scan ends: a signal (a closed pipe is SIGPIPE,
// whatever the format was doing when it came) gives 128+N, a failure 1.
int exitStatusOf(const JobResult& result) {
    // A recorded signal outranks a failure. When a write fails because the reader closed the pipe,
    // SIGPIPE (13) gives 141 and not 1. The return after the switch covers a value outside the
    // listed ones.
    switch (result.end) {
    case JobEnd::Done:
    case JobEnd::FeederEmpty:
    case JobEnd::Stopped: return 0;
    case JobEnd::Failed: return stopSignal() ? stoppedStatus() : ExitFailure;
    case JobEnd::Cancelled: return stoppedStatus();
    }
    return ExitFailure;
}

// A line read and the block settled, ready to scan.  Each step gives an
// exit status when the command ends there, or Continue.
constexpr int Continue = -1;

// One object serves one run: the page counter and the blocks are not reset. The job's callbacks
// hold a pointer to it, so it must stay in place until runScanJob returns.
class ScanCommand {
public:
    ScanCommand(FILE* out, FILE* err) : out_(out), err_(err) {}

    // The first status other than Continue is the final one. Continue is -1, which cannot be
    // mistaken for an exit status.
    int run(const std::vector<std::string>& args) {
        int status = readLine(args);
        if (status == Continue) status = openSession();
        if (status == Continue) status = settleBlock();
        if (status == Continue) status = scan();
        return status;
    }

private:
    int usage(const std::string& message) const {
        fprintf(err_, "kdscan: scan: %s\n(see kdscan scan --help)\n", message.c_str());
        return ExitUsage;
    }
    int failure(const std::string& message) const {
        fprintf(err_, "kdscan: scan: %s\n", message.c_str());
        return ExitFailure;
    }

    // What needs no driver: the options, the block to start from, the page count.
    int readLine(const std::vector<std::string>& args) {
        options_ = parseOptions(args, scanOptionTable());
        if (!options_.error.empty()) return usage(options_.error);
        std::string error;
        // The request comes before the starting block, since the model picks which saved settings
        // are loaded and --params names the file.
        if (!readScanRequest(options_, request_, error)) return usage(error);
        bool failed = false;
        // Help prints from the information block alone, so with --help no starting block is read
        // and a bad one cannot stand in its way.
        startIsBlock_ = !request_.help && savedStartingBlock(request_, start_, startedFrom_, failed, err_);
        // savedStartingBlock has already printed the reason.
        if (failed) return ExitFailure;
        // The block's source must be taken over before the page count is decided. A saved feeder
        // setting with doc.pdf means pages until the feeder is empty, where the document table
        // would mean one page.
        if (startIsBlock_ && !request_.sourceGiven) request_.source = sourceOf(start_);
        if (!decidePageCount(request_, error)) return usage(error);
        return Continue;
    }

    int openSession() {
        DeviceChoice choice;
        std::string error;
        if (!parseDeviceChoice(chosenDeviceText(request_.deviceOption), choice, error)) return usage(error);
        // The limit is cut to MaxBuiltInSheets before it is narrowed to int: 250 pages give 250,
        // and no limit (0) gives 1.
        const int sheets =
            request_.pageLimit > 0 ? static_cast<int>(std::min<long>(request_.pageLimit, MaxBuiltInSheets)) : 1;
        if (!session_.open(request_.model, choice, request_.source, sheets, error)) return failure(error);
        if (!session_.readInfo(info_, error)) return failure(error);
        // Help waits for the open session because the values it lists are those of the chosen
        // model.
        if (request_.help) {
            printScanHelp(out_, info_);
            return 0;
        }
        return Continue;
    }

    // The block from the line, installed and checked; -A and -n end here.
    int settleBlock() {
        std::string error, notes;
        // Checked before the block is built, so that a missing feature is refused with the model's
        // name and not as a bad value.
        if (!checkModelHasOptions(options_, request_, info_, error)) return usage(error);
        // The model's defaults come from the driver, so they are read here and not with the
        // options.
        if (!startIsBlock_ && !session_.readDefaults(start_, error)) return failure(error);
        if (request_.verbose) fprintf(err_, "kdscan: scan: starting from %s\n", startedFrom_.c_str());
        if (!buildScanParams(options_, request_, start_, startIsBlock_, info_, params_, notes, error))
            return usage(error);
        if (!notes.empty()) fprintf(err_, "kdscan: scan: %s", notes.c_str());
        // The list shows the block as built, before it is installed.
        if (request_.allOptions) {
            printAllOptions(out_, info_, params_, startedFrom_);
            return 0;
        }
        // A value the model lacks is the line's fault, as an unknown option is.
        if (!session_.install(params_, error)) return usage(error);
        // So is a format that cannot hold the page's type (JPEG and a monochrome page).
        const std::string refusal =
            output::formatRefusal(request_.format, static_cast<uint16_t>(wordAt(params_, params::DataType)));
        if (!refusal.empty()) return usage(refusal);
        // Saved after the install, so the file holds a block that the driver accepted. It is also
        // written with -n, which ends the command just below.
        if (!request_.saveParams.empty() && !writeParamsFile(request_.saveParams, params_, error, request_.force))
            return failure(error);
        if (request_.dontScan) {
            fprintf(out_, "%s accepts these settings (nothing scanned):\n%s", request_.model.c_str(),
                    describeParams(params_).c_str());
            return 0;
        }
        // Comes last because it may have to ask the device; -A and -n work without the unit
        // attached.
        if (!checkUnitAttached(request_, session_, info_, error)) return failure(error);
        return Continue;
    }

    // The callbacks keep this object and a reference to progress, so the job may not outlive
    // either; scan() holds both until the job has ended.
    ScanJob makeJob(TerminalProgress& progress) {
        ScanJob job;
        job.params = params_;
        job.format = request_.format;
        job.writeOptions = request_.writeOptions;
        job.writeOptions.created = std::time(nullptr);
        job.writeOptions.keepGoing = [] { return !stopRequested(); };
        job.destination = request_.file;
        job.outputFd = fileno(out_);
        job.firstNumber = request_.batchStart;
        job.numberStep = request_.batchIncrement;
        if (!request_.batchPattern.empty()) {
            const std::string pattern = request_.batchPattern;
            job.pageName = [pattern](long number) { return expandBatchPattern(pattern, number); };
        }
        // 0 stands for no limit.
        job.pageLimit = request_.pageLimit;
        job.feeder = request_.source == SourceFeeder;
        job.replaceWriteProtected = request_.force;
        job.cancelRequested = [] { return stopRequested(); };
        // Kept in a member because the progress callback uses it long after this method has
        // returned.
        writing_ = std::string("writing ") + output::nameOf(request_.format);
        job.onProgress = [this, &progress](const PageProgress& p) {
            // The page index counts from 0 and is shown from 1. Of the phase flags the first one
            // set decides the text, with plain scanning as the rest.
            progress.show(static_cast<unsigned>(p.index + 1), p.percent,
                          p.reading       ? "reading the text"
                          : p.writing     ? writing_
                          : p.secondPhase ? "building the image"
                                          : "scanning");
        };
        const long count = pageCountGiven();
        // The prompt wants the page's place in the run, not its file number. With a start of 10
        // and a step of 2, number 14 is page (14 - 10) / 2 + 1 = 3. A negative step works too, and
        // readPageCount refuses a step of 0.
        job.nextPage = [this, &progress, count](long number) {
            progress.finishLine();
            return askForNextPage(err_, (number - request_.batchStart) / request_.batchIncrement + 1, count);
        };
        job.onPageDone = [this, &progress](const PageResult& page) {
            progress.finishLine();
            reportPage(page);
        };
        return job;
    }

    // A limit that decidePageCount chose by itself is passed on as 0, so that progress and prompt
    // get a total only when the person gave one.
    long pageCountGiven() const { return request_.countGiven ? request_.pageLimit : 0; }
    // True when the whole run ends up in a single document, which changes both the page's name in
    // the report and the moment the script is run.
    bool oneDocument() const { return request_.batchPattern.empty() && output::formatHoldsManyPages(request_.format); }

    void reportPage(const PageResult& page) {
        // With neither a file nor a pattern the image itself goes to standard output, so the
        // report must go to standard error to keep out of it.
        FILE* report = request_.file.empty() && request_.batchPattern.empty() ? err_ : out_;
        ++pagesDone_;
        const std::string type = typeDescription(params_);
        const std::string name = (page.file == "-" ? std::string("standard output") : page.file) +
                                 (oneDocument() ? ", page " + std::to_string(pagesDone_) : std::string());
        if (!request_.verbose)
            fprintf(report, "%s: %u x %u, %s\n", name.c_str(), page.width, page.height, type.c_str());
        else
            fprintf(report, "page %ld: %s, %u x %u, %s, %llu bytes, %.2f s\n", page.number, name.c_str(), page.width,
                    page.height, type.c_str(), static_cast<unsigned long long>(page.bytes), page.seconds);
        // Flushed so that the line is out before the script prints anything of its own, and so
        // that a reader sees it as the page is done.
        fflush(report);
        // A page of a document has no finished file yet; scan() runs the script once for the
        // document. Standard output has no name to pass.
        if (!request_.script.empty() && page.file != "-" && !oneDocument()) runScript(request_.script, page.file, err_);
    }

    int scan() {
        const bool drawProgress = request_.forceProgress || isatty(fileno(err_));
        TerminalProgress progress(err_, drawProgress, static_cast<unsigned>(pageCountGiven()));
        // A stop that came while the session was being opened ends here, before a job is started.
        if (stopRequested()) return stoppedStatus();
        // The job's own callback asks before the following pages, so the first page's question is
        // put here. Declining it is a normal end with status 0, unless a signal broke off the
        // prompt.
        if (request_.batchPrompt && request_.source != SourceFeeder && !askForNextPage(err_, 1, pageCountGiven()))
            return stopRequested() ? stoppedStatus() : 0;
        const ScanJob job = makeJob(progress);
        JobResult result = runScanJob(session_, job);
        progress.finishLine();
        // The document's turn for the script: the job has ended, gave at least one page and wrote
        // to a named file.
        if (!request_.script.empty() && oneDocument() && !result.pages.empty() && !request_.file.empty())
            runScript(request_.script, request_.file, err_);
        if (!result.message.empty()) fprintf(err_, "kdscan: scan: %s\n", result.message.c_str());
        return exitStatusOf(result);
    }

    static constexpr long MaxBuiltInSheets = 100000;

    FILE* out_;
    FILE* err_;
    ParsedOptions options_;
    ScanRequest request_;
    // In order: the block started from, the model's information block, and the block built from
    // both that is installed and scanned with.
    Bytes start_, info_, params_;
    // True when start_ came from --params or the saved settings. Its source and area then hold
    // unless the line changes them; otherwise the area becomes the whole source.
    bool startIsBlock_ = false;
    std::string startedFrom_, writing_;
    ScanSession session_;
    // Counts the pages reported, which gives the page number inside a document. PageResult's own
    // number follows --batch-start and may differ.
    long pagesDone_ = 0;
};

}   // namespace

int runScanCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    // From the start: a stop before the first page leaves nothing behind either.
    installStopSignals();
    return ScanCommand(out, err).run(args);
}

}   // namespace host
