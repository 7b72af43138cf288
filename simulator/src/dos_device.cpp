// The virtual scanner as an installed DOS device of this process.  This is
// the only part of the scanner that needs the platform.  A read returns at
// once with what the scanner has queued, short when it has nothing more to
// say; after a dropped link reads and writes fail.  The delay fault holds a
// reply back once, as kdscan-sim holds back what it sends on the socket, and
// a read gives up at the device's time-out as the socket's reads do.
#include <platform/dos.h>

#include <chrono>
#include <thread>

#include "simulator/virtual_scanner.h"

namespace simulator {

namespace {

struct DeviceContext {
    VirtualScanner* scanner;
    DeviceTiming timing;
    bool raw = false;
    bool cookedUseNoted = false;
    // when the reply queued by the last write reaches the driver
    uint64_t replyDueMs = 0;
};

uint64_t steadyNowMs() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void steadySleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for the held-back reply; false when the time-out passes first.
bool awaitReply(DeviceContext& d) {
    const uint64_t now = d.timing.nowMs();
    if (now >= d.replyDueMs) return true;
    const uint64_t wait = d.replyDueMs - now;
    const unsigned timeout = d.timing.readTimeoutMs ? d.timing.readTimeoutMs : unsigned(DosGetDeviceTimeout());
    if (wait > timeout) {
        d.timing.sleepMs(timeout);
        return false;
    }
    d.timing.sleepMs(unsigned(wait));
    return true;
}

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
    if (d.scanner->pending() && !awaitReply(d)) return 0;
    if (d.scanner->linkDown()) return -1;
    return LONG(d.scanner->take(static_cast<uint8_t*>(buffer), count));
}

LONG writeDevice(void* c, const void* buffer, WORD count) {
    DeviceContext& d = context(c);
    noteCookedUse(d);
    const size_t before = d.scanner->pending();
    d.scanner->receive(static_cast<const uint8_t*>(buffer), count);
    if (d.scanner->pending() > before) d.replyDueMs = d.timing.nowMs() + d.scanner->faults().delayMs;
    return d.scanner->linkDown() ? -1 : LONG(count);
}

BOOL setRawMode(void* c, BOOL raw) {
    DeviceContext& d = context(c);
    if (d.scanner->faults().refuseRawMode) return FALSE;
    d.raw = raw != 0;
    return TRUE;
}

void destroyDevice(void* c) { delete static_cast<DeviceContext*>(c); }

}   // namespace

bool installVirtualScanner(const char* dosName, VirtualScanner& scanner, const DeviceTiming& timing) {
    DeviceTransport transport = {};
    auto* context = new DeviceContext{&scanner, timing};
    if (!context->timing.nowMs) context->timing.nowMs = steadyNowMs;
    if (!context->timing.sleepMs) context->timing.sleepMs = steadySleepMs;
    transport.context = context;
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

}   // namespace simulator
