/*
 * The host's one way to scan, used by every front (the command line, the
 * host window, the network server).  A ScanSession holds one driver library
 * loaded with its device installed; a ScanJob says what to scan and where
 * the pages go; runScanJob runs it: it installs the block, calls GETIMAGE
 * into a private scratch file for each page, streams the finished page into
 * the chosen format and places it (an atomic rename, or a copy to a device,
 * FIFO or standard output) only when it is complete.  A failed, cancelled
 * or interrupted page leaves the destination as it was and no scratch file.
 * Cancel comes from the front through job.cancelRequested and goes through
 * the driver's own Cancel button.
 */
#ifndef HOST_SESSION_SCAN_JOB_H
#define HOST_SESSION_SCAN_JOB_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device_choice.h"
#include "document_writer.h"
#include "driver_session.h"
#include "format.h"
#include "host_blocks.h"

namespace host {

// Where the driver's pages are while one runs.
struct PageProgress {
    long index = 0;             // 0 for the job's first page
    long number = 0;            // the page's number
    unsigned percent = 0;       // of the current phase
    bool secondPhase = false;   // the colour pass runs
    bool writing = false;       // the driver is done; the page is being written in the job's format
    bool reading = false;       // the page's text is being read (percent of it), beside the scan of the next
};

struct PageResult {
    long number = 0;
    std::string file;                 // where it went; "-" for the job's output descriptor
    unsigned width = 0, height = 0;   // output pixels
    uint64_t bytes = 0;               // what was written for it (a document: the document so far)
    double seconds = 0;               // from the call of GETIMAGE until the page was placed
};

enum class JobEnd {
    Done,          // every page asked for
    FeederEmpty,   // a feeder run ended because the feeder had no more sheets
    Stopped,       // the front said no more pages at a next-page prompt
    Failed,        // a page failed; message says why
    Cancelled,     // job.cancelRequested turned true
};

struct JobResult {
    JobEnd end = JobEnd::Done;
    unsigned code = 0;               // the driver's result code of the page that failed, else 0
    std::string message;             // English: what happened and what to do; "" when Done
    std::vector<PageResult> pages;   // the pages kept, in order
};

struct ScanJob {
    Bytes params;   // the block to install; its pageCount is the session's business
    output::Format format = output::Format::Scan;
    output::WriteOptions writeOptions;
    // Where the pages go: pageName(number) gives each page a file of its own;
    // without it every page goes to `destination` (one document when the
    // format holds many pages), and an empty destination means outputFd.
    std::string destination;
    std::function<std::string(long number)> pageName;
    int outputFd = 1;
    long firstNumber = 1;   // the number of the first page,
    long numberStep = 1;    // and the step to the next
    long pageLimit = 1;     // pages at most; 0: until the feeder is empty or nextPage says stop
    bool feeder = false;    // the block scans from the feeder
    // A front with a window of its own: the driver's dialogs open over it and
    // it is disabled while a page runs, and the person answers those dialogs
    // on the screen (the front's input reaches them as it always does); the
    // job follows the answers, and cancelRequested still clicks the progress
    // dialog's Cancel (at the panel's next change).  0: the session's hidden
    // window, and the job answers the dialogs itself through nextPage and
    // cancelRequested.
    HWND owner = 0;
    bool replaceWriteProtected = false;   // --force: a read-only file is replaced, not refused

    // Each may be empty.
    std::function<void(const PageProgress&)> onProgress;
    // A following page fed by hand: called when the driver (or, past a run of
    // 99 pages, the session) asks for it; true once it lies on the glass.
    // With an owner window the person answers the driver's own prompt, and
    // this is asked only where the session asks.
    std::function<bool(long number)> nextPage;
    // Polled while a page runs; true ends the page through the driver's Cancel.
    std::function<bool()> cancelRequested;
    // Each page as soon as it is placed, before the next one is scanned.
    std::function<void(const PageResult&)> onPageDone;
};

// One driver loaded, its device installed, as long as the object lives.
class ScanSession {
public:
    ScanSession();
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Installs the device (the built-in scanner gets the unit `source`
    // needs: 0 table, 1 feeder, 2 transparency unit; `sheets` in its feeder)
    // and loads the model's library; false with the reason.
    bool open(const std::string& model, const DeviceChoice& device, int source, int sheets, std::string& error);

    const std::string& model() const { return model_; }
    const DriverSession& driver() const { return driver_; }
    std::string deviceDescription() const { return device_.description(); }
    std::string documentProblem() const { return device_.documentProblem(); }
    size_t unitsSent() const { return device_.unitsSent(); }
    const DeviceChoice& deviceChoice() const { return choice_; }

    // GETSCANNERINFO with the device set up (the installed units come from it).
    bool readInfo(Bytes& info, std::string& error) const;
    bool readDefaults(Bytes& params, std::string& error) const;
    bool readCurrent(Bytes& params, std::string& error) const;
    // SETSCANNERPARMS without an owner; a rejection is explained field by field in error.
    bool install(const Bytes& params, std::string& error) const;

    HWND hostWindow() const;

    // The words for a device that answered as the other generation.
    std::string mismatchText(const struct DeviceAnswer& answer) const;

private:
    std::string model_;
    DeviceChoice choice_;
    InstalledDevice device_;
    DriverSession driver_;
    struct Window;
    std::unique_ptr<Window> window_;
};

// Runs the job on the session; every outcome is in the result.
JobResult runScanJob(ScanSession& session, const ScanJob& job);

}   // namespace host

#endif
