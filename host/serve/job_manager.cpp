/* One job at a time, with its pages, its cancel and its timeout. */
#include "job_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "result_codes.h"
#include "serve_limits.h"

namespace serve {

// Runs one scan job at a time and hands its pages to clients as file descriptors. create claims
// the scanner, nextPage scans without the lock and offers the page, and pageSent must report how
// the transfer went before another page is scanned. mutex_ guards the job state, and changed_
// wakes those who wait for a transfer or a running page to end. Endings go through endJob, which
// moves the job from active_ to the front of ended_, where late requests can still find it. A
// watcher thread ends a job whose client has gone quiet.
struct JobManager::Job {
    std::string uuid;
    JobSettings settings;
    std::string state = "Processing";
    std::vector<std::string> reasons = {"JobScanning"};
    unsigned pages = 0;
    // Set while nextPage scans without the lock. It turns away a second nextPage, holds off expiry
    // and is what cancel waits on.
    bool pageRunning = false;
    // The latest page until its client has it whole: a broken transfer
    // leaves it here for the next NextDocument instead of losing the sheet.
    ScannedPage unsent;
    // Set by offer, cleared by pageSent or abort. While it is set the job does not expire and no
    // further page is scanned.
    bool sending = false;
    bool lastScanned = false;   // a single-page job ends once that page is delivered
    // Atomic because the callback given to scanPage reads it without the lock.
    std::atomic<bool> cancelRequested{false};
    Clock::time_point created = Clock::now();
    Clock::time_point touched = Clock::now();
    ScannedPage lastPage;   // geometry only; the file went to the client
};

namespace {

constexpr auto WatchInterval = std::chrono::milliseconds(100);

// Only the feeder can hold more than one sheet, so a job from another source ends with its first
// delivered page.
bool singlePage(Source source) { return source != Source::Feeder; }

JobAnswer answer(int status, const std::string& reason) {
    JobAnswer a;
    a.status = status;
    a.reason = reason;
    return a;
}

// The client may try again shortly.
JobAnswer busyAnswer(const std::string& reason) {
    JobAnswer a = answer(503, reason);
    a.retry = true;
    return a;
}

JobAnswer created(const std::string& uuid) {
    JobAnswer a = answer(201, "");
    a.uuid = uuid;
    return a;
}

// Result codes of a unit that is missing or not ready: the client can put it right.
bool unitNotReady(unsigned code) {
    return code == host::DriverResult::FeederNotReady || code == host::DriverResult::TransparencyNotReady;
}

// A second descriptor of a page file with its own offset, so that each
// transfer reads the whole page whatever became of an earlier one.
int reopen(int fd) {
    // Opening the /proc link makes a new open file description that starts at offset 0; a plain
    // duplicate would share its offset with the job's descriptor.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int copy = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return copy >= 0 ? copy : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}   // namespace

std::string newUuid() {
    std::random_device random;
    unsigned char b[16];
    // Each call to random() yields a wider number, of which the low 8 bits are kept.
    for (unsigned char& byte : b) byte = static_cast<unsigned char>(random());
    // The high four bits become 4 and the low four stay random: 0xAB turns into 0x4B. On the
    // variant byte below, the top two bits become 10, so 0xFF turns into 0xBF.
    b[6] = (b[6] & 0x0F) | 0x40;   // version 4: random
    b[8] = (b[8] & 0x3F) | 0x80;   // the RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating null make 37.
    char text[37];
    snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// watcher_ is the last member declared, so the mutex, the condition and stopping_ exist before its
// thread starts using them.
JobManager::JobManager(ScannerBackend& backend, std::chrono::milliseconds timeout, FILE* log)
    : backend_(backend), timeout_(timeout), log_(log), watcher_([this] { watch(); }) {}

JobManager::~JobManager() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Wakes the watcher from its wait at once; the lock is released first because the watcher
    // needs it to see stopping_ and return.
    changed_.notify_all();
    watcher_.join();
}

void JobManager::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, WatchInterval);
        if (stopping_) break;
        // expireAbandoned takes the same non-recursive mutex itself, so holding it here would
        // deadlock.
        lock.unlock();
        expireAbandoned();
        lock.lock();
    }
}

// With the lock held. Ended jobs are found too, so callers compare the result with active_ to tell
// a live job from a finished one; a job dropped from ended_ is unknown.
std::shared_ptr<JobManager::Job> JobManager::find(const std::string& uuid) const {
    if (active_ && active_->uuid == uuid) return active_;
    for (const auto& job : ended_)
        if (job->uuid == uuid) return job;
    return nullptr;
}

// With the lock held.
void JobManager::endJob(std::shared_ptr<Job> job, const char* state, std::vector<std::string> reasons) {
    // The first ending wins: a job already ended by a cancel keeps its state and reasons when its
    // page comes back later.
    if (job != active_) return;
    job->state = state;
    job->reasons = std::move(reasons);
    // This closes the job's own descriptor only; a transfer still under way reads from the one
    // offer opened for it.
    if (job->unsent.fd >= 0) close(job->unsent.fd);
    job->unsent = ScannedPage();
    active_.reset();
    backend_.endJob();
    ended_.push_front(job);
    while (ended_.size() > RememberedJobs) ended_.pop_back();
    changed_.notify_all();
}

// The last reason is the specific one, so callers put it at the end: {"AbortedBySystem",
// "MediaJam"} reads "the job was ended: MediaJam". back() needs a list that is not empty.
std::string JobManager::endedReason(const Job& job) {
    if (job.state == "Canceled") return "the job was cancelled";
    if (job.state == "Aborted") return "the job was ended: " + job.reasons.back();
    return "the job has no more pages";
}

JobAnswer JobManager::create(const JobSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) return answer(503, "the scanner is busy with another job; try again when it has ended");
    // The settings are installed before the job exists, so a refusal leaves the scanner free for
    // the next create.
    const std::string refusal = backend_.install(settings.params);
    if (!refusal.empty()) return answer(409, refusal);
    active_ = std::make_shared<Job>();
    active_->uuid = newUuid();
    active_->settings = settings;
    fault_.clear();   // the user tries again
    return created(active_->uuid);
}

JobAnswer JobManager::nextPage(const std::string& uuid) {
    std::shared_ptr<Job> job;
    unsigned index = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        job = find(uuid);
        if (!job) return answer(404, "no such job");
        job->touched = Clock::now();
        if (job != active_) return answer(404, endedReason(*job));
        if (job->pageRunning) return busyAnswer("a page of this job is being scanned");
        // The client asks again before the last transfer has been settled: wait for its outcome.
        changed_.wait_for(lock, std::chrono::seconds(SendSettleSeconds),
                          [&] { return !job->sending || job != active_; });
        // The wait released the lock, so the job may have been ended meanwhile by a cancel or by
        // pageSent after its single page.
        if (job != active_) return answer(404, endedReason(*job));
        if (job->sending) return busyAnswer("the last page of this job is still being sent");
        if (job->unsent.fd >= 0) return offer(*job, "again");
        job->pageRunning = true;
        // Zero-based: with two pages already given, index is 2 and the log calls it page 3.
        index = job->pages;
    }
    const auto started = Clock::now();
    // The scan runs without the lock so that cancel, the status calls and the watcher can go on;
    // pageRunning keeps the job reserved meanwhile.
    PageResult result = backend_.scanPage(job->settings, index, [&] { return job->cancelRequested.load(); });
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A unit that is not ready may be jammed or merely empty; its state tells which (asked without the lock).
    const bool jammed =
        result.outcome == PageOutcome::Failed && unitNotReady(result.resultCode) && backend_.state().feederJammed;

    std::lock_guard<std::mutex> lock(mutex_);
    job->pageRunning = false;
    job->touched = Clock::now();
    // Wakes a waiting cancel, which gets the lock only after this method has returned.
    changed_.notify_all();
    // The job can be over already if cancel gave up its wait before the page finished; the page is
    // then closed below instead of offered.
    if (result.outcome == PageOutcome::Scanned && job == active_) {
        job->pages++;
        job->lastPage = result.page;
        // lastPage outlives the transfer, so it must not carry a descriptor number that will be
        // closed and may be reused.
        job->lastPage.fd = -1;
        job->unsent = result.page;
        job->lastScanned = singlePage(job->settings.source);
        fault_.clear();
        fprintf(log_, "kdscan serve: page %u of job %s: %u x %u, %s, %llu bytes, %.2fs\n", job->pages,
                job->uuid.c_str(), result.page.width, result.page.height, mediaTypeOf(job->settings.format),
                static_cast<unsigned long long>(result.page.size), seconds);
        fflush(log_);
        return offer(*job, "");
    }
    if (result.page.fd >= 0) close(result.page.fd);   // finished after the job was ended
    switch (result.outcome) {
    case PageOutcome::Scanned: return answer(404, "the job was cancelled");
    case PageOutcome::NoMorePages:
        endJob(job, "Completed", {"JobCompletedSuccessfully"});
        return answer(404, "the feeder is empty");
    case PageOutcome::Cancelled:
        // The waiting cancel ends the job itself as Canceled; ending it here would record Aborted
        // first.
        if (job->cancelRequested) return answer(404, "the job was cancelled");
        endJob(job, "Aborted", {"AbortedBySystem", "JobCanceledAtDevice"});
        return answer(404, "the page was cancelled at the scanner");
    case PageOutcome::Failed: break;
    }
    fprintf(log_, "kdscan serve: page %u of job %s failed: %s\n", index + 1, job->uuid.c_str(), result.error.c_str());
    fflush(log_);
    const bool notReady = unitNotReady(result.resultCode);
    // A jam is also a unit that is not ready, so it is tested first; both are answered with 409
    // and leave no fault.
    endJob(job, "Aborted",
           {"AbortedBySystem", jammed     ? "MediaJam"
                               : notReady ? "ResourcesAreNotReady"
                                          : "ErrorsDetected"});
    // A unit that is not ready is the user's to put right; anything else is the scanner's fault and shows in its
    // status.
    if (!notReady) {
        fault_.reason = result.error;
        fault_.since = Clock::now();
    }
    JobAnswer failed = answer(notReady ? 409 : 500, result.error);
    failed.resultCode = result.resultCode;
    return failed;
}

// With the lock held: the job's unsent page on a descriptor of its own.
JobAnswer JobManager::offer(Job& job, const char* again) {
    const int fd = reopen(job.unsent.fd);
    if (fd < 0) return answer(500, std::string("the page cannot be read again: ") + std::strerror(errno));
    if (*again) {
        fprintf(log_, "kdscan serve: page %u of job %s offered again\n", job.pages, job.uuid.c_str());
        fflush(log_);
    }
    job.sending = true;
    JobAnswer page = answer(200, "");
    page.page = job.unsent;
    page.page.fd = fd;
    page.mediaType = mediaTypeOf(job.settings.format);
    return page;
}

void JobManager::pageSent(const std::string& uuid, bool delivered) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    // Ignores a report with no transfer pending, such as a second one or one that comes after
    // abort.
    if (!job || !job->sending) return;
    job->sending = false;
    job->touched = Clock::now();
    changed_.notify_all();
    if (job != active_) return;
    if (!delivered) {
        fprintf(log_, "kdscan serve: page %u of job %s did not reach its client; it is kept for the next request\n",
                job->pages, job->uuid.c_str());
        fflush(log_);
        return;
    }
    close(job->unsent.fd);
    // Forgets the closed descriptor, so that endJob does not close the same number again.
    job->unsent = ScannedPage();
    if (job->lastScanned) endJob(job, "Completed", {"JobCompletedSuccessfully"});
}

void JobManager::abort(const std::string& uuid, const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    if (!job || job != active_) return;
    fprintf(log_, "kdscan serve: job %s ended: %s\n", job->uuid.c_str(), why.c_str());
    fflush(log_);
    // Makes a later pageSent for this transfer return without effect.
    job->sending = false;
    endJob(job, "Aborted", {"AbortedBySystem", "ErrorsDetected"});
}

ScannerFault JobManager::fault() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The steady clock keeps the age right when the system time is changed.
    if (fault_.reason.empty() || Clock::now() - fault_.since > std::chrono::seconds(FaultShownSeconds))
        return ScannerFault();
    return {fault_.reason};
}

JobAnswer JobManager::cancel(const std::string& uuid) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    if (!job) return answer(404, "no such job");
    // Cancelling a job that has already ended succeeds and changes nothing, so a repeated request
    // does no harm.
    if (job != active_) return answer(200, "");
    // Set before the wait, which releases the lock: the running scan sees it through its callback
    // and can stop.
    job->cancelRequested = true;
    // The scanner is usable again only once the driver has stopped the page.
    changed_.wait_for(lock, std::chrono::seconds(CancelWaitSeconds), [&] { return !job->pageRunning; });
    endJob(job, "Canceled", {"JobCanceledByUser"});
    return answer(200, "");
}

bool JobManager::lastPage(const std::string& uuid, JobSummary& summary, ScannedPage& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job = find(uuid);
    if (!job || job->pages == 0) return false;
    // Asking for the geometry counts as a sign of life and puts off the expiry.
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
    summary.reasons = job.reasons;
    summary.imagesCompleted = job.pages;
    // A flag rather than a count: a job in progress reports 1 because how many sheets remain is
    // not known here.
    summary.imagesToTransfer = job.state == "Processing" ? 1 : 0;
    summary.ageSeconds =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - job.created).count());
    return summary;
}

std::vector<JobSummary> JobManager::summaries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JobSummary> list;
    // The active job comes first, then the ended ones from newest to oldest, since endJob pushes
    // to the front.
    if (active_) list.push_back(summaryOf(*active_));
    for (const auto& job : ended_) list.push_back(summaryOf(*job));
    return list;
}

void JobManager::expireAbandoned() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A long scan or a slow transfer does not count as silence; the time runs from the last touch,
    // which both renew when they finish.
    if (!active_ || active_->pageRunning || active_->sending || Clock::now() - active_->touched < timeout_) return;
    fprintf(log_, "kdscan serve: job %s ended: no request for %llds\n", active_->uuid.c_str(),
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()));
    fflush(log_);
    endJob(active_, "Aborted", {"AbortedBySystem"});
}

}   // namespace serve
