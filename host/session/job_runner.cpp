/*
 * A scan job's run of pages.  The driver counts the pages of a run against
 * the block's pageCount (at most 99) and refuses a page beyond it, so a job
 * of more pages is a series of runs: each begins with the first-page flag
 * and a block whose pageCount is the pages that run may take, and the
 * numbering of the job goes on across them.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <set>

#include "device_probe.h"
#include "dialog_watch.h"
#include "driver_dialogs.h"
#include "driver_input.h"
#include "failure.h"
#include "page_output.h"
#include "param_check.h"
#include "platform.h"
#include "result_codes.h"
#include "scan_job.h"
#include "write_behind.h"

namespace host {

namespace {

constexpr long PagesPerRun = 99;

std::string plural(long n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// A failure's words often end as a sentence; what is said after them about
// the document goes inside that sentence, before its full stop.
void addClause(std::string& message, const std::string& clause) {
    const bool sentence = !message.empty() && message.back() == '.';
    if (sentence) message.pop_back();
    message += "; " + clause + (sentence ? "." : "");
}

// Counts the blocks open to ordinary users, in units of a million bytes: 500000 blocks of 4096
// bytes give "2048.0 MB". An empty string means the figure could not be had, and explainFailure
// then leaves it out.
std::string freeSpaceOf(const std::string& directory) {
    struct statvfs fs;
    if (statvfs(directory.c_str(), &fs) != 0) return "";
    const double megabytes = static_cast<double>(fs.f_bavail) * fs.f_frsize / 1e6;
    char text[64];
    snprintf(text, sizeof text, "%.1f MB", megabytes);
    return text;
}

// Only Kept lets the loop go on. With each of the others result_ has already been filled in, so
// runPages just returns.
enum class PageEnd { Kept, Failed, Cancelled, Stopped, FeederEmpty };

class JobRunner {
public:
    JobRunner(ScanSession& session, const ScanJob& job) : session_(session), job_(job) {}

    JobResult run() {
        DriverDialogs dialogs;
        std::string error;
        // The driver's dialogs must be ones the host can follow and answer.
        if (!checkJob(error) || !readDriverDialogs(session_.driver().instance(), dialogs, error) ||
            !session_.readInfo(info_, error))
            return fail(0, error);
        sweepAbandonedPrivateDirectories();
        startDialogWatch([this](const PanelState& panel) { panelChanged(panel); });
        // A front's own window keeps the platform's input source, through
        // which the person's clicks and keys reach the driver's dialogs.
        if (!job_.owner) startDriverInput({[this] { return cancelled(); }, [this] { return askNextPage(); }});
        runPages();
        if (!job_.owner) stopDriverInput();
        stopDialogWatch();
        finishOpenDocument();
        return result_;
    }

private:
    // Asks the job again at each call, so the answer can change between two steps of one page. A
    // job without the callback cannot be cancelled.
    bool cancelled() const { return job_.cancelRequested && job_.cancelRequested(); }
    bool keepGoing() const { return !cancelled(); }

    bool checkJob(std::string& error) {
        const bool manyPages = job_.pageLimit != 1;
        if (manyPages && !job_.pageName && !job_.destination.empty() && !output::formatHoldsManyPages(job_.format))
            return host::fail(error, "this format holds one page; give a file name with %d for a run of pages");
        const std::string refusal =
            output::formatRefusal(job_.format, static_cast<uint16_t>(wordAt(job_.params, params::DataType)));
        if (!refusal.empty()) return host::fail(error, refusal);
        return output::writerAvailable(job_.format, job_.writeOptions, error);
    }

    // Returns the result so that run() can hand it straight back; elsewhere the comma operator
    // drops it and only the change to result_ matters.
    JobResult fail(unsigned code, const std::string& message) {
        result_.end = JobEnd::Failed;
        result_.code = code;
        result_.message = message;
        return result_;
    }

    void panelChanged(const PanelState& panel) {
        lastActivity_ = std::chrono::steady_clock::now();
        writeBehind_.nudge();
        if (job_.owner && cancelled() && !cancelPosted_) {
            if (HWND progress = openProgressDialog()) {
                clickDialogButton(progress, watchedDialogs().progress.cancel);
                cancelPosted_ = true;
            }
        }
        if (job_.onProgress) job_.onProgress({index_, number_, panel.percent, panel.secondPhase, false});
    }

    // The document's page k (from 1) is the job's page documentStart_ + k - 1.
    void readingProgress(unsigned documentPage, unsigned percent) {
        if (!job_.onProgress || documentPage == 0) return;
        const long index = documentStart_ + static_cast<long>(documentPage) - 1;
        job_.onProgress({index, job_.firstNumber + index * job_.numberStep, percent, false, false, true});
    }

    bool askNextPage() { return job_.nextPage && job_.nextPage(number_); }
    // The next-page prompt was answered "stop": by the job's own input, or by the person on the screen.
    bool promptSaidStop() const { return job_.owner ? nextPagePromptRefused() : stoppedAtPrompt(); }

    // Only the driver's file itself, renamed over its destination, is made
    // durable before it is placed (a page copied to a pipe or a device is
    // not, nor one encoded into another format).
    bool writtenBehind(const Destination& destination) const {
        return destination.by == Destination::By::Rename && job_.format == output::Format::Scan;
    }

    void end(JobEnd how, unsigned code, const std::string& message) {
        result_.end = how;
        result_.code = code;
        result_.message = message;
    }

    void runPages() {
        for (long index = 0; job_.pageLimit == 0 || index < job_.pageLimit; ++index) {
            index_ = index;
            number_ = job_.firstNumber + index * job_.numberStep;
            const long inRun = index % PagesPerRun;
            if (inRun == 0 && !startRun(index)) return;
            switch (scanPage(index, inRun > 0)) {
            case PageEnd::Kept: break;
            case PageEnd::Failed:
            case PageEnd::Cancelled:
            case PageEnd::Stopped:
            case PageEnd::FeederEmpty: return;
            }
            if (cancelled()) return;
        }
    }

    // A run of at most 99 pages; a following run by hand asks for its first page itself.
    bool startRun(long index) {
        Bytes block = job_.params;
        const long left = job_.pageLimit == 0 ? PagesPerRun : job_.pageLimit - index;
        setByte(block, params::PageCount, static_cast<unsigned>(left < PagesPerRun ? left : PagesPerRun));
        std::string error;
        if (!session_.install(block, error)) return fail(DriverResult::ParamsRejected, error), false;
        runBlock_ = block;
        if (index > 0 && !job_.feeder) {
            const bool goOn = askNextPage();
            if (cancelled()) return cancelledPage(), false;
            if (!goOn) return end(JobEnd::Stopped, 0, "stopped after " + plural(index, "page")), false;
        }
        return true;
    }

    void cancelledPage() {
        end(JobEnd::Cancelled, DriverResult::Cancelled,
            "interrupted; page " + std::to_string(number_) + " was cancelled and not kept");
    }

    bool destinationFor(Destination& destination, std::string& error) {
        if (document_) {
            destination = document_->destination;
            return true;
        }
        const std::string name = job_.pageName ? job_.pageName(number_) : job_.destination;
        if (!planDestination(name, job_.outputFd, privateDirectory_, destination, error, job_.replaceWriteProtected))
            return false;
        // What a killed run left beside the outputs goes before this run adds its own.
        if (destination.by == Destination::By::Rename && swept_.insert(destination.scratchDirectory).second)
            sweepAbandonedScratch(destination.scratchDirectory);
        return true;
    }

    PageEnd scanPage(long index, bool following) {
        std::string error;
        Destination destination;
        if (!destinationFor(destination, error)) return fail(0, error), PageEnd::Failed;
        auto scanFile = std::make_unique<ScratchFile>();
        if (!scanFile->create(destination.scratchDirectory, error)) return fail(0, error), PageEnd::Failed;
        scanFile->closeDescriptor();
        clearPageInput();
        clearNextPagePromptAnswer();
        cancelPosted_ = false;
        const auto started = std::chrono::steady_clock::now();
        if (writtenBehind(destination)) writeBehind_.follow(scanFile->path());
        lastActivity_ = started;
        const HWND window = job_.owner ? job_.owner : session_.hostWindow();
        const unsigned code = session_.driver().getImage(scanFile->path(), window, following);
        writeBehind_.finish();
        if (code != 0) {
            scanFile->remove();
            return pageFailed(index, code, destination);
        }
        // A page the driver finished is kept when nothing more than a copy is
        // left to do; a format still to be encoded is not started after a cancel.
        if (cancelled() && job_.format != output::Format::Scan && job_.format != output::Format::Bmp) {
            scanFile->remove();
            end(JobEnd::Cancelled, DriverResult::Cancelled,
                "interrupted; page " + std::to_string(number_) + " was scanned but not finished, and is not kept");
            return PageEnd::Cancelled;
        }
        if (!document_) {
            document_ = std::make_unique<OutputDocument>();
            documentStart_ = index;
            output::WriteOptions options = writeOptionsFor(*document_);
            options.onReading = [this](unsigned page, unsigned percent) { readingProgress(page, percent); };
            if (!startDocument(job_.format, destination, options, *document_, error)) {
                document_.reset();
                return fail(0, "cannot write " + destination.shown + ": " + error), PageEnd::Failed;
            }
        }
        if (job_.onProgress) job_.onProgress({index_, number_, 100, false, true});
        if (!addPageToDocument(*document_, scanFile, error)) return pageNotWritten(destination, error);
        PageResult page;
        page.number = number_;
        page.file = destination.path.empty() ? "-" : destination.shown;
        page.width = wordAt(runBlock_, params::AreaWidth);
        page.height = wordAt(runBlock_, params::AreaHeight);
        const bool document = !job_.pageName && output::formatHoldsManyPages(job_.format);
        if (!document) {
            if (!finishDocument(
                    *document_, [this] { return keepGoing(); }, error)) {
                document_.reset();   // a page of its own: nothing of it is left to finish
                return pageNotWritten(destination, error);
            }
            page.bytes = document_->bytes;
            document_.reset();
        }
        page.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        result_.pages.push_back(page);
        if (job_.onPageDone) job_.onPageDone(page);
        if (cancelled()) {
            end(JobEnd::Cancelled, DriverResult::Cancelled,
                "interrupted too late to cancel page " + std::to_string(number_) +
                    "; it is complete and kept, no further page is scanned");
            return PageEnd::Cancelled;
        }
        return PageEnd::Kept;
    }

    // A writer can stop a page between its rows, but not take back the rows
    // it wrote: once a document holds a finished page, the page being added
    // is completed even after a stop, so that the document can be finished
    // with every page done.
    output::WriteOptions writeOptionsFor(const OutputDocument& document) const {
        output::WriteOptions options = job_.writeOptions;
        const std::function<bool()> frontSays = options.keepGoing;
        if (frontSays) options.keepGoing = [&document, frontSays] { return document.pages > 0 || frontSays(); };
        return options;
    }

    PageEnd pageNotWritten(const Destination& destination, const std::string& error) {
        if (cancelled()) {
            end(JobEnd::Cancelled, DriverResult::Cancelled,
                "interrupted; page " + std::to_string(number_) + " was not finished and is not kept");
            return PageEnd::Cancelled;
        }
        fail(0, "page " + std::to_string(number_) + " could not be written to " + destination.shown + ": " + error);
        return PageEnd::Failed;
    }

    PageEnd pageFailed(long index, unsigned code, const Destination& destination) {
        if (cancelled()) return cancelledPage(), PageEnd::Cancelled;
        if (code == DriverResult::Cancelled && promptSaidStop()) {
            end(JobEnd::Stopped, 0, "stopped after " + plural(index, "page"));
            return PageEnd::Stopped;
        }
        // The person's Cancel in the driver's progress dialog.
        if (code == DriverResult::Cancelled && job_.owner) {
            end(JobEnd::Cancelled, DriverResult::Cancelled,
                "page " + std::to_string(number_) + " was cancelled and not kept");
            return PageEnd::Cancelled;
        }
        const bool feederRun = job_.feeder;
        if (code == DriverResult::FeederNotReady && feederRun && index > 0) {
            const DeviceAnswer answer = probeDevice();
            if (!answer.feederKnown || !(answer.feederState & UnitErrorBit)) {
                end(JobEnd::FeederEmpty, 0, "the feeder is empty after " + plural(index, "page"));
                return PageEnd::FeederEmpty;
            }
        }
        fail(code, "page " + std::to_string(number_) + " failed: " + explainFailure(code, destination));
        return PageEnd::Failed;
    }

    std::string explainFailure(unsigned code, const Destination& destination) {
        const std::string device = session_.deviceChoice().text;
        if (code == DriverResult::NotAcknowledged || code == DriverResult::LinkBroken ||
            code == DriverResult::FeederNotReady || code == DriverResult::TransparencyNotReady) {
            const DeviceAnswer answer = probeDevice();
            const DeviceChoice& choice = session_.deviceChoice();
            if (choice.kind == DeviceKind::CharacterDevice &&
                (answer.kind == DeviceAnswer::Kind::NoAnswer || answer.kind == DeviceAnswer::Kind::Unrecognised))
                return "result " + std::to_string(code) + ": " +
                       serialLineAdvice(choice, answer.kind == DeviceAnswer::Kind::Unrecognised) + ".";
            if (answerContradicts(answer, hasOptionUnits(info_)))
                return "result " + std::to_string(code) + ": " + session_.mismatchText(answer) + ".";
            const bool feeder = job_.feeder, tpu = byteAt(runBlock_, params::UseTransparencyUnit) != 0;
            const uint8_t state = feeder ? answer.feederState : tpu ? answer.transparencyState : 0;
            const bool known = feeder ? answer.feederKnown : answer.transparencyKnown;
            const char* unit = feeder ? "feeder" : "transparency unit";
            if ((feeder || tpu) && known && answer.kind == DeviceAnswer::Kind::OptionUnitGeneration) {
                if (!(state & UnitInstalledBit))
                    return "result " + std::to_string(code) + ": no " + unit + " is attached to " + device +
                           "; attach it, or scan from the document table (--source flatbed).";
                if (feeder && (state & UnitErrorBit))
                    return "result " + std::to_string(code) +
                           ": the feeder reports an error, most likely a paper jam; clear the paper path, load the "
                           "sheets again and start a new run.";
                if (state & UnitErrorBit)
                    return "result " + std::to_string(code) +
                           ": the transparency unit reports an error; check it and try again.";
                if (feeder && !(state & UnitReadyBit))
                    return "result " + std::to_string(code) +
                           ": the feeder holds no sheet or is not ready; load the sheets and try again.";
            }
        }
        const std::string transfer = transferFailureText(code);
        if (!transfer.empty()) return transfer;
        const std::string where = destination.scratchDirectory;
        if (code == DriverResult::DiskSpace || code == DriverResult::FileWrite) {
            const std::string free = freeSpaceOf(where);
            return describeResult(code) + " (" + (free.empty() ? "" : free + " free ") + "on the file system of " +
                   where + ")";
        }
        if (code == DriverResult::FileCreate) return describeResult(code) + " (in " + where + ")";
        return describeResult(code);
    }

    // A transfer that failed, in the words of what happened on the line:
    // the built-in scanner's damaged document, a scanner that went silent,
    // or one that still answers but sent a unit the driver could not take.
    // "" when none of these is known.
    std::string transferFailureText(unsigned code) const {
        const std::string damaged = session_.documentProblem();
        if (!damaged.empty())
            return "result " + std::to_string(code) + ": the built-in scanner stopped: " + damaged +
                   ". Give it a whole image file (-d sim:image=FILE).";
        if (code == DriverResult::LinkBroken && silentForTimeout())
            return "result 17: the scanner stopped answering: nothing came for " +
                   std::to_string(DosGetDeviceTimeout() / 1000) +
                   " s, the device's time-out. Check that it is switched on and connected, then try again.";
        if (code != DriverResult::LinkBroken && code != DriverResult::NotAcknowledged) return "";
        const DeviceAnswer answer = probeDevice();
        if (answer.kind == DeviceAnswer::Kind::NoAnswer || answer.kind == DeviceAnswer::Kind::Unreachable)
            return "result " + std::to_string(code) +
                   ": the scanner stopped answering: it does not answer a status request either. Check that it is "
                   "switched on and connected, then try again.";
        if (code == DriverResult::LinkBroken && answer.kind != DeviceAnswer::Kind::Unrecognised)
            return "result 17: the scanner answers a status request, but the image transfer broke off" +
                   lastUnitText() +
                   ": nothing came within the time-out, or a block or line came shorter or longer than announced, "
                   "or announced no data at all. Try again; if it persists, the scanner or its interface is at fault.";
        return "";
    }

    // Which image unit the built-in scanner sent last, where the driver gave up.
    std::string lastUnitText() const {
        const size_t units = session_.unitsSent();
        if (units == 0) return "";
        return std::string(" at image ") + (hasOptionUnits(info_) ? "block " : "line ") + std::to_string(units) +
               " (the last the scanner sent)";
    }

    // The page failed after the device's time-out without a sign of progress:
    // the last read waited for a scanner that sent nothing.
    bool silentForTimeout() const {
        const auto quiet = std::chrono::steady_clock::now() - lastActivity_;
        return quiet >= std::chrono::milliseconds(DosGetDeviceTimeout() * 9 / 10);
    }

    void finishOpenDocument() {
        if (!document_) return;
        std::string error;
        if (document_->pages == 0) {
            document_.reset();
            return;
        }
        const std::string shown = document_->destination.shown;
        // The pages of a document scanned before a failure or an interrupt
        // are kept: the document holds exactly those.  Only a wait for a
        // FIFO's reader ends at a stop: a pipe nobody reads cannot take them.
        const bool ok = finishDocument(*document_, nullptr, error, [this] { return keepGoing(); });
        if (!ok) {
            const std::string why = "the document " + shown + " could not be written: " + error;
            result_.pages.clear();
            if (result_.end == JobEnd::Done || result_.end == JobEnd::FeederEmpty || result_.end == JobEnd::Stopped)
                fail(0, why);
            else
                addClause(result_.message, why);
        } else if (result_.end == JobEnd::Failed || result_.end == JobEnd::Cancelled) {
            addClause(result_.message, shown + " holds the " + plural(document_->pages, "page") + " scanned before it");
        }
        if (ok && !result_.pages.empty()) result_.pages.back().bytes = document_->bytes;
        document_.reset();
    }

    ScanSession& session_;
    const ScanJob& job_;
    JobResult result_;
    Bytes info_, runBlock_;
    long index_ = 0, number_ = 0;
    long documentStart_ = 0;                               // the index of the open document's first page
    std::chrono::steady_clock::time_point lastActivity_;   // the last sign of the page's progress
    bool cancelPosted_ = false;   // with an owner window: the progress dialog's Cancel clicked for the front
    WriteBehind writeBehind_;
    PrivateDirectory privateDirectory_;
    std::set<std::string> swept_;   // the output directories already swept of abandoned scratch
    // Stays set between pages only while a document of many pages is open. Declared after
    // privateDirectory_, it is destroyed before it.
    std::unique_ptr<OutputDocument> document_;
};

}   // namespace

// The runner is made afresh for each job, so no page number, document or result carries over to
// the next.
JobResult runScanJob(ScanSession& session, const ScanJob& job) { return JobRunner(session, job).run(); }

}   // namespace host
