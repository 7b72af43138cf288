/*
 * Early write-back of a page on its way to a file it will replace.  The
 * page is made durable (fsync) before it is renamed over its destination;
 * left alone, the kernel starts writing it only then, and the whole file
 * goes to the disk while the person waits.  Nudged as the scan goes on, the
 * kernel writes the page behind the driver, and the final fsync waits for
 * the last part only.  Only what the file's header says the finished page
 * holds is written: a 256-colour page's full-colour lines, beyond it until
 * the page is reduced and the file cut to its length, never go to the disk.
 */
#ifndef HOST_SESSION_WRITE_BEHIND_H
#define HOST_SESSION_WRITE_BEHIND_H

#include <cstdint>
#include <string>

namespace host {

class WriteBehind {
public:
    WriteBehind() = default;
    ~WriteBehind() { stop(); }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Follows the file another writer (the driver) fills by its name.  A
    // file that cannot be opened is simply not nudged.
    void follow(const std::string& path);
    // Starts the write-back of what has been written so far; never waits
    // for the disk.
    void nudge();
    void stop();

private:
    int fd_ = -1;
    uint64_t pageBytes_ = 0;   // the length the header declares; 0 until it is read
};

}  // namespace host

#endif
