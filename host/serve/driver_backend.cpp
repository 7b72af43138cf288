/* The scanner thread: the device, the driver, its pages and their conversion. */
#include "driver_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "dialog_watch.h"
#include "document_writer.h"
#include "driver_session.h"
#include "host_window.h"
#include "param_check.h"
#include "result_text.h"
#include "scan_file_reader.h"

namespace serve {

namespace {

constexpr WORD ResultCancelled = 129, ResultFeederNotReady = 81;

void click(HWND dialog, int16_t id) {
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED));
}

BOOL offerInputFor(void* context, BOOL wait) {
    return static_cast<DriverBackend*>(context)->offerInput(wait != 0) ? TRUE : FALSE;
}

class PercentListener : public host::PanelListener {
public:
    explicit PercentListener(DriverBackend& backend) : backend_(backend) {}
    void panelChanged(const host::PanelState& state) override { backend_.progressChanged(state.percent); }

private:
    DriverBackend& backend_;
};

// Converts the driver's scan file into the chosen format in an unlinked file.
bool convertPage(const std::string& scanFile, const std::string& outputPath, PageFormat format,
                 const std::function<bool()>& stop, ScannedPage& page, std::string& error) {
    host::output::ScanFileReader reader;
    if (!reader.open(scanFile, error)) return false;
    int fd = open(outputPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return error = "cannot create " + outputPath + ": " + std::strerror(errno), false;
    unlink(outputPath.c_str());
    host::output::WriteOptions options;
    options.title = "Scanned page";
    options.created = std::time(nullptr);
    options.keepGoing = [&stop] { return !stop(); };
    auto writer = host::output::openDocumentWriter(outputFormatOf(format), fd, options, error);
    bool ok = writer && writer->addPage(reader, error) && writer->finish(error);
    struct stat status = {};
    ok = ok && fstat(fd, &status) == 0 && lseek(fd, 0, SEEK_SET) == 0;
    if (!ok) {
        close(fd);
        return false;
    }
    const host::output::PageInfo& info = reader.info();
    page = {fd, static_cast<uint64_t>(status.st_size), info.width, info.height,
            static_cast<unsigned>(host::output::rowBytesOf(info))};
    return true;
}

}  // namespace

struct DriverBackend::Driver {
    host::InstalledDevice device;
    host::DriverSession session;
    host::HostWindow window;
    std::unique_ptr<PercentListener> listener;
};

DriverBackend::DriverBackend() = default;

DriverBackend::~DriverBackend() { shutdown(); }

bool DriverBackend::start(const host::DeviceChoice& device, const std::string& model, const std::string& scratch,
                          std::string& error) {
    scratch_ = scratch;
    std::promise<std::string> started;
    auto outcome = started.get_future();
    thread_ = std::thread([this, device, model, &started] {
        run([&] {
            std::string why;
            auto driver = std::make_unique<Driver>();
            Bytes info, defaults;
            if (!driver->device.install(device, model, 0, 1, why) || !driver->session.load(model, why)) {
            } else if (!driver->session.readInfo(info) || !driver->session.readParams(false, defaults)) {
                why = "the driver has no memory for its blocks";
            } else if (!driver->window.handle()) {
                why = "cannot create the host window";
            } else {
                driver->listener = std::make_unique<PercentListener>(*this);
                host::startDialogWatch(driver->listener.get());
                SetHostInputSource(offerInputFor, this);
                std::lock_guard<std::mutex> lock(stateMutex_);
                info_ = info;
                defaults_ = defaults;
                description_ = driver->session.description() + ", " + driver->device.description();
                state_.feederInstalled = (host::byteAt(info, host::info::OptionUnitsInstalled) & 1) != 0;
                state_.transparencyInstalled = (host::byteAt(info, host::info::OptionUnitsInstalled) & 2) != 0;
                driver_ = driver.release();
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

void DriverBackend::run(std::function<void()> setUp) {
    setUp();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        if (tasks_.empty() && quit_) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
    lock.unlock();
    if (driver_) {
        SetHostInputSource(nullptr, nullptr);
        host::stopDialogWatch();
        delete driver_;
        driver_ = nullptr;
    }
}

void DriverBackend::shutdown() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DriverBackend::onScannerThread(std::function<void()> task) {
    std::packaged_task<void()> work(std::move(task));
    auto done = work.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back([&work] { work(); });
    }
    wake_.notify_all();
    done.get();
}

Bytes DriverBackend::info() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return info_;
}

Bytes DriverBackend::defaults() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return defaults_;
}

std::string DriverBackend::description() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return description_;
}

ScannerState DriverBackend::state() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return state_;
}

std::string DriverBackend::install(const Bytes& params) {
    WORD result = 1;
    onScannerThread([&] { result = driver_->session.installParams(params, 0); });
    if (result == 0) return "";
    std::string reasons;
    for (const std::string& line : host::findRejectedFields(params, info()))
        reasons += (reasons.empty() ? "" : "; ") + line;
    return "the " + host::modelNameOf(info()) + " rejected these settings: " +
           (reasons.empty() ? host::describeResult(result) : reasons);
}

bool DriverBackend::offerInput(bool wait) {
    const bool stopping = stop_ && (*stop_)();
    if (HWND prompt = host::openNextPagePrompt()) {
        // Nobody stands at the scanner to feed a page by hand.
        host::forgetNextPagePrompt();
        click(prompt, host::dialog_ids::Cancel);
        return true;
    }
    if (stopping && !cancelPosted_) {
        if (HWND dialog = host::openProgressDialog()) {
            click(dialog, host::dialog_ids::Cancel);
            cancelPosted_ = true;
            return true;
        }
    }
    if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
}

PageResult DriverBackend::scanPage(const JobSettings& job, unsigned index, const std::function<bool()>& stop) {
    PageResult result;
    onScannerThread([&] {
        stop_ = &stop;
        cancelPosted_ = false;
        result = scanOnThread(job, index);
        stop_ = nullptr;
        percent_ = 0;
    });
    return result;
}

PageResult DriverBackend::scanOnThread(const JobSettings& job, unsigned index) {
    PageResult result;
    const std::string stem = scratch_ + "/page-" + std::to_string(++pageSerial_);
    const std::string scanFile = stem + ".scan";
    const WORD code = driver_->session.getImage(scanFile, driver_->window.handle(), index > 0);
    const bool stopped = (*stop_)();
    if (code == 0) {
        std::string error;
        if (convertPage(scanFile, stem + host::output::extensionOf(outputFormatOf(job.format)), job.format, *stop_,
                        result.page, error)) {
            result.outcome = PageOutcome::Scanned;
        } else if ((*stop_)()) {
            result.outcome = PageOutcome::Cancelled;
        } else {
            result.outcome = PageOutcome::Failed;
            result.error = "the page could not be converted: " + error;
        }
        unlink(scanFile.c_str());
    } else {
        unlink(scanFile.c_str());   // the driver removes a failed page's file; this is only a safeguard
        result.resultCode = code;
        if (code == ResultCancelled && stopped) {
            result.outcome = PageOutcome::Cancelled;
        } else if (code == ResultFeederNotReady && index > 0 && job.source == Source::Feeder) {
            result.outcome = PageOutcome::NoMorePages;
        } else {
            result.outcome = PageOutcome::Failed;
            result.error = host::describeResult(code);
        }
    }
    if (job.source == Source::Feeder) {
        std::lock_guard<std::mutex> lock(stateMutex_);
        state_.feederEmpty = code == ResultFeederNotReady;
    }
    return result;
}

}  // namespace serve
