/*
 * The real scanner behind the server: the chosen device installed, the
 * model's driver loaded through the platform, and every call into them made
 * on one scanner thread, because the platform and the driver are single-
 * threaded as the old desktop was.  A page is GETIMAGE into the private
 * scratch directory, then streamed by host/output's writer into the chosen
 * format; the finished file is unlinked at once and handed on open.
 * Cancel is a click of the driver's own progress dialog Cancel button.
 */
#ifndef HOST_SERVE_DRIVER_BACKEND_H
#define HOST_SERVE_DRIVER_BACKEND_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "device_choice.h"
#include "scanner_backend.h"

namespace serve {

class DriverBackend : public ScannerBackend {
public:
    DriverBackend();
    ~DriverBackend() override;
    DriverBackend(const DriverBackend&) = delete;
    DriverBackend& operator=(const DriverBackend&) = delete;

    // Starts the scanner thread and loads the driver there; false with why.
    bool start(const host::DeviceChoice& device, const std::string& model, const std::string& scratchDirectory,
               std::string& error);
    void shutdown();

    Bytes info() const override;
    Bytes defaults() const override;
    std::string description() const override;
    ScannerState state() override;
    std::string install(const Bytes& params) override;
    PageResult scanPage(const JobSettings& job, unsigned index, const std::function<bool()>& stop) override;
    unsigned pagePercent() const override { return percent_; }

    // Internal: the platform's input source and the progress dialog's listener.
    bool offerInput(bool wait);
    void progressChanged(unsigned percent) { percent_ = percent; }

private:
    struct Driver;
    void run(std::function<void()> setUp);
    void onScannerThread(std::function<void()> task);
    PageResult scanOnThread(const JobSettings& job, unsigned index);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    Driver* driver_ = nullptr;            // lives on the scanner thread

    mutable std::mutex stateMutex_;
    Bytes info_, defaults_;
    std::string description_;
    ScannerState state_;
    std::string scratch_;
    unsigned pageSerial_ = 0;

    const std::function<bool()>* stop_ = nullptr;   // set while a page runs
    bool cancelPosted_ = false;
    std::atomic<unsigned> percent_{0};
};

}  // namespace serve

#endif
