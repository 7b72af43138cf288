/*
 * Scope guards for what a routine holds: an open file, a locked global or
 * local block.  They make "released on every path" true by construction.
 */
#ifndef DRIVER_CORE_GUARDS_H
#define DRIVER_CORE_GUARDS_H

#include "platform.h"

class FileGuard {
public:
    explicit FileGuard(HFILE file = HFILE_ERROR) : file_(file) {}
    ~FileGuard() { close(); }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;

    bool open(LPCSTR path, UINT style) {
        close();
        OFSTRUCT info;
        file_ = OpenFile(path, &info, style);
        return file_ != HFILE_ERROR;
    }
    void close() {
        if (file_ != HFILE_ERROR) _lclose(file_);
        file_ = HFILE_ERROR;
    }
    HFILE get() const { return file_; }

private:
    HFILE file_;
};

/* A global block locked for the guard's life (the handle stays the caller's). */
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL block) : block_(block), pointer_(block ? GlobalLock(block) : NULL) {}
    ~GlobalLockGuard() {
        if (pointer_ != NULL) GlobalUnlock(block_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    BYTE* bytes() const { return static_cast<BYTE*>(pointer_); }

private:
    HGLOBAL block_;
    void* pointer_;
};

/* A local block this guard owns: allocated, locked, and unlocked and freed at the end. */
class LocalBuffer {
public:
    LocalBuffer() = default;
    ~LocalBuffer() { release(); }
    LocalBuffer(const LocalBuffer&) = delete;
    LocalBuffer& operator=(const LocalBuffer&) = delete;

    bool allocate(UINT flags, UINT bytes) {
        release();
        handle_ = LocalAlloc(flags, bytes);
        if (handle_ == 0) return false;
        size_ = bytes;
        return true;
    }
    /* Takes over a block allocated elsewhere (a sized buffer). */
    bool adopt(HLOCAL handle, UINT bytes) {
        release();
        handle_ = handle;
        size_ = handle == 0 ? 0 : bytes;
        return handle != 0;
    }
    bool lock() {
        pointer_ = static_cast<BYTE*>(LocalLock(handle_));
        return pointer_ != NULL;
    }
    void release() {
        if (pointer_ != NULL) LocalUnlock(handle_);
        if (handle_ != 0) LocalFree(handle_);
        pointer_ = NULL;
        handle_ = 0;
        size_ = 0;
    }
    BYTE* bytes() const { return pointer_; }
    UINT size() const { return size_; }
    HLOCAL handle() const { return handle_; }

private:
    HLOCAL handle_ = 0;
    BYTE* pointer_ = NULL;
    UINT size_ = 0;
};

/* A global block this guard owns. */
class GlobalBuffer {
public:
    GlobalBuffer() = default;
    ~GlobalBuffer() { release(); }
    GlobalBuffer(const GlobalBuffer&) = delete;
    GlobalBuffer& operator=(const GlobalBuffer&) = delete;

    bool allocate(UINT flags, DWORD bytes) {
        release();
        handle_ = GlobalAlloc(flags, bytes);
        if (handle_ == 0) return false;
        size_ = bytes;
        return true;
    }
    bool adopt(HGLOBAL handle, DWORD bytes) {
        release();
        handle_ = handle;
        size_ = handle == 0 ? 0 : bytes;
        return handle != 0;
    }
    bool lock() {
        pointer_ = static_cast<BYTE*>(GlobalLock(handle_));
        return pointer_ != NULL;
    }
    void release() {
        if (pointer_ != NULL) GlobalUnlock(handle_);
        if (handle_ != 0) GlobalFree(handle_);
        pointer_ = NULL;
        handle_ = 0;
        size_ = 0;
    }
    BYTE* bytes() const { return pointer_; }
    DWORD size() const { return size_; }
    HGLOBAL handle() const { return handle_; }

private:
    HGLOBAL handle_ = 0;
    BYTE* pointer_ = NULL;
    DWORD size_ = 0;
};

#endif
