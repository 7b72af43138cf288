/*
 * The DOS calls the drivers make through INT 21h: open, close, read, write
 * and device information on installed devices (and, for read, write and
 * close, on files), and setting a file's length.  Each returns TRUE where
 * DOS clears the carry flag; *result holds AX, or the DOS error code.
 */
#include <errno.h>
#include <unistd.h>

#include "dos_handles.h"
#include "faults.h"
#include "platform/kernel.h"

namespace platform {
// Turns handle-based calls into work on one shared handle table whose entries are either files or
// devices. Opening looks a device up by name, opens its transport and stores an entry; the later
// calls find that entry by handle and branch on its kind. Files go on to the _l* calls or the
// descriptor, devices to the device functions and their transport. Every outcome leaves through
// fail or succeed, so a caller may pass a null result pointer and rely on the return value alone.
std::shared_ptr<InstalledDevice> findInstalledDevice(LPCSTR name);
bool openInstalledDevice(const std::shared_ptr<InstalledDevice>& device);
}   // namespace platform

namespace {

BOOL fail(WORD* result, WORD error) {
    if (result != NULL) *result = error;
    return FALSE;
}

BOOL succeed(WORD* result, WORD value) {
    if (result != NULL) *result = value;
    return TRUE;
}

}   // namespace

extern "C" {

// Access codes 0 to 2 pass; a higher one is refused before any lookup. A transport that declines
// to open leaves the device's open count as it was, so that path has nothing to undo.
BOOL DosOpen(LPCSTR name, BYTE access, WORD* result) {
    if (name == NULL || access > 2) return fail(result, DOSERR_INVALID_FUNCTION);
    std::shared_ptr<platform::InstalledDevice> device = platform::findInstalledDevice(name);
    if (!device) return fail(result, DOSERR_FILE_NOT_FOUND);
    if (!platform::openInstalledDevice(device)) return fail(result, DOSERR_ACCESS_DENIED);
    platform::DosHandle entry;
    entry.kind = platform::DosHandle::Kind::Device;
    entry.device = device;
    WORD handle = platform::addDosHandle(entry);
    // Handle 0 means the table took no entry. The transport is already open and counted by now, so
    // it is closed through the local entry.
    if (handle == 0) {
        platform::deviceClose(entry);
        return fail(result, DOSERR_TOO_MANY_OPEN);
    }
    return succeed(result, handle);
}

BOOL DosClose(WORD handle, WORD* result) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    if (entry == nullptr) return fail(result, DOSERR_INVALID_HANDLE);
    if (entry->kind == platform::DosHandle::Kind::File) {
        return _lclose(static_cast<HFILE>(handle)) == 0 ? succeed(result, 0) : fail(result, DOSERR_INVALID_HANDLE);
    }
    // The entry lives in the table, so the device must be closed before its slot is removed. For a
    // device already uninstalled, the close does nothing and the handle is still freed.
    platform::deviceClose(*entry);
    platform::removeDosHandle(handle);
    return succeed(result, 0);
}

BOOL DosRead(WORD handle, void* buffer, WORD count, WORD* result) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    if (entry == nullptr || buffer == NULL) return fail(result, DOSERR_INVALID_HANDLE);
    if (entry->kind == platform::DosHandle::Kind::File) {
        UINT n = _lread(static_cast<HFILE>(handle), buffer, count);
        return n == static_cast<UINT>(HFILE_ERROR) ? fail(result, DOSERR_READ_FAULT) : succeed(result, n);
    }
    LONG n = platform::deviceRead(*entry, buffer, count);
    // A negative count also covers a removed device or a transport without a read function. Short
    // counts, 0 included, are successes.
    return n < 0 ? fail(result, DOSERR_READ_FAULT) : succeed(result, static_cast<WORD>(n));
}

BOOL DosWrite(WORD handle, const void* buffer, WORD count, WORD* result) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    // A null buffer is accepted only for a zero-length write.
    if (entry == nullptr || (buffer == NULL && count != 0)) return fail(result, DOSERR_INVALID_HANDLE);
    if (entry->kind == platform::DosHandle::Kind::File) {
        UINT n = _lwrite(static_cast<HFILE>(handle), buffer, count);
        return n == static_cast<UINT>(HFILE_ERROR) ? fail(result, DOSERR_WRITE_FAULT) : succeed(result, n);
    }
    LONG n = platform::deviceWrite(*entry, buffer, count);
    return n < 0 ? fail(result, DOSERR_WRITE_FAULT) : succeed(result, static_cast<WORD>(n));
}

// A device reports bit 7 (a device) and bit 5 (raw mode); a file its drive
// number, 0 here, with bit 7 clear.
BOOL DosGetDeviceInfo(WORD handle, WORD* info) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    if (entry == nullptr) return fail(info, DOSERR_INVALID_HANDLE);
    if (entry->kind == platform::DosHandle::Kind::File) return succeed(info, 0);
    return succeed(info, static_cast<WORD>(DEVINFO_ISDEV | (entry->raw ? DEVINFO_RAW : 0)));
}

// As DOS: the high byte must be 0, and only devices take the call.
BOOL DosSetDeviceInfo(WORD handle, WORD info, WORD* result) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    if (entry == nullptr) return fail(result, DOSERR_INVALID_HANDLE);
    if (entry->kind != platform::DosHandle::Kind::Device || (info & 0xFF00) != 0)
        return fail(result, DOSERR_INVALID_FUNCTION);
    bool raw = (info & DEVINFO_RAW) != 0;
    // The transport is asked only when the mode changes, and the entry records the new mode only
    // once that succeeds. For example, info 0x0020 on a non-raw device switches it to raw and
    // returns 0x00A0, while 0x0120 is refused above.
    if (raw != entry->raw && !platform::deviceSetRaw(*entry, raw)) return fail(result, DOSERR_INVALID_FUNCTION);
    entry->raw = raw;
    return succeed(result, static_cast<WORD>(DEVINFO_ISDEV | (raw ? DEVINFO_RAW : 0)));
}

BOOL DosSetFileLength(WORD handle, DWORD length, WORD* result) {
    platform::DosHandle* entry = platform::findDosHandle(handle);
    if (entry == nullptr || entry->kind != platform::DosHandle::Kind::File) return fail(result, DOSERR_INVALID_HANDLE);
    // This must come before ftruncate, which works on the descriptor directly: a write landing
    // after the cut could lengthen the file again.
    if (!platform::settleFileWrites(handle, *entry)) return fail(result, DOSERR_WRITE_FAULT);
    if (platform::injectedFailure(FAULT_FILE_SET_LENGTH) || ftruncate(entry->fd, static_cast<off_t>(length)) != 0)
        return fail(result, DOSERR_ACCESS_DENIED);
    return succeed(result, 0);
}
}
