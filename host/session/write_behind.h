/*
 * Early write-back of a page on its way to a file it will replace.  The
 * page is made durable (fsync) before it is renamed over its destination;
 * left alone, the kernel starts writing it only then, and the whole file
 * goes to the disk while the person waits.  Nudged as the scan goes on, the
 * kernel writes the page behind the driver, and the final fsync waits for
 * the last part only.
 */
#ifndef HOST_SESSION_WRITE_BEHIND_H
#define HOST_SESSION_WRITE_BEHIND_H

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
    void nudge() const;
    void stop();

private:
    int fd_ = -1;
};

}  // namespace host

#endif
