/*
 * Installed devices: a DOS name bound to a transport.  Opening the name
 * opens the transport; a name that is not installed cannot be opened, and
 * no file is ever opened in its place.  Removing a device closes the
 * handles still open on it: their later calls fail, they never reach a
 * transport whose owner is gone.
 */
#include <string.h>

#include <map>
#include <memory>
#include <string>

#include "dos_handles.h"
#include "platform/kernel.h"

namespace platform {

struct InstalledDevice {
    std::string name;
    DeviceTransport transport{};
    int openCount = 0;
    bool removed = false;
};

namespace {

// DOS names are upper case; a trailing colon names the same device.
std::string dosName(LPCSTR name) {
    std::string key;
    for (const char* p = name; *p != '\0'; p++)
        key += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    if (!key.empty() && key.back() == ':') key.pop_back();
    return key;
}

std::map<std::string, std::shared_ptr<InstalledDevice>>& registry() {
    static std::map<std::string, std::shared_ptr<InstalledDevice>> devices;
    return devices;
}

bool usable(const DosHandle& handle) { return handle.device && !handle.device->removed; }

}   // namespace

std::shared_ptr<InstalledDevice> findInstalledDevice(LPCSTR name) {
    auto it = registry().find(dosName(name));
    return it == registry().end() ? nullptr : it->second;
}

bool openInstalledDevice(const std::shared_ptr<InstalledDevice>& device) {
    DeviceTransport& t = device->transport;
    if (t.open != nullptr && !t.open(t.context)) return false;
    device->openCount++;
    return true;
}

LONG deviceRead(DosHandle& handle, void* buffer, WORD count) {
    if (!usable(handle) || handle.device->transport.read == nullptr) return -1;
    return handle.device->transport.read(handle.device->transport.context, buffer, count);
}

LONG deviceWrite(DosHandle& handle, const void* buffer, WORD count) {
    if (!usable(handle) || handle.device->transport.write == nullptr) return -1;
    return handle.device->transport.write(handle.device->transport.context, buffer, count);
}

bool deviceSetRaw(DosHandle& handle, bool raw) {
    if (!usable(handle)) return false;
    DeviceTransport& t = handle.device->transport;
    return t.setRaw == nullptr || t.setRaw(t.context, raw ? TRUE : FALSE);
}

void deviceClose(DosHandle& handle) {
    if (!usable(handle)) return;
    InstalledDevice& device = *handle.device;
    if (device.openCount == 0) return;
    device.openCount--;
    if (device.transport.close != nullptr) device.transport.close(device.transport.context);
}

}   // namespace platform

extern "C" {

BOOL DosInstallDevice(LPCSTR name, const DeviceTransport* transport) {
    if (name == NULL || name[0] == '\0' || transport == NULL) return FALSE;
    std::string key = platform::dosName(name);
    if (platform::registry().count(key) != 0) return FALSE;
    auto device = std::make_shared<platform::InstalledDevice>();
    device->name = key;
    device->transport = *transport;
    platform::registry()[key] = device;
    return TRUE;
}

BOOL DosRemoveDevice(LPCSTR name) {
    if (name == NULL) return FALSE;
    auto it = platform::registry().find(platform::dosName(name));
    if (it == platform::registry().end()) return FALSE;
    std::shared_ptr<platform::InstalledDevice> device = it->second;
    platform::registry().erase(it);
    DeviceTransport& t = device->transport;
    for (; device->openCount > 0; device->openCount--)
        if (t.close != nullptr) t.close(t.context);
    device->removed = true;
    if (t.destroy != nullptr) t.destroy(t.context);
    return TRUE;
}
}
