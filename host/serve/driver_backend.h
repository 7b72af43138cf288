/*
 * The real scanner behind the server: the host's scan session (the chosen
 * device installed, the model's driver loaded through the platform), every
 * call into it made on one scanner thread, because the platform and the
 * driver are single-threaded as the old desktop was.  A job is one run of
 * the session's scan job: its pages are placed in the private scratch
 * directory, opened, unlinked at once and handed to the client's request;
 * a feeder job scans its next sheet only when the client asks for it.
 * Cancel goes through the session to the driver's own Cancel button.
 */
#ifndef HOST_SERVE_DRIVER_BACKEND_H
#define HOST_SERVE_DRIVER_BACKEND_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device_choice.h"
#include "scanner_backend.h"

namespace host {
class ScanSession;
struct PageResult;
struct DeviceAnswer;
}   // namespace host

namespace serve {

class DriverBackend : public ScannerBackend {
public:
    DriverBackend();
    ~DriverBackend() override;
    DriverBackend(const DriverBackend&) = delete;
    DriverBackend& operator=(const DriverBackend&) = delete;

    // Starts the scanner thread and opens the session there; false with why.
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
    void endJob() override;

private:
    struct Run;
    void serveTasks(std::function<void()> setUp);
    void post(std::function<void()> task);
    void onScannerThread(std::function<void()> task);
    void runJob(const std::shared_ptr<Run>& run, const JobSettings& settings);
    void deliver(Run& run, const host::PageResult& page, unsigned dataType, bool waitForNext);
    void takeUnitState(const host::DeviceAnswer& answer);

    std::thread thread_;
    std::mutex tasksMutex_;
    std::condition_variable tasksChanged_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    std::unique_ptr<host::ScanSession> session_;   // used on the scanner thread only

    mutable std::mutex mutex_;   // the fields below
    std::condition_variable changed_;
    Bytes info_, defaults_;
    std::string description_;
    ScannerState state_;
    bool optionUnits_ = false;                       // the model's generation has a status command
    bool probing_ = false;                           // a status question is on its way
    std::chrono::steady_clock::time_point probed_;   // when the feeder's state was last asked
    std::string scratch_;
    unsigned jobSerial_ = 0;
    std::shared_ptr<Run> run_;   // the job's run, while there is one
    std::atomic<unsigned> percent_{0};
};

}   // namespace serve

#endif
