/*
 * The scanner's UUID, stable per device: eSCL clients and DNS-SD browsers
 * recognise a scanner they have used by it.  Kept in the user's state
 * directory ($XDG_STATE_HOME/kdscan, else ~/.local/state/kdscan), one line
 * per model and device.
 */
#ifndef HOST_SERVE_DEVICE_IDENTITY_H
#define HOST_SERVE_DEVICE_IDENTITY_H

#include <string>

namespace serve {

std::string stateDirectory();
// The device's UUID, made and stored on first use.  When the state cannot
// be stored, a fresh UUID is returned and warning says so.
std::string deviceUuid(const std::string& model, const std::string& device, std::string& warning);

}   // namespace serve

#endif
