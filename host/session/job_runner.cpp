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

#include "device_probe.h"
#include "dialog_watch.h"
#include "driver_dialogs.h"
#include "driver_input.h"
#include "failure.h"
#include "page_output.h"
#include "param_check.h"
#include "result_text.h"
#include "scan_job.h"
#include "write_behind.h"

namespace host {

namespace {

constexpr long PagesPerRun = 99;
constexpr unsigned ResultCancelled = 129, ResultFeederNotReady = 81, ResultTransparencyNotReady = 97,
                   ResultFileCreate = 65, ResultFileWrite = 66, ResultDiskSpace = 69, ResultNotAck = 2, ResultLink = 17;

std::string plural(long n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

std::string freeSpaceOf(const std::string& directory) {
    struct statvfs fs;
    if (statvfs(directory.c_str(), &fs) != 0) return "";
    const double megabytes = static_cast<double>(fs.f_bavail) * fs.f_frsize / 1e6;
    char text[64];
    snprintf(text, sizeof text, "%.1f MB", megabytes);
    return text;
}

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
        startDialogWatch([this](const PanelState& panel) { panelChanged(panel); });
        startDriverInput({[this] { return cancelled(); }, [this] { return askNextPage(); }});
        runPages();
        stopDriverInput();
        stopDialogWatch();
        finishOpenDocument();
        return result_;
    }

private:
    bool cancelled() const { return job_.cancelRequested && job_.cancelRequested(); }
    bool keepGoing() const { return !cancelled(); }

    bool checkJob(std::string& error) {
        const bool manyPages = job_.pageLimit != 1;
        if (manyPages && !job_.pageName && !job_.destination.empty() && !output::formatHoldsManyPages(job_.format))
            return host::fail(error, "this format holds one page; give a file name with %d for a run of pages");
        const std::string refusal =
            output::formatRefusal(job_.format, static_cast<uint16_t>(wordAt(job_.params, params::DataType)));
        if (!refusal.empty()) return host::fail(error, refusal);
        return output::writerAvailable(job_.format, error);
    }

    JobResult fail(unsigned code, const std::string& message) {
        result_.end = JobEnd::Failed;
        result_.code = code;
        result_.message = message;
        return result_;
    }

    void panelChanged(const PanelState& panel) {
        writeBehind_.nudge();
        if (job_.onProgress) job_.onProgress({index_, number_, panel.percent, panel.secondPhase, false});
    }

    bool askNextPage() { return job_.nextPage && job_.nextPage(number_); }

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
        if (!session_.install(block, error)) return fail(1, error), false;
        runBlock_ = block;
        if (index > 0 && !job_.feeder) {
            const bool goOn = askNextPage();
            if (cancelled()) return cancelledPage(), false;
            if (!goOn) return end(JobEnd::Stopped, 0, "stopped after " + plural(index, "page")), false;
        }
        return true;
    }

    void cancelledPage() {
        end(JobEnd::Cancelled, ResultCancelled,
            "interrupted; page " + std::to_string(number_) + " was cancelled and not kept");
    }

    bool destinationFor(Destination& destination, std::string& error) {
        if (document_) {
            destination = document_->destination;
            return true;
        }
        const std::string name = job_.pageName ? job_.pageName(number_) : job_.destination;
        return planDestination(name, job_.outputFd, privateDirectory_, destination, error);
    }

    PageEnd scanPage(long index, bool following) {
        std::string error;
        Destination destination;
        if (!destinationFor(destination, error)) return fail(0, error), PageEnd::Failed;
        auto scanFile = std::make_unique<ScratchFile>();
        if (!scanFile->create(destination.scratchDirectory, error)) return fail(0, error), PageEnd::Failed;
        scanFile->closeDescriptor();
        clearPageInput();
        const auto started = std::chrono::steady_clock::now();
        if (writtenBehind(destination)) writeBehind_.follow(scanFile->path());
        const unsigned code = session_.driver().getImage(scanFile->path(), session_.hostWindow(), following);
        writeBehind_.finish();
        if (code != 0) {
            scanFile->remove();
            return pageFailed(index, code, destination);
        }
        // A page the driver finished is kept when nothing more than a copy is
        // left to do; a format still to be encoded is not started after a cancel.
        if (cancelled() && job_.format != output::Format::Scan && job_.format != output::Format::Bmp) {
            scanFile->remove();
            end(JobEnd::Cancelled, ResultCancelled,
                "interrupted; page " + std::to_string(number_) + " was scanned but not finished, and is not kept");
            return PageEnd::Cancelled;
        }
        if (!document_) {
            document_ = std::make_unique<OutputDocument>();
            if (!startDocument(job_.format, destination, job_.writeOptions, *document_, error)) {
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
                    *document_, [this] { return keepGoing(); }, error))
                return pageNotWritten(destination, error);
            page.bytes = document_->bytes;
            document_.reset();
        }
        page.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        result_.pages.push_back(page);
        if (job_.onPageDone) job_.onPageDone(page);
        if (cancelled()) {
            end(JobEnd::Cancelled, ResultCancelled,
                "interrupted too late to cancel page " + std::to_string(number_) +
                    "; it is complete and kept, no further page is scanned");
            return PageEnd::Cancelled;
        }
        return PageEnd::Kept;
    }

    PageEnd pageNotWritten(const Destination& destination, const std::string& error) {
        if (cancelled()) {
            end(JobEnd::Cancelled, ResultCancelled,
                "interrupted; page " + std::to_string(number_) + " was not finished and is not kept");
            return PageEnd::Cancelled;
        }
        fail(0, "page " + std::to_string(number_) + " could not be written to " + destination.shown + ": " + error);
        return PageEnd::Failed;
    }

    PageEnd pageFailed(long index, unsigned code, const Destination& destination) {
        if (cancelled()) return cancelledPage(), PageEnd::Cancelled;
        if (code == ResultCancelled && stoppedAtPrompt()) {
            end(JobEnd::Stopped, 0, "stopped after " + plural(index, "page"));
            return PageEnd::Stopped;
        }
        const bool feederRun = job_.feeder;
        if (code == ResultFeederNotReady && feederRun && index > 0) {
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
        if (code == ResultNotAck || code == ResultLink || code == ResultFeederNotReady ||
            code == ResultTransparencyNotReady) {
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
        const std::string where = destination.scratchDirectory;
        if (code == ResultDiskSpace || code == ResultFileWrite) {
            const std::string free = freeSpaceOf(where);
            return describeResult(code) + " (" + (free.empty() ? "" : free + " free ") + "on the file system of " +
                   where + ")";
        }
        if (code == ResultFileCreate) return describeResult(code) + " (in " + where + ")";
        return describeResult(code);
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
        // are kept: the document holds exactly those.
        const bool ok = finishDocument(*document_, nullptr, error);
        if (!ok) {
            const std::string why = "the document " + shown + " could not be written: " + error;
            result_.pages.clear();
            if (result_.end == JobEnd::Done || result_.end == JobEnd::FeederEmpty || result_.end == JobEnd::Stopped)
                fail(0, why);
            else
                result_.message += "; " + why;
        } else if (result_.end == JobEnd::Failed || result_.end == JobEnd::Cancelled) {
            result_.message += "; " + shown + " holds the " + plural(document_->pages, "page") + " scanned before it";
        }
        if (ok && !result_.pages.empty()) result_.pages.back().bytes = document_->bytes;
        document_.reset();
    }

    ScanSession& session_;
    const ScanJob& job_;
    JobResult result_;
    Bytes info_, runBlock_;
    long index_ = 0, number_ = 0;
    WriteBehind writeBehind_;
    PrivateDirectory privateDirectory_;
    std::unique_ptr<OutputDocument> document_;
};

}   // namespace

JobResult runScanJob(ScanSession& session, const ScanJob& job) { return JobRunner(session, job).run(); }

}   // namespace host
