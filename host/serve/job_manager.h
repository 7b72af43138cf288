/*
 * The scan jobs of the server.  The scanner is one device, so one job at a
 * time holds it: a second job is refused until the first ends.  A job ends
 * when its pages are done, when it is deleted (a page in progress is
 * cancelled through the driver first), when a page fails, or when nobody
 * has asked for it for the timeout.  A scanned page is kept until its
 * client has it whole, so a broken transfer loses no sheet.  Ended jobs are kept a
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
    bool retry = false;        // a passing state: the client may ask again shortly
};

// A fault of the scanner that ended the last page, shown in its status for a while.
struct ScannerFault {
    std::string reason;   // "" when there is none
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
    // it runs, 409 when a unit is not ready, 500 when the scanner failed.  A page runs to its end even
    // if its client goes away; it is offered again until pageSent says it was delivered.
    JobAnswer nextPage(const std::string& uuid);
    // How the transfer of the page nextPage gave ended: a delivered page is done with (and ends a
    // single-page job), an undelivered one is offered again by the job's next nextPage.
    void pageSent(const std::string& uuid, bool delivered);
    // Ends the active job because the server could not use its page.
    void abort(const std::string& uuid, const std::string& why);
    // The scanner's latest fault while it is recent and no job has been started since.
    ScannerFault fault() const;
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
    void endJob(std::shared_ptr<Job> job, const char* state, std::vector<std::string> reasons);
    JobAnswer offer(Job& job, const char* again);
    static std::string endedReason(const Job& job);
    JobSummary summaryOf(const Job& job) const;
    void watch();

    ScannerBackend& backend_;
    const std::chrono::milliseconds timeout_;
    FILE* log_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<Job> active_;
    std::deque<std::shared_ptr<Job>> ended_;
    struct {
        std::string reason;
        Clock::time_point since;
        void clear() { reason.clear(); }
    } fault_;
    bool stopping_ = false;
    std::thread watcher_;
};

std::string newUuid();

}   // namespace serve

#endif
