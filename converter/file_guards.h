/*
 * Scope guards for the conversion's resources: an open file, a locked global
 * buffer, and a destination that is deleted again unless the conversion
 * completes.  They make "released on every path" hold by construction.
 */
#ifndef CONVERTER_FILE_GUARDS_H
#define CONVERTER_FILE_GUARDS_H

#include "platform.h"

namespace hdrtrim {

class OpenedFile {
public:
    explicit OpenedFile(HFILE file) : file_(file) {}
    ~OpenedFile() { close(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool isOpen() const { return file_ != HFILE_ERROR; }
    HFILE handle() const { return file_; }
    // True when the file closed cleanly (or was not open).
    bool close() {
        if (!isOpen()) return true;
        HFILE file = file_;
        file_ = HFILE_ERROR;
        return _lclose(file) == 0;
    }

private:
    HFILE file_;
};

// A moveable, zero-filled global block, locked for the guard's life.
class LockedBuffer {
public:
    explicit LockedBuffer(DWORD bytes) {
        memory_ = GlobalAlloc(GHND, bytes);
        if (memory_ != 0) bytes_ = static_cast<BYTE*>(GlobalLock(memory_));
    }
    ~LockedBuffer() {
        if (bytes_ != NULL) GlobalUnlock(memory_);
        if (memory_ != 0) GlobalFree(memory_);
    }
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;

    BYTE* bytes() const { return bytes_; }

private:
    HGLOBAL memory_ = 0;
    BYTE* bytes_ = NULL;
};

// The destination file: created truncated, and removed when the guard ends
// without keep() - a half-written bitmap must not look like a result.
class DestinationFile {
public:
    explicit DestinationFile(LPCSTR path) : path_(path), file_(createFile(path)) {}
    ~DestinationFile() {
        file_.close();
        if (!kept_ && created_) {
            OFSTRUCT info;
            OpenFile(path_, &info, OF_DELETE);
        }
    }
    DestinationFile(const DestinationFile&) = delete;
    DestinationFile& operator=(const DestinationFile&) = delete;

    bool isOpen() const { return file_.isOpen(); }
    HFILE handle() const { return file_.handle(); }
    // Closes the finished file; it is kept only when the close succeeds.
    bool closeAndKeep() {
        kept_ = file_.close();
        return kept_;
    }

private:
    static HFILE createFile(LPCSTR path) {
        OFSTRUCT info;
        return OpenFile(path, &info, OF_CREATE | OF_READWRITE);
    }

    LPCSTR path_;
    OpenedFile file_;
    bool created_ = file_.isOpen();
    bool kept_ = false;
};

}   // namespace hdrtrim

#endif
