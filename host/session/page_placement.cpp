/* Renaming or copying a finished output into place. */
#include "page_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"

namespace host {

namespace {

// Decides how a finished output reaches its destination, then carries that out. planDestination
// fills a Destination, choosing By::Rename for a regular or new file and By::Copy for anything
// else; the caller makes its scratch file in the chosen scratchDirectory, and placeScratch acts on
// both. The copy path runs through openForCopy, copyInto and writeAll, which ask keepGoing so that
// a stalled device or pipe can be given up. newFileMode can read the umask only by setting it, so
// it puts the old value back at once.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const char* data, size_t count, const std::function<bool()>& keepGoing, std::string& error,
              const std::string& shown) {
    // A write may take only part of the block: if a pipe takes 4096 of 65536 bytes, data moves on
    // by 4096 and 61440 remain.
    while (count > 0) {
        const ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR) {
            // A signal that interrupts a blocked write is the chance to ask whether to stop;
            // otherwise the same bytes are tried again.
            if (keepGoing && !keepGoing()) return fail(error, "stopped while writing to " + shown);
            continue;
        }
        if (n < 0) {
            // EPIPE is seen here only if SIGPIPE does not end the process first.
            error = errno == EPIPE ? "the reader of " + shown + " went away"
                                   : "cannot write to " + shown + ": " + std::strerror(errno);
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool copyInto(int from, int to, const std::function<bool()>& keepGoing, const std::string& shown, std::string& error) {
    // The descriptor may stand at the end after the page was written, so the copy starts by
    // rewinding it.
    if (lseek(from, 0, SEEK_SET) != 0)
        return fail(error, std::string("cannot read the finished page: ") + std::strerror(errno));
    std::vector<char> block(1 << 16);
    for (;;) {
        if (keepGoing && !keepGoing()) return fail(error, "stopped while writing to " + shown);
        const ssize_t n = read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(error, std::string("cannot read the finished page: ") + std::strerror(errno));
        if (n == 0) return true;
        if (!writeAll(to, block.data(), static_cast<size_t>(n), keepGoing, error, shown)) return false;
    }
}

constexpr int ReaderWaitMs = 50;   // how often a FIFO with no reader is tried again

// Opens a device or FIFO for the copy.  A FIFO's open would block until a
// reader comes, and a signal only restarts it; it is opened without blocking
// instead, tried again while no reader is there, and given up as soon as
// keepGoing says stop.
bool openForCopy(const Destination& d, const std::function<bool()>& keepGoing, int& fd, std::string& error) {
    struct stat info;
    // stat follows links, so a link to a FIFO counts as one. If stat fails, the plain open below
    // reports the cause.
    const bool fifo = stat(d.path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    if (!fifo) {
        // There is no O_CREAT or O_TRUNC, and O_NOCTTY keeps a terminal from becoming the
        // controlling one.
        fd = open(d.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(error, "cannot open " + d.shown + ": " + std::strerror(errno));
        return true;
    }
    for (;;) {
        fd = open(d.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) break;
        // ENXIO is how a non-blocking, write-only open says that the FIFO has no reader yet; other
        // errors except EINTR are final.
        if (errno != ENXIO && errno != EINTR)
            return fail(error, "cannot open " + d.shown + ": " + std::strerror(errno));
        if (keepGoing && !keepGoing()) return fail(error, "stopped while waiting for a reader of " + d.shown);
        usleep(ReaderWaitMs * 1000);
    }
    // Blocking mode is restored because writeAll treats EAGAIN from a full pipe as a failure.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // The text is taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        close(fd);
        return fail(error, "cannot write to " + d.shown + ": " + why);
    }
    return true;
}

}   // namespace

// "page.tif" gives ".", "/page.tif" gives "/" and "out/page.tif" gives "out".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool planDestination(const std::string& path, int fd, PrivateDirectory& privateDirectory, Destination& d,
                     std::string& error, bool replaceWriteProtected) {
    d = Destination();
    // d.path stays empty here, which tells placeScratch to use the caller's fd without opening or
    // closing it.
    if (path.empty()) {
        d.by = Destination::By::Copy;
        d.fd = fd;
        d.shown = "standard output";
        return privateDirectory.path(d.scratchDirectory, error);
    }
    d.shown = path;
    std::string target = path;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
        // Replace the file the link names, not the link.
        if (char* real = realpath(path.c_str(), nullptr)) {
            // From here on the directory, mode and name checks apply to the real file, and the
            // scratch file is made beside it rather than beside the link.
            target = real;
            std::free(real);
        }
    }
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return fail(error, path + " is a directory; give a file name");
        if (!S_ISREG(info.st_mode)) {
            d.by = Destination::By::Copy;
            d.path = target;
            return privateDirectory.path(d.scratchDirectory, error);
        }
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644. placeScratch
        // gives them to the replacement.
        d.mode = info.st_mode & 07777;
        // A rename needs write permission on the directory, not on the file, so it would not stop
        // at a read-only file by itself.
        if (!replaceWriteProtected && access(target.c_str(), W_OK) != 0 && errno == EACCES) {
            char mode[8];
            snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(d.mode));
            return fail(
                error,
                "not replacing " + path + ": it is write-protected (mode " + mode +
                    "); make it writable or choose another name (kdscan scan and convert replace it with --force)");
        }
    } else if (errno == ENAMETOOLONG) {
        return fail(error, "the name " + path.substr(0, 40) + "... is too long for the file system");
    } else {
        // Other stat failures count as a name not yet taken; the directory check below reports a
        // missing or unreachable directory.
        d.mode = newFileMode();
    }
    const std::string directory = directoryOf(target);
    struct stat dir;
    if (stat(directory.c_str(), &dir) != 0)
        return fail(error, "cannot write " + path + ": " + fileErrorText(errno, directory));
    if (!S_ISDIR(dir.st_mode)) return fail(error, "cannot write " + path + ": " + directory + " is not a directory");
    // The limit holds for one path component, so only the base name is measured. A result of -1
    // means no limit or no answer, and the check is skipped.
    const long nameMax = pathconf(directory.c_str(), _PC_NAME_MAX);
    const std::string base = baseNameOf(target);
    if (nameMax > 0 && base.size() > static_cast<size_t>(nameMax))
        return fail(error, "the file name " + base.substr(0, 40) + "... is too long: " + std::to_string(base.size()) +
                               " bytes, where the file system of " + directory + " allows " + std::to_string(nameMax) +
                               "; choose a shorter name");
    d.by = Destination::By::Rename;
    d.path = target;
    // The scratch file shares the target's directory because rename cannot cross file systems.
    d.scratchDirectory = directory;
    return true;
}

bool placeScratch(ScratchFile& scratch, const Destination& d, const std::function<bool()>& keepGoing,
                  std::string& error, const std::function<bool()>& waitForReader) {
    if (d.by == Destination::By::Rename) {
        // Mode and content are settled before the rename, so the final name does not appear with
        // the wrong permissions or with data not yet flushed.
        if (fchmod(scratch.fd(), d.mode) != 0 || fsync(scratch.fd()) != 0)
            return fail(error, "cannot finish " + d.shown + ": " + fileErrorText(errno, d.scratchDirectory));
        if (rename(scratch.path().c_str(), d.path.c_str()) != 0)
            return error =
                       "cannot put the page in place as " + d.shown + ": " + fileErrorText(errno, directoryOf(d.path)),
                   false;
        scratch.placed();
        return true;
    }
    int to = d.fd;
    if (!d.path.empty() && !openForCopy(d, waitForReader ? waitForReader : keepGoing, to, error)) return false;
    const bool ok = copyInto(scratch.fd(), to, keepGoing, d.shown, error);
    // close runs even after a failed copy, but its error is reported only if the copy succeeded,
    // so the first cause is not overwritten. A delayed write error may first show up here.
    if (!d.path.empty() && close(to) != 0 && ok)
        return fail(error, "cannot finish writing " + d.shown + ": " + std::strerror(errno));
    // After a failure the scratch file is left for the caller.
    if (ok) scratch.remove();
    return ok;
}

}   // namespace host
