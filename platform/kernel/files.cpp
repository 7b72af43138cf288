/*
 * The kernel's file calls on the host's own paths, over the shared DOS
 * handle table.  Sharing is checked by file identity, so another name for
 * an exclusively open file is refused too.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_handles.h"
#include "faults.h"
#include "platform/kernel.h"

namespace {

constexpr UINT AccessMask = 0x0003;
constexpr UINT ShareMask = 0x0070;

UINT dosErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return DOSERR_FILE_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOSERR_TOO_MANY_OPEN;
    default: return DOSERR_ACCESS_DENIED;
    }
}

void describe(OFSTRUCT* info, LPCSTR path, UINT error) {
    if (info == NULL) return;
    info->cBytes = sizeof(OFSTRUCT);
    info->fFixedDisk = 1;
    info->nErrCode = error;
    lstrcpyn(info->szPathName, path == NULL ? "" : path, OFS_MAXPATHNAME);
}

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
    if ((followLink ? stat(path, &info) : lstat(path, &info)) != 0) return false;
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISDIR(info.st_mode);
}

HFILE deleteFile(LPCSTR path, OFSTRUCT* info) {
    if (isFileSystemObjectNotAFile(path, false)) {
        describe(info, path, DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    if (platform::injectedFailure(FAULT_FILE_DELETE) || unlink(path) != 0) {
        describe(info, path, errno == 0 ? DOSERR_ACCESS_DENIED : dosErrorOf(errno));
        return HFILE_ERROR;
    }
    describe(info, path, 0);
    return 1;
}

HFILE openPath(LPCSTR path, OFSTRUCT* info, UINT style) {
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
    if (handle == 0) {
        close(fd);
        describe(info, path, DOSERR_TOO_MANY_OPEN);
        return HFILE_ERROR;
    }
    describe(info, path, 0);
    return static_cast<HFILE>(handle);
}

platform::DosHandle* fileHandle(HFILE file) {
    if (file <= 0) return nullptr;
    platform::DosHandle* entry = platform::findDosHandle(static_cast<WORD>(file));
    return entry != nullptr && entry->kind == platform::DosHandle::Kind::File ? entry : nullptr;
}

LONG readFile(HFILE file, void* buffer, LONG count) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr || buffer == NULL || count < 0 || platform::injectedFailure(FAULT_FILE_READ)) return -1;
    if (platform::injectedFailure(FAULT_FILE_READ_SHORT)) count /= 2;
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

bool setLengthHere(platform::DosHandle& entry) {
    if (platform::injectedFailure(FAULT_FILE_SET_LENGTH)) return false;
    return ftruncate(entry.fd, entry.position) == 0;
}

LONG writeFile(HFILE file, const void* buffer, LONG count) {
    platform::DosHandle* entry = fileHandle(file);
    if (entry == nullptr || count < 0) return -1;
    if (count == 0) return setLengthHere(*entry) ? 0 : -1;
    if (buffer == NULL || platform::injectedFailure(FAULT_FILE_WRITE)) return -1;
    if (platform::injectedFailure(FAULT_FILE_WRITE_SHORT)) count /= 2;
    LONG done = 0;
    while (done < count) {
        ssize_t n = pwrite(entry->fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done),
                           entry->position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // a full disk: a short count, as DOS reports it
        done += static_cast<LONG>(n);
    }
    entry->position += done;
    return done;
}

}   // namespace

extern "C" {

HFILE OpenFile(LPCSTR path, OFSTRUCT FAR* info, UINT style) {
    if (path == NULL || path[0] == '\0') {
        describe(info, "", DOSERR_FILE_NOT_FOUND);
        return HFILE_ERROR;
    }
    if (style & OF_PARSE) {
        describe(info, path, 0);
        return 0;
    }
    if (style & OF_DELETE) return deleteFile(path, info);
    HFILE file = openPath(path, info, style);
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
    return openPath(path, NULL, OF_CREATE | OF_READWRITE);
}

UINT _lread(HFILE file, void FAR* buffer, UINT count) {
    LONG n = readFile(file, buffer, count);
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
    if (close(entry->fd) != 0) failed = true;
    platform::removeDosHandle(static_cast<WORD>(file));
    return failed ? HFILE_ERROR : 0;
}
}
