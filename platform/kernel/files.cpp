/*
 * The kernel's file calls on the host's own paths, over the shared DOS
 * handle table.  Sharing is checked by file identity, so another name for
 * an exclusively open file is refused too.
 *
 * Writes that continue one another (upwards, or downwards as a bottom-up
 * bitmap is written) are gathered into one run of about a megabyte and given
 * to the file system at once, by a thread of its own (run_writer.h) while
 * the next run is gathered: a page written a row at a time would otherwise
 * spend half its time in the kernel's write path.  Every run is in the file
 * before anything could see the file without it: a read of the file, a
 * write elsewhere, a length query or change, a close.  A run is only
 * gathered while the file system has room for it several times over, so a
 * full disk still shortens the very write that does not fit, as before;
 * should the room go in the meantime, the handle's next call, or its close,
 * reports the failure.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>

#include "dos_handles.h"
#include "faults.h"
#include "platform/kernel.h"
#include "run_writer.h"

namespace {

// Bits 0 and 1 of a style choose the access, bits 4 to 6 the sharing mode. The sharing bits form
// one value, so it is compared whole: 0x12 means exclusive with read and write.
constexpr UINT AccessMask = 0x0003;
constexpr UINT ShareMask = 0x0070;

// Any error not listed here, a full disk for instance, comes out as access denied.
UINT dosErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return DOSERR_FILE_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOSERR_TOO_MANY_OPEN;
    default: return DOSERR_ACCESS_DENIED;
    }
}

// A NULL info is allowed, since _lopen and _lcreat have none to fill. A path too long for
// szPathName is cut to fit with its terminator.
void describe(OFSTRUCT* info, LPCSTR path, UINT error) {
    if (info == NULL) return;
    info->cBytes = sizeof(OFSTRUCT);
    info->fFixedDisk = 1;
    info->nErrCode = error;
    lstrcpyn(info->szPathName, path == NULL ? "" : path, OFS_MAXPATHNAME);
}

// OF_CREATE overrides the access bits, so a created file can be both read and written; access
// value 3 falls back to read-only.
int openFlags(UINT style) {
    if (style & OF_CREATE) return O_RDWR | O_CREAT;   // emptied after the sharing checks (openPath)
    switch (style & AccessMask) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

// DOS refuses to delete or create (truncate) a device or a directory by its
// name, whatever the caller asks; so does this file system.
bool isFileSystemObjectNotAFile(LPCSTR path, bool followLink) {
    struct stat info;
    // Deleting looks at the link itself, because unlink removes the link; creating follows it,
    // because open would. A failed lookup answers false, leaving the later unlink or open to
    // report the error.
    if ((followLink ? stat(path, &info) : lstat(path, &info)) != 0) return false;
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISDIR(info.st_mode);
}

HFILE deleteFile(LPCSTR path, OFSTRUCT* info) {
    // This refusal comes before injectedFailure, so it neither counts as a delete call nor uses up
    // a planned failure.
    if (isFileSystemObjectNotAFile(path, false)) {
        describe(info, path, DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    if (platform::injectedFailure(FAULT_FILE_DELETE) || unlink(path) != 0) {
        describe(info, path, errno == 0 ? DOSERR_ACCESS_DENIED : dosErrorOf(errno));
        return HFILE_ERROR;
    }
    describe(info, path, 0);
    // 1 only signals success; it is not a handle to close.
    return 1;
}

HFILE openPath(LPCSTR path, OFSTRUCT* info, UINT style) {
    // A create asks both fault kinds, unless the open fault fires first and the create fault is
    // not consulted.
    if (platform::injectedFailure(FAULT_FILE_OPEN) ||
        ((style & OF_CREATE) && platform::injectedFailure(FAULT_FILE_CREATE))) {
        describe(info, path, DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    if ((style & OF_CREATE) && isFileSystemObjectNotAFile(path, true)) {
        describe(info, path, DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    bool exclusive = (style & ShareMask) == OF_SHARE_EXCLUSIVE;
    // Check the sharing of an existing file before a create can truncate it.
    struct stat existing;
    // A path that does not exist fails stat and goes on to open, which creates it or supplies the
    // error.
    if (stat(path, &existing) == 0 && !platform::fileOpenAllowed(existing.st_dev, existing.st_ino, exclusive)) {
        describe(info, path, DOSERR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    int fd = open(path, openFlags(style) | O_CLOEXEC, 0666);
    if (fd < 0) {
        describe(info, path, dosErrorOf(errno));
        return HFILE_ERROR;
    }
    struct stat opened;
    fstat(fd, &opened);
    // The check is repeated on the descriptor, since the path may have come to name another file
    // after the stat. Directories are caught here too: opening one read-only succeeds.
    if (S_ISDIR(opened.st_mode) || !platform::fileOpenAllowed(opened.st_dev, opened.st_ino, exclusive)) {
        close(fd);
        describe(info, path, S_ISDIR(opened.st_mode) ? DOSERR_ACCESS_DENIED : DOSERR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    // A created file is emptied only once it is known to be ours to open; an
    // empty one is left as it is (truncating it anyway would also have the
    // file system flush the whole file at close, as for a file rewritten in
    // place).
    if ((style & OF_CREATE) && opened.st_size != 0 && ftruncate(fd, 0) != 0) {
        close(fd);
        describe(info, path, DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    platform::DosHandle entry;
    entry.fd = fd;
    entry.fileDevice = opened.st_dev;
    entry.fileInode = opened.st_ino;
    entry.exclusive = exclusive;
    WORD handle = platform::addDosHandle(entry);
    // The table did not take the descriptor, so it must be closed here or it would leak.
    if (handle == 0) {
        close(fd);
        describe(info, path, DOSERR_TOO_MANY_OPEN);
        return HFILE_ERROR;
    }
    describe(info, path, 0);
    return static_cast<HFILE>(handle);
}

platform::DosHandle* fileHandle(HFILE file) {
    // HFILE_ERROR is negative and would turn into a large WORD if cast, so it is refused before
    // the lookup.
    if (file <= 0) return nullptr;
    platform::DosHandle* entry = platform::findDosHandle(static_cast<WORD>(file));
    return entry != nullptr && entry->kind == platform::DosHandle::Kind::File ? entry : nullptr;
}

// ---- the run of gathered writes ----

constexpr size_t RunCapacity = 1 << 20;
// A run is gathered only with this much room left on the file system.
constexpr unsigned long long RunRoomNeeded = 4ull * RunCapacity;
// The runs of one handle written in place before the writer's thread
// takes the rest: a short file (a 100 dpi page is two megabytes) is done
// before the thread's start and its wake-ups would pay for themselves.
constexpr unsigned RunsWrittenInPlace = 4;

// Writes of one handle that follow one another without a gap, not yet
// written: storage[first, last) belongs at file offset `start`.  The bytes
// sit at the front of the storage while the run grows upwards and at its
// back while it grows downwards.
struct WriteRun {
    HFILE file = 0;   // 0: no run
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t start = 0;
    size_t first = 0, last = 0;
    bool downwards = false;
    // Not cleared when made: only the bytes of a run are ever read from it,
    // and a page that leaves most of it unused touches none of the rest.
    char* storage = nullptr;
    // A handle whose run could not be written: its next call fails.
    HFILE failed = 0;
    // The handle whose runs were written last, and how many in a row.
    HFILE streamFile = 0;
    unsigned streamRuns = 0;

    size_t size() const { return last - first; }
    off_t end() const { return start + static_cast<off_t>(size()); }
};

WriteRun& run() {
    static WriteRun pending;
    return pending;
}

// The room on a file system, asked again once the runs written since have
// used up what was there beyond RunRoomNeeded.
struct Room {
    dev_t device = 0;
    unsigned long long left = 0;
};

Room& room() {
    static Room known;
    return known;
}

// Only a regular file's writes wait in a run: a device or a pipe has a
// reader (or a printer) on the other side that is owed each write at once.
bool roomForRun(const platform::DosHandle& entry) {
    struct stat info;
    if (fstat(entry.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    Room& known = room();
    if (known.device != entry.fileDevice || known.left < RunRoomNeeded) {
        struct statvfs figures;
        known.device = entry.fileDevice;
        known.left = fstatvfs(entry.fd, &figures) == 0
                         ? static_cast<unsigned long long>(figures.f_bavail) * figures.f_frsize
                         : 0;
    }
    return known.left >= RunRoomNeeded;
}

// A run the writer could not write in full: its handle's next call fails.
void noteFailure(platform::RunFailure failure) {
    if (failure.handle != 0) run().failed = static_cast<HFILE>(failure.handle);
}

// Writes the run here and now, after whatever the writer still has.
void writeRunInPlace(WriteRun& r) {
    noteFailure(platform::waitForRuns());
    size_t done = 0;
    if (!platform::writeAll(r.fd, r.storage + r.first, r.size(), r.start, done)) r.failed = r.file;
}

// Gives the run to the file system.  The writer takes only a full run of a
// long stream of writes, and only when nothing waits for it: the first runs
// of a stream, a run cut short by a look at the file (a page read back as
// it is reduced looks after every row) and one that is about to be waited
// for anyway are written in place, as the thread's wake-up would cost more.
void flushRun(bool waitedFor) {
    WriteRun& r = run();
    if (r.file == 0) return;
    Room& known = room();
    if (known.device == r.device) known.left = known.left > r.size() ? known.left - r.size() : 0;
    if (r.streamFile != r.file) {
        r.streamFile = r.file;
        r.streamRuns = 0;
    }
    const bool longStream = ++r.streamRuns > RunsWrittenInPlace;
    if (longStream && !waitedFor && r.size() >= RunCapacity / 2)
        noteFailure(platform::startRun(r.file, r.fd, r.start, r.storage, RunCapacity, r.first, r.size()));
    else
        writeRunInPlace(r);
    r.file = 0;
    r.first = r.last = 0;
}

// Before a call on `file` that must see the file as written: the run is
// written out when it is this handle's or another handle's on the same
// file, and whatever the writer has is waited for.  False when this
// handle's writes have failed.
bool settle(HFILE file, const platform::DosHandle& entry) {
    WriteRun& r = run();
    if (r.file != 0 && (r.file == file || (r.device == entry.fileDevice && r.inode == entry.fileInode))) flushRun(true);
    noteFailure(platform::waitForRuns());
    if (r.failed != file) return true;
    r.failed = 0;
    return false;
}

// Takes the bytes into the run when they continue it, overwrite part of it,
// or can start a new one; false when they must be written directly.
bool gather(HFILE file, const platform::DosHandle& entry, const char* bytes, size_t count) {
    WriteRun& r = run();
    const off_t at = entry.position;
    if (count > RunCapacity / 2) return false;
    if (r.file == file) {
        const off_t end = at + static_cast<off_t>(count);
        if (at >= r.start && end <= r.end()) {   // over bytes already in the run
            memcpy(r.storage + r.first + (at - r.start), bytes, count);
            return true;
        }
        if (at == r.end() && !r.downwards && r.last + count <= RunCapacity) {
            memcpy(r.storage + r.last, bytes, count);
            r.last += count;
            return true;
        }
        if (end == r.start && r.size() + count <= RunCapacity) {
            if (!r.downwards) {   // a write below the run turns it downwards
                memmove(r.storage + RunCapacity - r.size(), r.storage + r.first, r.size());
                r.first = RunCapacity - r.size();
                r.last = RunCapacity;
                r.downwards = true;
            }
            r.first -= count;
            memcpy(r.storage + r.first, bytes, count);
            r.start = at;
            return true;
        }
    }
    flushRun(false);
    if (r.failed == file || !roomForRun(entry)) return false;
    if (!r.storage) r.storage = platform::takeRunBuffer(RunCapacity);
    r.file = file;
    r.fd = entry.fd;
    r.device = entry.fileDevice;
    r.inode = entry.fileInode;
    r.start = at;
    r.first = 0;
    r.last = count;
    r.downwards = false;
    memcpy(r.storage, bytes, count);
    return true;
}

LONG readFile(HFILE file, void* buffer, LONG count) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr || buffer == NULL || count < 0 || platform::injectedFailure(FAULT_FILE_READ)) return -1;
    if (platform::injectedFailure(FAULT_FILE_READ_SHORT)) count /= 2;
    if (!settle(file, *entry)) return -1;
    LONG done = 0;
    while (done < count) {
        ssize_t n = pread(entry->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done),
                          entry->position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<LONG>(n);
    }
    entry->position += done;
    return done;
}

// Cuts or extends the file to the current position: at position 100, a 120-byte file loses its
// last 20 bytes.
bool setLengthHere(platform::DosHandle& entry) {
    if (platform::injectedFailure(FAULT_FILE_SET_LENGTH)) return false;
    return ftruncate(entry.fd, entry.position) == 0;
}

LONG writeFile(HFILE file, const void* buffer, LONG count) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr || count < 0) return -1;
    if (count == 0) {
        if (!settle(file, *entry)) return -1;
        return setLengthHere(*entry) ? 0 : -1;
    }
    if (buffer == NULL || platform::injectedFailure(FAULT_FILE_WRITE)) return -1;
    if (platform::injectedFailure(FAULT_FILE_WRITE_SHORT)) count /= 2;
    const char* bytes = static_cast<const char*>(buffer);
    if (count == 0 || gather(file, *entry, bytes, static_cast<size_t>(count))) {
        entry->position += count;
        return count;
    }
    if (!settle(file, *entry)) return -1;
    size_t done = 0;
    platform::writeAll(entry->fd, bytes, static_cast<size_t>(count), entry->position,
                       done);   // short on a full disk, as DOS
    entry->position += static_cast<off_t>(done);
    return static_cast<LONG>(done);
}

}   // namespace

namespace platform {

bool settleFileWrites(WORD handle, const DosHandle& entry) { return settle(static_cast<HFILE>(handle), entry); }

}   // namespace platform

extern "C" {

HFILE OpenFile(LPCSTR path, OFSTRUCT FAR* info, UINT style) {
    if (path == NULL || path[0] == '\0') {
        describe(info, "", DOSERR_FILE_NOT_FOUND);
        return HFILE_ERROR;
    }
    // OF_PARSE is tested first, so it wins over OF_DELETE and leaves the disk untouched.
    if (style & OF_PARSE) {
        describe(info, path, 0);
        return 0;
    }
    if (style & OF_DELETE) return deleteFile(path, info);
    HFILE file = openPath(path, info, style);
    // The existence test is a real open, subject to sharing and a free handle; 1 replaces the
    // handle just closed.
    if (file != HFILE_ERROR && (style & OF_EXIST)) {
        _lclose(file);
        return 1;
    }
    return file;
}

HFILE _lopen(LPCSTR path, int mode) {
    if (path == NULL) return HFILE_ERROR;
    return openPath(path, NULL, static_cast<UINT>(mode));
}

HFILE _lcreat(LPCSTR path, int attributes) {
    if (path == NULL) return HFILE_ERROR;
    // No sharing bits are passed, so the new file is not held exclusively.
    return openPath(path, NULL, OF_CREATE | OF_READWRITE);
}

UINT _lread(HFILE file, void FAR* buffer, UINT count) {
    LONG n = readFile(file, buffer, count);
    // Failure reaches the caller as HFILE_ERROR cast to unsigned, so a test for a negative result
    // would miss it.
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void FAR* buffer, UINT count) {
    LONG n = writeFile(file, buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void FAR* buffer, LONG count) { return readFile(file, buffer, count); }

LONG _hwrite(HFILE file, const void FAR* buffer, LONG count) { return writeFile(file, buffer, count); }

LONG _llseek(HFILE file, LONG offset, int origin) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr || origin < FILE_BEGIN || origin > FILE_END || platform::injectedFailure(FAULT_FILE_SEEK))
        return -1;
    off_t base = origin == FILE_BEGIN ? 0 : entry->position;
    if (origin == FILE_END) {
        if (!settle(file, *entry)) return -1;
        struct stat info;
        if (fstat(entry->fd, &info) != 0) return -1;
        base = info.st_size;
    }
    const off_t position = base + offset;
    if (position < 0) return -1;   // as lseek refuses it: the position stays
    entry->position = position;
    if (position > 0x7FFFFFFF) return -1;
    return static_cast<LONG>(position);
}

// The handle is released even when the close reports a failure.
HFILE _lclose(HFILE file) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr) return HFILE_ERROR;
    bool failed = platform::injectedFailure(FAULT_FILE_CLOSE);
    if (!settle(file, *entry)) failed = true;
    if (close(entry->fd) != 0) failed = true;
    platform::removeDosHandle(static_cast<WORD>(file));
    return failed ? HFILE_ERROR : 0;
}
}
