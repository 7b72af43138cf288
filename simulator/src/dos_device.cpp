// The virtual scanner as an installed DOS device of this process.  This is
// the only part of the scanner that needs the platform.  A read returns at
// once with what the scanner has queued, short when it has nothing more to
// say; after a dropped link reads and writes fail.
#include <platform/dos.h>

#include <chrono>
#include <thread>

#include "simulator/virtual_scanner.h"

namespace simulator {

namespace {

struct DeviceContext {
    VirtualScanner* scanner;
    bool raw = false;
    bool cookedUseNoted = false;
};

DeviceContext& context(void* c) { return *static_cast<DeviceContext*>(c); }

// A device used before raw mode is set would have its control bytes eaten
// by DOS; the scanner cannot see that, so it says so in the transcript.
void noteCookedUse(DeviceContext& d) {
    if (d.raw || d.cookedUseNoted) return;
    d.cookedUseNoted = true;
    d.scanner->transcript().note("device used without raw mode");
}

BOOL openDevice(void* c) {
    DeviceContext& d = context(c);
    d.raw = false;
    d.cookedUseNoted = false;
    return TRUE;
}

void closeDevice(void* c) { context(c).scanner->linkClosed(); }

LONG readDevice(void* c, void* buffer, WORD count) {
    DeviceContext& d = context(c);
    noteCookedUse(d);
    if (const unsigned delay = d.scanner->faults().delayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (d.scanner->linkDown()) return -1;
    return LONG(d.scanner->take(static_cast<uint8_t*>(buffer), count));
}

LONG writeDevice(void* c, const void* buffer, WORD count) {
    DeviceContext& d = context(c);
    noteCookedUse(d);
    d.scanner->receive(static_cast<const uint8_t*>(buffer), count);
    return d.scanner->linkDown() ? -1 : LONG(count);
}

BOOL setRawMode(void* c, BOOL raw) {
    DeviceContext& d = context(c);
    if (d.scanner->faults().refuseRawMode) return FALSE;
    d.raw = raw != 0;
    return TRUE;
}

void destroyDevice(void* c) { delete static_cast<DeviceContext*>(c); }

}  // namespace

bool installVirtualScanner(const char* dosName, VirtualScanner& scanner) {
    DeviceTransport transport = {};
    transport.context = new DeviceContext{&scanner};
    transport.open = openDevice;
    transport.close = closeDevice;
    transport.read = readDevice;
    transport.write = writeDevice;
    transport.setRaw = setRawMode;
    transport.destroy = destroyDevice;
    if (DosInstallDevice(dosName ? dosName : "KDSCAN$$", &transport)) return true;
    delete static_cast<DeviceContext*>(transport.context);
    return false;
}

}  // namespace simulator
