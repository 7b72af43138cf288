/*
 * The raw DOS device channel to the scanner: five thin operations over the
 * DOS services, each reporting failure as a zero result, and the opening
 * pattern every exchange follows (33 when the device cannot be opened, 34
 * when raw mode cannot be set, the channel closed on every path).
 */
#ifndef DRIVER_LINK_DEVICE_CHANNEL_H
#define DRIVER_LINK_DEVICE_CHANNEL_H

#include "core/result_codes.h"
#include "platform/types.h"

typedef WORD DeviceChannel; /* a DOS handle; 0 = no channel */

DeviceChannel openDevice(LPCSTR name);
bool setRawMode(DeviceChannel channel);
WORD writeDevice(DeviceChannel channel, const void* buffer, WORD count);
WORD readDevice(DeviceChannel channel, void* buffer, WORD count);
bool closeDevice(DeviceChannel channel);

/* Loads the device name (string 20) into the library's device-name buffer. */
void loadDeviceName();

/* A channel open for one exchange: open() loads the device name, opens the
   device and sets raw mode; the destructor closes it. */
class OpenChannel {
public:
    OpenChannel() = default;
    ~OpenChannel() { close(); }
    OpenChannel(const OpenChannel&) = delete;
    OpenChannel& operator=(const OpenChannel&) = delete;

    ResultCode open();
    void close();
    DeviceChannel handle() const { return handle_; }

private:
    DeviceChannel handle_ = 0;
};

#endif
