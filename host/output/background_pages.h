/*
 * The pages of a document finished on a thread of their own, one after
 * another in the order they came, so that the caller goes on (the scan of
 * the next page) while the last one is finished (its text read).  At most
 * `waitingAtMost` pages wait behind the one being finished: beyond that the
 * caller waits, which bounds the pages held in memory.  The first failure
 * is kept; the pages behind it are dropped and every later call returns it.
 * The caller's callbacks run on the caller's thread only: while it waits it
 * is called back every tenth of a second, to show how the work goes.
 */
#ifndef HOST_OUTPUT_BACKGROUND_PAGES_H
#define HOST_OUTPUT_BACKGROUND_PAGES_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace host::output {

class BackgroundPages {
public:
    using Task = std::function<bool(std::string& why)>;
    using WhileWaiting = std::function<void()>;

    explicit BackgroundPages(size_t waitingAtMost) : waitingAtMost_(waitingAtMost) {}
    // Lets the page being finished end and drops the waiting ones.
    ~BackgroundPages();
    BackgroundPages(const BackgroundPages&) = delete;
    BackgroundPages& operator=(const BackgroundPages&) = delete;

    // Queues the task; false with an earlier task's failure.
    bool post(Task task, const WhileWaiting& whileWaiting, std::string& why);
    // Waits until every task queued has run; false with the first failure.
    bool drain(const WhileWaiting& whileWaiting, std::string& why);

private:
    void run();
    // Waits, calling whileWaiting, until ready() holds; the lock is held.
    void waitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                   const WhileWaiting& whileWaiting);

    const size_t waitingAtMost_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool busy_ = false, stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

}   // namespace host::output

#endif
