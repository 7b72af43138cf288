/*
 * What can be told about a scanner device before the driver tries it: the
 * path given for a character device or a socket exists and is one.  The
 * driver only learns that its device did not open, or that the scanner did
 * not answer; the file system says why.
 */
#ifndef HOST_SESSION_DEVICE_CHECK_H
#define HOST_SESSION_DEVICE_CHECK_H

#include <string>

#include "device_choice.h"

namespace host {

// False with the cause for a device path that is missing, or that names no
// character device (a socket path no socket); true for the built-in scanner.
bool checkDevicePath(const DeviceChoice& choice, std::string& error);

}   // namespace host

#endif
