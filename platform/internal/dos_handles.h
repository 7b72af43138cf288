/*
 * The DOS handle table, shared by the kernel's file calls and the DOS
 * services: files and devices get handles from the same table, never 0 and
 * always positive as a 16-bit HFILE.
 */
#ifndef PLATFORM_INTERNAL_DOS_HANDLES_H
#define PLATFORM_INTERNAL_DOS_HANDLES_H

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/dos.h"

namespace platform {

struct InstalledDevice;   // a device installed under a DOS name (dos/devices.cpp)

struct DosHandle {
    enum class Kind { File, Device } kind = Kind::File;
    int fd = -1;   // files
    // A file's position is kept here, not in the descriptor: reads and
    // writes go to it with pread and pwrite, so a seek is no system call.
    off_t position = 0;
    dev_t fileDevice = 0;   // identity of the open file, for sharing
    ino_t fileInode = 0;
    bool exclusive = false;
    std::shared_ptr<InstalledDevice> device;   // devices
    bool raw = false;
};

// A new handle, or 0 when the table is full.
WORD addDosHandle(const DosHandle& entry);
DosHandle* findDosHandle(WORD handle);
bool removeDosHandle(WORD handle);

// Sharing: whether a file (by identity) may be opened now, exclusively or not.
bool fileOpenAllowed(dev_t device, ino_t inode, bool exclusive);

// Writes out what the kernel's file calls have gathered for the handle's
// file before the file is changed another way (kernel/files.cpp); false
// when the handle's gathered writes could not be written.
bool settleFileWrites(WORD handle, const DosHandle& entry);

// Devices: read/write/close of a device handle (dos/devices.cpp).
LONG deviceRead(DosHandle& handle, void* buffer, WORD count);
LONG deviceWrite(DosHandle& handle, const void* buffer, WORD count);
bool deviceSetRaw(DosHandle& handle, bool raw);
void deviceClose(DosHandle& handle);

}   // namespace platform

#endif
