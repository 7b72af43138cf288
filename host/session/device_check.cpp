/* Checking a device path before it is installed. */
#include "device_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "failure.h"
#include "page_placement.h"

namespace host {

namespace {

// Explains from the file system why a chosen device path cannot be used. checkDevicePath stats the
// target, then compares its type with what the choice needs, a socket or a character device.
// missingPart supplies the path to name when nothing is there, and kindOfFile the words for a
// wrong type.
const char* kindOfFile(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    return "not a device";
}

// The missing part of a path: the path itself, or the first directory on the way that is not there.
std::string missingPart(const std::string& path) {
    std::string directory = directoryOf(path);
    std::string missing = path;
    struct stat info;
    // Climbs while the parent is missing as well. For /dev/a/b with no /dev/a it steps to /dev,
    // finds that, and returns /dev/a. An error other than ENOENT also ends the climb, since it
    // does not prove the directory absent.
    while (directory != "." && directory != "/" && stat(directory.c_str(), &info) != 0 && errno == ENOENT) {
        missing = directory;
        directory = directoryOf(directory);
    }
    return missing;
}

}   // namespace

bool checkDevicePath(const DeviceChoice& choice, std::string& error) {
    if (choice.kind == DeviceKind::BuiltIn) return true;
    const bool socket = choice.kind == DeviceKind::Socket;
    struct stat info;
    // stat follows symbolic links, so a link to a character device is judged by the device it
    // leads to.
    if (stat(choice.target.c_str(), &info) != 0) {
        // Saved at once, because the calls that build the message may change errno.
        const int why = errno;
        if (why == ENOENT) {
            const std::string missing = missingPart(choice.target);
            return fail(error, "cannot use the device " + choice.text + ": " + missing + ": no such file or directory" +
                                   (socket ? " (start kdscan-sim --listen " + choice.target + " first)"
                                           : " (see ls /dev, or kdscan -L)"));
        }
        return fail(error, "cannot use the device " + choice.text + ": " + choice.target + ": " + std::strerror(why));
    }
    if (socket && !S_ISSOCK(info.st_mode))
        return fail(error, "cannot use the device " + choice.text + ": " + choice.target + " is not a socket but " +
                               kindOfFile(info.st_mode));
    if (!socket && !S_ISCHR(info.st_mode))
        return fail(error, "cannot use the device " + choice.text + ": " + choice.target +
                               " is not a character device but " + kindOfFile(info.st_mode) +
                               "; give the scanner's device (a serial line such as /dev/ttyS0), or unix:PATH");
    return true;
}

}   // namespace host
