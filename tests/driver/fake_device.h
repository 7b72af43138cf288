/*
 * A scripted stand-in for the scanner device, installed under the driver's
 * device name: it records what the driver writes and answers from a queue
 * of reply bytes, with the odd behaviours a link test needs.
 */
#ifndef TESTS_DRIVER_FAKE_DEVICE_H
#define TESTS_DRIVER_FAKE_DEVICE_H

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform_testing.h"

struct FakeDevice {
    std::vector<BYTE> written;
    std::deque<BYTE> replies;
    bool refuseRaw = false;
    long writeLimit = -1; /* bytes accepted in total before writes come up short */
    std::function<void(FakeDevice&, const BYTE*, WORD)> onWrite; /* may queue replies */

    /* Acknowledges every write with one ACK. */
    static void acknowledgeEverything(FakeDevice& device, const BYTE*, WORD) { device.replies.push_back(0x06); }

    bool install(const char* name = "KDSCAN$$") {
        DeviceTransport t = {};
        t.context = this;
        t.open = [](void*) -> BOOL { return TRUE; };
        t.close = [](void*) {};
        t.read = [](void* c, void* buffer, WORD count) -> LONG {
            FakeDevice& d = *static_cast<FakeDevice*>(c);
            WORD n = 0;
            while (n < count && !d.replies.empty()) {
                static_cast<BYTE*>(buffer)[n++] = d.replies.front();
                d.replies.pop_front();
            }
            return n;
        };
        t.write = [](void* c, const void* buffer, WORD count) -> LONG {
            FakeDevice& d = *static_cast<FakeDevice*>(c);
            WORD n = count;
            if (d.writeLimit >= 0) {
                long room = d.writeLimit - static_cast<long>(d.written.size());
                if (room < n) n = room < 0 ? 0 : static_cast<WORD>(room);
            }
            const BYTE* bytes = static_cast<const BYTE*>(buffer);
            d.written.insert(d.written.end(), bytes, bytes + n);
            if (n == count && d.onWrite) d.onWrite(d, bytes, count);
            return n;
        };
        t.setRaw = [](void* c, BOOL) -> BOOL { return !static_cast<FakeDevice*>(c)->refuseRaw; };
        t.destroy = nullptr;
        name_ = name;
        return DosInstallDevice(name, &t);
    }
    ~FakeDevice() {
        if (!name_.empty()) DosRemoveDevice(name_.c_str());
    }

private:
    std::string name_;
};

inline std::vector<BYTE> hexBytes(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

#endif
