/* The device channel over the DOS services (open 3Dh, IOCTL 44h, read 3Fh, write 40h, close 3Eh). */
#include "device_channel.h"

#include "core/library_state.h"
#include "platform.h"

enum { DeviceStringId = 20, ReadWriteAccess = 2, RawModeBit = 0x20 };

DeviceChannel openDevice(LPCSTR name) {
    WORD handle = 0;
    if (!DosOpen(name, ReadWriteAccess, &handle)) return 0;
    return handle;
}

bool setRawMode(DeviceChannel channel) {
    WORD info = 0, result = 0;
    if (!DosGetDeviceInfo(channel, &info)) return false;
    // Keep the low byte, set raw mode, clear the high byte.
    WORD raw = (WORD)((info & 0x00FF) | RawModeBit);
    return DosSetDeviceInfo(channel, raw, &result) != FALSE;
}

WORD writeDevice(DeviceChannel channel, const void* buffer, WORD count) {
    WORD written = 0;
    if (!DosWrite(channel, buffer, count, &written)) return 0;
    return written;
}

WORD readDevice(DeviceChannel channel, void* buffer, WORD count) {
    WORD read = 0;
    if (!DosRead(channel, buffer, count, &read)) return 0;
    return read;
}

bool closeDevice(DeviceChannel channel) {
    WORD result = 0;
    return DosClose(channel, &result) != FALSE;
}

void loadDeviceName() {
    if (LoadString(library.instance, DeviceStringId, library.deviceName, sizeof library.deviceName) == 0)
        library.deviceName[0] = '\0';
}

ResultCode OpenChannel::open() {
    close();
    loadDeviceName();   // every exchange names the device afresh
    handle_ = openDevice(library.deviceName);
    if (handle_ == 0) return ResultNoDevice;
    if (!setRawMode(handle_)) {
        close();
        return ResultNoRawMode;
    }
    return ResultSuccess;
}

void OpenChannel::close() {
    if (handle_ != 0) closeDevice(handle_);
    handle_ = 0;
}
