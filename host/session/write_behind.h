/*
 * Early write-back of a page on its way to a file it will replace.  The
 * page is made durable (fsync) before it is renamed over its destination;
 * left alone, the kernel starts writing it only then, and the whole page
 * goes to the disk, and through the disk's own cache, while the person
 * waits.  Nudged as the scan goes on, a thread of its own has the kernel
 * write the page behind the driver and, every few megabytes, waits for the
 * disk to hold what has been written (fdatasync), so that the final fsync
 * waits for the last part only.  The scan itself never waits for the disk
 * here.  Only what the file's header says the finished page holds is
 * written: a 256-colour page's full-colour lines, beyond it until the page
 * is reduced and the file cut to its length, never go to the disk.
 */
#ifndef HOST_SESSION_WRITE_BEHIND_H
#define HOST_SESSION_WRITE_BEHIND_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace host {

class WriteBehind {
public:
    WriteBehind() = default;
    ~WriteBehind() { end(); }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Follows the file another writer (the driver) fills by its name.  A
    // file that cannot be opened is simply not written behind.
    void follow(const std::string& path);
    // Asks for the write-back of what has been written so far; returns at once.
    void nudge();
    // The writer is done: the thread stops after what it is doing, which
    // the caller's fsync would wait for anyway.  Does not wait.
    void finish();

private:
    void writeBack();
    void writeBackOnce(uint64_t nudges);
    void end();

    int fd_ = -1;
    uint64_t pageBytes_ = 0;      // the length the header declares; 0 until it is read
    uint64_t nudges_ = 0;         // asked for so far (under mutex_)
    uint64_t syncedNudges_ = 0;   // the thread's: the nudges at the last fdatasync
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable asked_;
    bool finishing_ = false;
};

}   // namespace host

#endif
