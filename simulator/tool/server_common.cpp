/*
 * Turns stop signals into a flag for the serving loops, and moves the scanner's queued output in
 * chunks through whichever transport the caller supplies.
 */
#include "server_common.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace simulator {

namespace {

volatile sig_atomic_t stopSignalled = 0;

void onStopSignal(int) { stopSignalled = 1; }

}   // namespace

void installStopSignals() {
    // Zeroed flags leave SA_RESTART out, so a blocked call returns with EINTR and its loop can
    // look at the flag.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool stopRequested() { return stopSignalled != 0; }

bool fail(const std::string& message) {
    std::fprintf(stderr, "kdscan-sim: %s\n", message.c_str());
    return false;
}

bool flushReplies(VirtualScanner& scanner, const std::function<bool(const uint8_t*, size_t)>& send) {
    uint8_t chunk[4096];
    bool delayed = false;
    while (scanner.pending()) {
        // The delay comes once per flush, before the first chunk, not between chunks.
        if (!delayed && scanner.faults().delayMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(scanner.faults().delayMs));
            delayed = true;
        }
        const size_t n = scanner.take(chunk, sizeof chunk);
        if (!send(chunk, n)) return false;
    }
    return true;
}

}   // namespace simulator
