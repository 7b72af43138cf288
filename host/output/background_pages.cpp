/* The document's thread for finishing pages. */
#include "background_pages.h"

#include <chrono>

#include "failure.h"

namespace host::output {

// Tasks pass from the caller's thread to one worker through a queue under one mutex, and a single
// condition variable announces changes in both directions. post starts the worker with the first
// task, run executes tasks unlocked, and drain waits until the queue is empty and nothing runs.
// The destructor gives up the mutex before joining, because run needs it to see stopping_.
BackgroundPages::~BackgroundPages() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundPages::waitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                                const WhileWaiting& whileWaiting) {
    while (!ready()) {
        if (changed_.wait_for(lock, std::chrono::milliseconds(100), ready)) return;
        if (whileWaiting) {
            // The callback runs unlocked so the worker can go on meanwhile; ready() is then tested
            // again under the lock.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
}

bool BackgroundPages::post(Task task, const WhileWaiting& whileWaiting, std::string& why) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A task the idle worker has not yet taken still counts in tasks_, hence the extra place: with
    // a limit of 1, a task is admitted below 2 when idle and below 1 when busy.
    waitUntil(
        lock, [this] { return !failure_.empty() || tasks_.size() < waitingAtMost_ + (busy_ ? 0 : 1); }, whileWaiting);
    if (!failure_.empty()) return fail(why, failure_);
    tasks_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool BackgroundPages::drain(const WhileWaiting& whileWaiting, std::string& why) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitUntil(
        lock, [this] { return !failure_.empty() || (tasks_.empty() && !busy_); }, whileWaiting);
    return failure_.empty() || fail(why, failure_);
}

void BackgroundPages::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string why;
        const bool ok = task(why);
        lock.lock();
        busy_ = false;
        if (!ok) {
            // An empty failure_ means no failure, so a task that gives no reason still needs a
            // text here.
            failure_ = why.empty() ? "a page could not be finished" : why;
            tasks_.clear();
        }
        changed_.notify_all();
    }
}

}   // namespace host::output
