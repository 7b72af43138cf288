/* Scratch files, their registry and the words for what went wrong making them. */
#include "scratch_files.h"

#include <dirent.h>
#include <fcntl.h>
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
struct Slot {
    volatile int used;   // 1 file, 2 directory
    char path[PathRoom];
};
Slot slots[Slots];

int registerPath(const std::string& path, int kind) {
    if (path.size() >= PathRoom) return -1;
    for (int i = 0; i < Slots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = kind;
        return i;
    }
    return -1;
}

void unregister(int& slot) {
    if (slot >= 0) slots[slot].used = 0;
    slot = -1;
}

std::string temporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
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
    std::string pattern = directory + (directory.empty() || directory.back() != '/' ? "/" : "") + ".kdscan-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot write the page: " + fileErrorText(errno, directory));
    fd_ = fd;
    path_ = name.data();
    slot_ = registerPath(path_, 1);
    return true;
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
}

void ScratchFile::remove() {
    closeDescriptor();
    if (!path_.empty()) unlink(path_.c_str());
    unregister(slot_);
    path_.clear();
}

PrivateDirectory::~PrivateDirectory() {
    if (path_.empty()) return;
    // Only scratch files of ours can be in it; they are gone by now, but a
    // driver failure may have left its own file behind.
    if (rmdir(path_.c_str()) != 0) {
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    unlink((path_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(path_.c_str());
    }
    unregister(slot_);
}

bool PrivateDirectory::path(std::string& path, std::string& error) {
    if (path_.empty()) {
        std::string pattern = temporaryRoot() + "/kdscan-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            return fail(error, "cannot make a private directory: " + fileErrorText(errno, temporaryRoot()));
        path_ = name.data();
        slot_ = registerPath(path_, 2);
    }
    path = path_;
    return true;
}

void removeScratchNow() {
    for (int kind = 1; kind <= 2; ++kind)
        for (Slot& slot : slots)
            if (slot.used == kind) {
                if (kind == 1)
                    unlink(slot.path);
                else
                    rmdir(slot.path);
                slot.used = 0;
            }
}

}   // namespace host
