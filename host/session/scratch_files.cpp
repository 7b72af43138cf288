/* Scratch files, their registry and the words for what went wrong making them. */
#include "scratch_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"

namespace host {

namespace {

// Room for the paths a job holds at once (a page's scan file, its encoded
// form, a document, the private directory).
constexpr int Slots = 8;
constexpr size_t PathRoom = 4096;
enum SlotKind : int { Free = 0, File = 1, Directory = 2 };
struct Slot {
    volatile int used;   // a SlotKind
    char path[PathRoom];
};
Slot slots[Slots];

int registerPath(const std::string& path, int kind) {
    // A path that does not fit is refused, not cut short, since a shortened path could name
    // something else. The owner can still remove its file through its own path_.
    if (path.size() >= PathRoom) return -1;
    for (int i = 0; i < Slots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        // The kind is stored after the path is copied, because a nonzero value is what makes
        // removeScratchNow act on the slot.
        slots[i].used = kind;
        return i;
    }
    return -1;
}

void unregister(int& slot) {
    if (slot >= 0) slots[slot].used = Free;
    slot = -1;
}

constexpr const char* ScratchPrefix = ".kdscan-";   // a scratch file beside an output
constexpr const char* PrivatePrefix = "kdscan-";    // a private directory under $TMPDIR
constexpr size_t RandomPartLength = 6;              // the XXXXXX of mkstemp and mkdtemp

// Takes the lock of a scratch file or directory just made.  A sweep by
// another run may have found it unlocked in the moment between making and
// locking and removed it; the lock is taken only once the sweep is done,
// and the name then no longer names what was locked, so the caller makes
// another.  -1 with errno on failure, -2 when it was swept.
int lockFresh(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat locked, named;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &locked) != 0) {
        const int why = errno;
        close(fd);
        errno = why;
        return -1;
    }
    if (stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino || named.st_dev != locked.st_dev) {
        close(fd);
        return -2;
    }
    return fd;
}

bool isScratchName(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return std::strncmp(name, prefix, length) == 0 && std::strlen(name) == length + RandomPartLength;
}

void removeTree(const std::string& directory) {
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                unlink((directory + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(directory.c_str());
}

// Removes path when no live run holds its lock; the lock is held while it goes.
void removeIfAbandoned(const std::string& path, bool isDirectory) {
    const int fd = open(path.c_str(), (isDirectory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() &&
        (isDirectory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (isDirectory)
            removeTree(path);
        else
            unlink(path.c_str());
    }
    close(fd);
}

void sweep(const std::string& directory, const char* prefix, bool directories) {
    DIR* d = opendir(directory.c_str());
    if (!d) return;
    std::vector<std::string> found;
    while (dirent* e = readdir(d))
        if (isScratchName(e->d_name, prefix)) found.push_back(directory + "/" + e->d_name);
    closedir(d);
    for (const std::string& path : found) removeIfAbandoned(path, directories);
}

std::string temporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    // As with the settings directory, only an absolute path is accepted.
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

}   // namespace

std::string fileErrorText(int error, const std::string& directory) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "you may not create files in " + directory + " (permission denied); choose a directory you can write to";
    case EROFS: return directory + " is on a read-only file system; choose another directory";
    case ENOENT: return "the directory " + directory + " does not exist; create it or choose another";
    case ENOTDIR: return directory + " is not a directory";
    case ENOSPC:
        return "no space left on the file system of " + directory + "; free some space or choose another directory";
    case EDQUOT: return "your disk quota on the file system of " + directory + " is used up; free some space";
    case ENAMETOOLONG: return "the name is too long for the file system of " + directory;
    case EMFILE:
    case ENFILE: return "too many files are open; close some programs and try again";
    default: return std::string(std::strerror(error)) + " in " + directory;
    }
}

ScratchFile::~ScratchFile() { remove(); }

bool ScratchFile::create(const std::string& directory, std::string& error) {
    remove();
    const std::string pattern = directory + (directory.empty() || directory.back() != '/' ? "/" : "") + ScratchPrefix +
                                std::string(RandomPartLength, 'X');
    for (;;) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return fail(error, "cannot write the page: " + fileErrorText(errno, directory));
        const int lock = lockFresh(name.data(), O_RDONLY);
        if (lock == -2) {
            close(fd);
            continue;
        }
        if (lock < 0) {
            const int why = errno;
            close(fd);
            unlink(name.data());
            return fail(error, "cannot write the page: " + fileErrorText(why, directory));
        }
        fd_ = fd;
        lockFd_ = lock;
        path_ = name.data();
        slot_ = registerPath(path_, File);
        return true;
    }
}

void ScratchFile::closeDescriptor() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool ScratchFile::reopen(std::string& error) {
    closeDescriptor();
    fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return fail(error, "cannot open the page's scratch file again: " + std::string(std::strerror(errno)));
    return true;
}

void ScratchFile::placed() {
    closeDescriptor();
    unregister(slot_);
    path_.clear();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

void ScratchFile::remove() {
    closeDescriptor();
    if (!path_.empty()) unlink(path_.c_str());
    unregister(slot_);
    path_.clear();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

PrivateDirectory::~PrivateDirectory() {
    if (path_.empty()) return;
    // Only scratch files of ours can be in it; they are gone by now, but a
    // driver failure may have left its own file behind.
    if (rmdir(path_.c_str()) != 0) removeTree(path_);
    unregister(slot_);
    if (lockFd_ >= 0) close(lockFd_);
}

bool PrivateDirectory::path(std::string& path, std::string& error) {
    while (path_.empty()) {
        const std::string pattern = temporaryRoot() + "/" + PrivatePrefix + std::string(RandomPartLength, 'X');
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            return fail(error, "cannot make a private directory: " + fileErrorText(errno, temporaryRoot()));
        const int lock = lockFresh(name.data(), O_RDONLY | O_DIRECTORY);
        if (lock == -2) continue;
        if (lock < 0) {
            const int why = errno;
            rmdir(name.data());
            return fail(error, "cannot make a private directory: " + fileErrorText(why, temporaryRoot()));
        }
        lockFd_ = lock;
        path_ = name.data();
        slot_ = registerPath(path_, Directory);
    }
    path = path_;
    return true;
}

void sweepAbandonedScratch(const std::string& directory) { sweep(directory, ScratchPrefix, false); }

void sweepAbandonedPrivateDirectories() { sweep(temporaryRoot(), PrivatePrefix, true); }

void removeScratchNow() {
    for (int kind : {File, Directory})
        for (Slot& slot : slots)
            if (slot.used == kind) {
                if (kind == File)
                    unlink(slot.path);
                else
                    rmdir(slot.path);
                slot.used = Free;
            }
}

}   // namespace host
