/*
 * The scan jobs of the server.  The scanner is one device, so one job at a
 * time holds it: a second job is refused until the first ends.  A job ends
 * when its pages are done, when it is deleted (a page in progress is
 * cancelled through the driver first), when its client goes away mid-page,
 * or when nobody has asked for it for the timeout.  Ended jobs are kept a
 * little while for the status document.
 */
#ifndef HOST_SERVE_JOB_MANAGER_H
#define HOST_SERVE_JOB_MANAGER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "escl_documents.h"
#include "scanner_backend.h"

namespace serve {

struct JobAnswer {
    int status = 200;          // the HTTP status the answer deserves
    std::string reason;        // why, when it is not a success
    std::string uuid;          // the job (create)
    ScannedPage page;          // the page (next page)
    std::string mediaType;     // the page's format
    unsigned resultCode = 0;   // the driver's code when the page failed
};

class JobManager {
public:
    JobManager(ScannerBackend& backend, std::chrono::milliseconds timeout, FILE* log);
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // 201 with the job's uuid, 503 while another job holds the scanner, 409 when the driver refuses the block.
    JobAnswer create(const JobSettings& settings);
    // 200 with a page, 404 when the job has no more pages (or is unknown or over), 503 while a page of
    // it runs, 409 or 500 when the scan failed.
    JobAnswer nextPage(const std::string& uuid, const std::function<bool()>& clientGone);
    // 200 when the job was known (a page in progress is cancelled first), 404 otherwise.
    JobAnswer cancel(const std::string& uuid);
    // The last page's geometry; false when the job is unknown or has no page yet.
    bool lastPage(const std::string& uuid, JobSummary& job, ScannedPage& page);

    bool busy() const;
    std::vector<JobSummary> summaries() const;
    // The pages the job has given so far.
    unsigned pagesOf(const std::string& uuid) const;
    // The active job's uuid, "" when none.
    std::string activeJob() const;
    // Ends an abandoned job; called by the manager's own timer, and by tests.
    void expireAbandoned();

private:
    struct Job;
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<Job> find(const std::string& uuid) const;
    // By value: callers pass active_ itself, which this resets.
    void endJob(std::shared_ptr<Job> job, const char* state, const char* reason);
    JobSummary summaryOf(const Job& job) const;
    void watch();

    ScannerBackend& backend_;
    const std::chrono::milliseconds timeout_;
    FILE* log_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<Job> active_;
    std::deque<std::shared_ptr<Job>> ended_;
    bool stopping_ = false;
    std::thread watcher_;
};

std::string newUuid();

}   // namespace serve

#endif
