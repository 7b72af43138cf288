/*
 * The one DOS handle table of files and devices.  8 index bits and a tag
 * bit that is always 0 keep every handle positive as an HFILE.
 */
#include "dos_handles.h"

#include "handle_table.h"
#include "platform/testing/kernel.h"

namespace {

platform::HandleTable<platform::DosHandle, 8, 1>& table() {
    static platform::HandleTable<platform::DosHandle, 8, 1> handles;
    return handles;
}

}   // namespace

namespace platform {

WORD addDosHandle(const DosHandle& entry) { return table().add(entry); }
DosHandle* findDosHandle(WORD handle) { return table().find(handle); }
bool removeDosHandle(WORD handle) { return table().remove(handle); }

bool fileOpenAllowed(dev_t device, ino_t inode, bool exclusive) {
    bool allowed = true;
    table().forEach([&](uint16_t, DosHandle& entry) {
        if (entry.kind != DosHandle::Kind::File || entry.fileDevice != device || entry.fileInode != inode) return;
        if (exclusive || entry.exclusive) allowed = false;
    });
    return allowed;
}

}   // namespace platform

extern "C" {

DWORD PlatformOpenDosHandles(void) { return table().live(); }

DWORD PlatformOpenDevices(void) {
    DWORD count = 0;
    table().forEach([&](uint16_t, platform::DosHandle& entry) {
        if (entry.kind == platform::DosHandle::Kind::Device) count++;
    });
    return count;
}
}
