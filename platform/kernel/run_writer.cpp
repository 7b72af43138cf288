/* One thread that writes runs of gathered bytes, in the order they came. */
#include "run_writer.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct Run {
    int handle = 0;
    int fd = -1;
    off_t at = 0;
    size_t first = 0, count = 0;
    char* bytes = nullptr;
};

// Kept for the life of the process and never destroyed: the thread waits
// on it until the process ends, whatever order the statics go in.  The
// runs form a ring: [next, next + waiting) are started and not yet written.
struct Writer {
    std::mutex mutex;
    std::condition_variable changed;
    Run runs[RunsInFlight];
    size_t next = 0, waiting = 0;
    RunFailure failure;
    bool threadStarted = false;
    bool threadFailed = false;   // no thread could be had: runs are written in place
};

Writer& writer() {
    static Writer* only = new Writer;
    return *only;
}

bool write(const Run& run) {
    size_t done = 0;
    return writeAll(run.fd, run.bytes + run.first, run.count, run.at, done);
}

void noteFailure(Writer& w, const Run& run) {
    if (w.failure.handle == 0) w.failure.handle = run.handle;
}

RunFailure takeFailure(Writer& w) {
    const RunFailure failure = w.failure;
    w.failure = RunFailure{};
    return failure;
}

void serve(Writer& w) {
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.changed.wait(lock, [&] { return w.waiting != 0; });
        // the run at `next` is the thread's alone until `waiting` drops
        const Run& run = w.runs[w.next];
        lock.unlock();
        const bool written = write(run);
        lock.lock();
        if (!written) noteFailure(w, run);
        w.next = (w.next + 1) % RunsInFlight;
        --w.waiting;
        w.changed.notify_all();
    }
}

// The thread takes no signals: they are the program's, on its own thread.
bool startThread(Writer& w) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        std::thread(serve, std::ref(w)).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}   // namespace

char* takeRunBuffer(size_t capacity) {
    constexpr size_t HugePage = 2u << 20;
    static char* next = nullptr;
    static size_t left = 0;
    if (left < capacity) {
        // The whole region at once, on a huge page boundary; nothing of it
        // is touched (and so backed) until a run is gathered in it.
        const size_t size = (RunsInFlight + 1) * capacity;
        void* region = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) return new char[capacity];
        next = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(region) + HugePage - 1) & ~(HugePage - 1));
        left = size;
        madvise(next, size, MADV_HUGEPAGE);
    }
    char* buffer = next;
    next += capacity;
    left -= capacity;
    return buffer;
}

bool writeAll(int fd, const char* bytes, size_t count, off_t at, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

RunFailure startRun(int handle, int fd, off_t at, char*& bytes, size_t capacity, size_t first, size_t count) {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (!w.threadStarted && !w.threadFailed) {
        w.threadStarted = startThread(w);
        w.threadFailed = !w.threadStarted;
    }
    w.changed.wait(lock, [&] { return w.waiting < RunsInFlight; });
    Run& run = w.runs[(w.next + w.waiting) % RunsInFlight];
    run.handle = handle;
    run.fd = fd;
    run.at = at;
    run.first = first;
    run.count = count;
    std::swap(run.bytes, bytes);
    if (!bytes) bytes = takeRunBuffer(capacity);
    if (w.threadFailed) {
        if (!write(run)) noteFailure(w, run);
    } else {
        ++w.waiting;
        w.changed.notify_all();
    }
    return takeFailure(w);
}

RunFailure waitForRuns() {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&] { return w.waiting == 0; });
    return takeFailure(w);
}

}   // namespace platform
