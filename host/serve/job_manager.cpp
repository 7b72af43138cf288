/* One job at a time, with its pages, its cancel and its timeout. */
#include "job_manager.h"

#include <unistd.h>

#include <random>

#include "serve_limits.h"

namespace serve {

struct JobManager::Job {
    std::string uuid;
    JobSettings settings;
    std::string state = "Processing";
    std::string reason = "JobScanning";
    unsigned pages = 0;
    bool pageRunning = false;
    std::atomic<bool> cancelRequested{false};
    Clock::time_point created = Clock::now();
    Clock::time_point touched = Clock::now();
    ScannedPage lastPage;   // geometry only; the file went to the client
};

namespace {

constexpr auto WatchInterval = std::chrono::milliseconds(100);

bool singlePage(Source source) { return source != Source::Feeder; }

JobAnswer answer(int status, const std::string& reason) {
    JobAnswer a;
    a.status = status;
    a.reason = reason;
    return a;
}

JobAnswer created(const std::string& uuid) {
    JobAnswer a = answer(201, "");
    a.uuid = uuid;
    return a;
}

// Result codes of a unit that is missing or not ready: the client can put it right.
bool unitNotReady(unsigned code) { return code == 81 || code == 97; }

}   // namespace

std::string newUuid() {
    std::random_device random;
    unsigned char b[16];
    for (unsigned char& byte : b) byte = static_cast<unsigned char>(random());
    b[6] = (b[6] & 0x0F) | 0x40;   // version 4: random
    b[8] = (b[8] & 0x3F) | 0x80;   // the RFC 4122 variant
    char text[37];
    snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

JobManager::JobManager(ScannerBackend& backend, std::chrono::milliseconds timeout, FILE* log)
    : backend_(backend), timeout_(timeout), log_(log), watcher_([this] { watch(); }) {}

JobManager::~JobManager() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void JobManager::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, WatchInterval);
        if (stopping_) break;
        lock.unlock();
        expireAbandoned();
        lock.lock();
    }
}

std::shared_ptr<JobManager::Job> JobManager::find(const std::string& uuid) const {
    if (active_ && active_->uuid == uuid) return active_;
    for (const auto& job : ended_)
        if (job->uuid == uuid) return job;
    return nullptr;
}

// With the lock held.
void JobManager::endJob(std::shared_ptr<Job> job, const char* state, const char* reason) {
    if (job != active_) return;
    job->state = state;
    job->reason = reason;
    active_.reset();
    backend_.endJob();
    ended_.push_front(job);
    while (ended_.size() > RememberedJobs) ended_.pop_back();
    changed_.notify_all();
}

JobAnswer JobManager::create(const JobSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) return answer(503, "the scanner is busy with another job; try again when it has ended");
    const std::string refusal = backend_.install(settings.params);
    if (!refusal.empty()) return answer(409, refusal);
    active_ = std::make_shared<Job>();
    active_->uuid = newUuid();
    active_->settings = settings;
    return created(active_->uuid);
}

JobAnswer JobManager::nextPage(const std::string& uuid, const std::function<bool()>& clientGone) {
    std::shared_ptr<Job> job;
    unsigned index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job = find(uuid);
        if (!job) return answer(404, "no such job");
        job->touched = Clock::now();
        if (job != active_) return answer(404, "the job has no more pages");
        if (job->pageRunning) return answer(503, "a page of this job is being scanned");
        job->pageRunning = true;
        index = job->pages;
    }
    const auto started = Clock::now();
    PageResult result =
        backend_.scanPage(job->settings, index, [&] { return job->cancelRequested.load() || clientGone(); });
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::lock_guard<std::mutex> lock(mutex_);
    job->pageRunning = false;
    job->touched = Clock::now();
    changed_.notify_all();
    if (result.outcome == PageOutcome::Scanned && job == active_) {
        job->pages++;
        job->lastPage = result.page;
        job->lastPage.fd = -1;
        fprintf(log_, "kdscan serve: page %u of job %s: %u x %u, %s, %llu bytes, %.2fs\n", job->pages,
                job->uuid.c_str(), result.page.width, result.page.height, mediaTypeOf(job->settings.format),
                static_cast<unsigned long long>(result.page.size), seconds);
        fflush(log_);
        if (singlePage(job->settings.source)) endJob(job, "Completed", "JobCompletedSuccessfully");
        JobAnswer page = answer(200, "");
        page.page = result.page;
        page.mediaType = mediaTypeOf(job->settings.format);
        return page;
    }
    if (result.page.fd >= 0) close(result.page.fd);   // finished after the job was ended
    switch (result.outcome) {
    case PageOutcome::Scanned: return answer(404, "the job was cancelled");
    case PageOutcome::NoMorePages:
        endJob(job, "Completed", "JobCompletedSuccessfully");
        return answer(404, "the feeder is empty");
    case PageOutcome::Cancelled:
        if (job->cancelRequested) return answer(404, "the job was cancelled");
        fprintf(log_, "kdscan serve: page %u of job %s cancelled: the client went away\n", index + 1,
                job->uuid.c_str());
        fflush(log_);
        endJob(job, "Aborted", "AbortedBySystem");
        return answer(404, "the client went away");
    case PageOutcome::Failed: break;
    }
    fprintf(log_, "kdscan serve: page %u of job %s failed: %s\n", index + 1, job->uuid.c_str(), result.error.c_str());
    fflush(log_);
    endJob(job, "Aborted", "AbortedBySystem");
    JobAnswer failed = answer(unitNotReady(result.resultCode) ? 409 : 500, result.error);
    failed.resultCode = result.resultCode;
    return failed;
}

JobAnswer JobManager::cancel(const std::string& uuid) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    if (!job) return answer(404, "no such job");
    if (job != active_) return answer(200, "");
    job->cancelRequested = true;
    // The scanner is usable again only once the driver has stopped the page.
    changed_.wait_for(lock, std::chrono::seconds(CancelWaitSeconds), [&] { return !job->pageRunning; });
    endJob(job, "Canceled", "JobCanceledByUser");
    return answer(200, "");
}

bool JobManager::lastPage(const std::string& uuid, JobSummary& summary, ScannedPage& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    if (!job || job->pages == 0) return false;
    job->touched = Clock::now();
    summary = summaryOf(*job);
    page = job->lastPage;
    return true;
}

bool JobManager::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_ != nullptr;
}

unsigned JobManager::pagesOf(const std::string& uuid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    return job ? job->pages : 0;
}

std::string JobManager::activeJob() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_ ? active_->uuid : "";
}

JobSummary JobManager::summaryOf(const Job& job) const {
    JobSummary summary;
    summary.uuid = job.uuid;
    summary.uri = "/eSCL/ScanJobs/" + job.uuid;
    summary.state = job.state;
    summary.reason = job.reason;
    summary.imagesCompleted = job.pages;
    summary.imagesToTransfer = job.state == "Processing" ? 1 : 0;
    summary.ageSeconds =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - job.created).count());
    return summary;
}

std::vector<JobSummary> JobManager::summaries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JobSummary> list;
    if (active_) list.push_back(summaryOf(*active_));
    for (const auto& job : ended_) list.push_back(summaryOf(*job));
    return list;
}

void JobManager::expireAbandoned() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!active_ || active_->pageRunning || Clock::now() - active_->touched < timeout_) return;
    fprintf(log_, "kdscan serve: job %s ended: no request for %llds\n", active_->uuid.c_str(),
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()));
    fflush(log_);
    endJob(active_, "Aborted", "AbortedBySystem");
}

}   // namespace serve
