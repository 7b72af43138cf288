/*
 * Placing a finished output where the person asked for it.  A regular file
 * (or a name not yet taken) is replaced at once by renaming a scratch file
 * made beside it, so it holds either its old content or the whole new one;
 * a device, a FIFO or a descriptor (standard output, a pipe) cannot be
 * renamed over, so the finished scratch file, made in a private directory,
 * is copied to it.  Nothing that is not a regular file is ever truncated or
 * removed.
 */
#ifndef HOST_SESSION_PAGE_PLACEMENT_H
#define HOST_SESSION_PAGE_PLACEMENT_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "scratch_files.h"

namespace host {

struct Destination {
    enum class By { Rename, Copy } by = By::Rename;
    std::string path;   // the file to rename over or copy into; "" = fd
    int fd = -1;
    std::string scratchDirectory;   // where the scratch files of this destination are made
    mode_t mode = 0644;             // of a new or replaced regular file
    std::string shown;              // the name in messages
};

// Decides how the output reaches `path` (or fd when path is empty); false
// with the cause for a directory, a missing directory, a name too long, and
// (unless replaceWriteProtected) a file its owner made read-only: the rename
// would replace it where the directory allows, so kdscan refuses as cp does.
bool planDestination(const std::string& path, int fd, PrivateDirectory& privateDirectory, Destination& destination,
                     std::string& error, bool replaceWriteProtected = false);

// Puts the finished scratch file in place; keepGoing is asked between the
// blocks of a copy, and waitForReader (else keepGoing) while a FIFO has no
// reader.  False with the cause; the scratch file then stays the caller's to
// remove.
bool placeScratch(ScratchFile& scratch, const Destination& destination, const std::function<bool()>& keepGoing,
                  std::string& error, const std::function<bool()>& waitForReader = nullptr);

std::string directoryOf(const std::string& path);

}   // namespace host

#endif
