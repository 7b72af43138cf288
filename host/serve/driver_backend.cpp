/* The scanner thread and the runs of the session's scan jobs. */
#include "driver_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <future>
#include <sstream>

#include "device_probe.h"
#include "image_types.h"
#include "param_check.h"
#include "scan_job.h"

namespace serve {

// One job's run on the scanner thread, and the requests waiting for its pages.
struct DriverBackend::Run {
    const std::function<bool()>* stop = nullptr;   // the waiting request's stop, while a page runs
    bool ended = false;                            // the session's job has returned
    bool cancelled = false;                        // the server ended the job
    bool nextWanted = false;                       // a request waits for the next feeder sheet
    bool pageReady = false;
    ScannedPage page;
    std::string pageError;   // the placed page could not be opened
    host::JobResult result;
};

namespace {

// A refusal spread over lines, as the command line shows it, made one line for an HTTP answer:
// "KD-7310 rejected these settings: first; second; result 1: ...".
std::string oneLine(const std::string& text) {
    std::string out, line;
    std::istringstream lines(text);
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        // A line ending in a colon introduces the next, so it is followed by a space instead of a
        // semicolon.
        if (!out.empty()) out += out.back() == ':' ? " " : "; ";
        out += line.substr(first);
    }
    return out;
}

unsigned bytesPerLineOf(unsigned dataType, unsigned width) {
    if (dataType == host::output::ImageType::Mono) return (width + 7) / 8;
    return dataType == host::output::ImageType::FullColour ? width * 3 : width;
}

}   // namespace

DriverBackend::DriverBackend() = default;

DriverBackend::~DriverBackend() { shutdown(); }

bool DriverBackend::start(const host::DeviceChoice& device, const std::string& model, const std::string& scratch,
                          std::string& error) {
    scratch_ = scratch;
    std::promise<std::string> started;
    auto outcome = started.get_future();
    thread_ = std::thread([this, device, model, &started] {
        serveTasks([&] {
            std::string why;
            auto session = std::make_unique<host::ScanSession>();
            Bytes info, defaults;
            if (session->open(model, device, 0, 1, why) && session->readInfo(info, why) &&
                session->readDefaults(defaults, why)) {
                std::lock_guard<std::mutex> lock(mutex_);
                info_ = info;
                defaults_ = defaults;
                description_ = session->driver().description() + ", " + session->deviceDescription();
                state_.feederInstalled = (host::byteAt(info, host::info::OptionUnitsInstalled) & 1) != 0;
                state_.transparencyInstalled = (host::byteAt(info, host::info::OptionUnitsInstalled) & 2) != 0;
                optionUnits_ = host::hasOptionUnits(info);
                session_ = std::move(session);
            }
            started.set_value(why);
        });
    });
    error = outcome.get();
    if (!error.empty()) {
        shutdown();
        return false;
    }
    return true;
}

// Runs setUp, then the queued tasks one at a time in the order they were posted. The loop ends
// only when quit_ is set and the queue is empty, so tasks already posted still run.
void DriverBackend::serveTasks(std::function<void()> setUp) {
    setUp();
    std::unique_lock<std::mutex> lock(tasksMutex_);
    for (;;) {
        tasksChanged_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        if (tasks_.empty()) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Unlocked while the task runs, so that others can go on posting during a long scan.
        lock.unlock();
        task();
        lock.lock();
    }
    lock.unlock();
    // The session is released on the thread that opened and used it.
    session_.reset();
}

void DriverBackend::shutdown() {
    if (!thread_.joinable()) return;
    // A feeder run may be waiting in deliver for the next sheet; without this cancel the join
    // below would never return.
    endJob();
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        quit_ = true;
    }
    tasksChanged_.notify_all();
    thread_.join();
}

// Callers may hold mutex_ here, as state and scanPage do, so the lock order is mutex_ before
// tasksMutex_ and must not be reversed.
void DriverBackend::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    tasksChanged_.notify_all();
}

// Runs a task on the scanner thread and waits for it; the references captured stay valid because
// of that wait. Calling it from the scanner thread itself would wait forever, and a job in
// progress delays it until that job returns.
void DriverBackend::onScannerThread(std::function<void()> task) {
    std::promise<void> done;
    auto finished = done.get_future();
    post([&] {
        task();
        done.set_value();
    });
    finished.get();
}

Bytes DriverBackend::info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

Bytes DriverBackend::defaults() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaults_;
}

std::string DriverBackend::description() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return description_;
}

// The feeder's state as the scanner reports it, asked at most once a second
// and only while no job holds the scanner (a job's own pages tell it then).
// A caller waits for an answer being asked for, but never long: a probe
// queued behind a job that has just begun runs when the scanner is free.
ScannerState DriverBackend::state() {
    constexpr auto Fresh = std::chrono::seconds(1), LongestWait = std::chrono::seconds(2);
    std::unique_lock<std::mutex> lock(mutex_);
    if (optionUnits_ && !run_ && !probing_ && std::chrono::steady_clock::now() - probed_ > Fresh) {
        probing_ = true;
        probed_ = std::chrono::steady_clock::now();
        post([this] {
            const host::DeviceAnswer answer = host::probeDevice();
            std::lock_guard<std::mutex> guard(mutex_);
            takeUnitState(answer);
            probing_ = false;
            changed_.notify_all();
        });
    }
    changed_.wait_for(lock, LongestWait, [this] { return !probing_; });
    return state_;
}

// With the lock held.
void DriverBackend::takeUnitState(const host::DeviceAnswer& answer) {
    if (answer.kind != host::DeviceAnswer::Kind::OptionUnitGeneration) return;
    state_.feederInstalled = (answer.feederState & host::UnitInstalledBit) != 0;
    state_.feederEmpty = state_.feederInstalled && !(answer.feederState & host::UnitReadyBit);
    state_.feederJammed = state_.feederInstalled && (answer.feederState & host::UnitErrorBit) != 0;
}

// Returns an empty string on success, otherwise the refusal as one line. It needs a successful
// start, since session_ is used unchecked.
std::string DriverBackend::install(const Bytes& params) {
    std::string error;
    bool ok = false;
    onScannerThread([&] { ok = session_->install(params, error); });
    return ok ? "" : oneLine(error);
}

void DriverBackend::endJob() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_) run_->cancelled = true;
    // Only this reference is dropped. The scanner thread and a waiting request hold their own, so
    // the Run lives until they have finished with it.
    run_.reset();
    changed_.notify_all();
}

PageResult DriverBackend::scanPage(const JobSettings& job, unsigned index, const std::function<bool()>& stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (index == 0) {
        run_ = std::make_shared<Run>();
        std::shared_ptr<Run> run = run_;
        post([this, run, job] { runJob(run, job); });
    } else if (run_) {
        run_->nextWanted = true;
    }
    std::shared_ptr<Run> run = run_;
    PageResult result;
    if (!run) {
        result.outcome = PageOutcome::Cancelled;
        return result;
    }
    run->stop = &stop;
    changed_.notify_all();
    changed_.wait(lock, [&] { return run->pageReady || !run->pageError.empty() || run->ended; });
    run->stop = nullptr;
    if (!run->pageError.empty()) {
        result.outcome = PageOutcome::Failed;
        result.error = run->pageError;
        return result;
    }
    if (run->pageReady) {
        run->pageReady = false;
        result.outcome = PageOutcome::Scanned;
        result.page = run->page;
        return result;
    }
    const host::JobResult& end = run->result;
    switch (end.end) {
    case host::JobEnd::Done:
    case host::JobEnd::FeederEmpty:
    case host::JobEnd::Stopped: result.outcome = PageOutcome::NoMorePages; break;
    case host::JobEnd::Cancelled: result.outcome = PageOutcome::Cancelled; break;
    case host::JobEnd::Failed:
        result.outcome = PageOutcome::Failed;
        result.resultCode = end.code;
        result.error = end.message;
        break;
    }
    return result;
}

// On the scanner thread.
void DriverBackend::runJob(const std::shared_ptr<Run>& run, const JobSettings& settings) {
    const bool feeder = settings.source == Source::Feeder;
    const std::string stem = scratch_ + "/job-" + std::to_string(++jobSerial_) + "-page-";
    const char* extension = host::output::extensionOf(outputFormatOf(settings.format));
    host::ScanJob job;
    job.params = settings.params;
    job.format = outputFormatOf(settings.format);
    job.writeOptions.title = "Scanned page";
    job.writeOptions.created = std::time(nullptr);
    job.pageName = [stem, extension](long number) { return stem + std::to_string(number) + extension; };
    job.feeder = feeder;
    job.pageLimit = feeder ? 0 : 1;
    job.cancelRequested = [this, run] {
        std::lock_guard<std::mutex> lock(mutex_);
        return run->cancelled || (run->stop && (*run->stop)());
    };
    job.onProgress = [this](const host::PageProgress& progress) { percent_ = progress.percent; };
    const unsigned dataType = host::wordAt(settings.params, host::params::DataType);
    job.onPageDone = [this, run, feeder, dataType](const host::PageResult& page) {
        deliver(*run, page, dataType, feeder);
    };
    host::JobResult result = host::runScanJob(*session_, job);
    percent_ = 0;
    // A failed run may have left the feeder jammed: its state is asked now, before anyone reads the failure.
    host::DeviceAnswer units;
    if (optionUnits_ && result.end == host::JobEnd::Failed) units = host::probeDevice();
    std::lock_guard<std::mutex> lock(mutex_);
    if (feeder) state_.feederEmpty = result.end == host::JobEnd::FeederEmpty;
    takeUnitState(units);
    probed_ = std::chrono::steady_clock::time_point();   // ask the scanner again at the next look
    run->result = result;
    run->ended = true;
    changed_.notify_all();
}

// On the scanner thread: the placed page goes to the waiting request as an
// open, unlinked file; a feeder run then waits until the next sheet is wanted.
void DriverBackend::deliver(Run& run, const host::PageResult& page, unsigned dataType, bool waitForNext) {
    percent_ = 0;
    ScannedPage scanned;
    std::string error;
    const int fd = open(page.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = "the page could not be opened: " + std::string(std::strerror(errno));
    unlink(page.file.c_str());
    struct stat status = {};
    if (fd >= 0 && fstat(fd, &status) == 0) {
        scanned = {fd, static_cast<uint64_t>(status.st_size), page.width, page.height,
                   bytesPerLineOf(dataType, page.width)};
    } else if (fd >= 0) {
        error = "the page could not be read: " + std::string(std::strerror(errno));
        close(fd);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    run.page = scanned;
    run.pageReady = scanned.fd >= 0;
    run.pageError = error;
    changed_.notify_all();
    if (!waitForNext || !error.empty()) return;
    changed_.wait(lock, [&] { return run.nextWanted || run.cancelled; });
    run.nextWanted = false;
}

}   // namespace serve
