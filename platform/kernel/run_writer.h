/*
 * The writer of gathered runs (files.cpp): runs are given to the file
 * system by a thread of their own while the caller goes on to gather the
 * next.  A page written a row at a time otherwise waits in the kernel's
 * write path for each megabyte it has gathered; here that work overlaps
 * with making the rows.  A few runs may wait for the thread, so that a
 * caller whose rows come unevenly need not wait on each one; they are
 * written one at a time in the order they were started, so the file sees
 * the same writes in the same order as if they were made in place.
 */
#ifndef PLATFORM_KERNEL_RUN_WRITER_H
#define PLATFORM_KERNEL_RUN_WRITER_H

#include <sys/types.h>

#include <cstddef>

namespace platform {

// The runs that may wait for the thread at once: with the one being
// gathered, the unwritten bytes are at most one more run than this.
constexpr size_t RunsInFlight = 3;

// The first run since the last wait that the file system took less of.
struct RunFailure {
    int handle = 0;   // 0: none failed
};

// A buffer of `capacity` bytes to gather runs in, the process's for good.
// The caller's and the writer's together are never more than
// RunsInFlight + 1; they come from one region that the kernel may back with
// huge pages, as a page written a megabyte at a time would otherwise take a
// page fault for every 4 KB of each new buffer.
char* takeRunBuffer(size_t capacity);

// Writes `count` bytes from `first` in `bytes` at `at` in `fd`, behind the
// caller, and hands back in `bytes` another buffer of `capacity` bytes to
// gather the next run in.  Waits only while RunsInFlight runs are waiting
// already.  Reports a run before it that has failed since the last report.
RunFailure startRun(int handle, int fd, off_t at, char*& bytes, size_t capacity, size_t first, size_t count);

// Waits until every run started is in the file; reports a run that has
// failed since the last report.
RunFailure waitForRuns();

// Writes all of `count` bytes at `at`, as far as the file system takes them
// (`done`): false when it took less.
bool writeAll(int fd, const char* bytes, size_t count, off_t at, size_t& done);

}   // namespace platform

#endif
