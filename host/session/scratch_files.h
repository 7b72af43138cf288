/*
 * Private scratch files and directories of a scan.  Each is made
 * exclusively (never an existing file), locked while its run lives, removed
 * when its owner goes away unless it was placed, and listed in a small fixed registry so that a
 * signal handler can remove what is left without taking a lock or
 * allocating (removeScratchNow is async-signal-safe).
 */
#ifndef HOST_SESSION_SCRATCH_FILES_H
#define HOST_SESSION_SCRATCH_FILES_H

#include <string>

namespace host {

class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // A new empty file ".kdscan-XXXXXX" in directory, open for reading and
    // writing; false with the cause in words.
    bool create(const std::string& directory, std::string& error);
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    void closeDescriptor();
    // Opens it again after another program wrote it by its name.
    bool reopen(std::string& error);
    // The file has been renamed to its destination: nothing to remove.
    void placed();
    // Removes it now.
    void remove();

private:
    std::string path_;
    int fd_ = -1;
    int lockFd_ = -1;   // holds the file's lock while the run lives, whoever has it open for writing
    int slot_ = -1;
};

// A private directory (mode 0700) under $TMPDIR or /tmp, made when first
// asked for and removed, with what is left in it, on destruction.
class PrivateDirectory {
public:
    PrivateDirectory() = default;
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    bool path(std::string& path, std::string& error);

private:
    std::string path_;
    int lockFd_ = -1;
    int slot_ = -1;
};

// Scratch that a killed run left behind: the ".kdscan-XXXXXX" files in
// directory (or the private directories under $TMPDIR) that no live run
// holds locked are removed.  A run locks each of its scratch files and
// directories as it makes them, so only abandoned ones are unlocked.
void sweepAbandonedScratch(const std::string& directory);
void sweepAbandonedPrivateDirectories();

// Removes every registered scratch file, then every registered directory.
void removeScratchNow();

// "permission denied" style words for an errno of file creation, with what to do.
std::string fileErrorText(int error, const std::string& directory);

}   // namespace host

#endif
