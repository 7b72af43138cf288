#include "server_common.h"

#include <signal.h>

#include <cstdio>

namespace simulator {

namespace {

volatile sig_atomic_t stopSignalled = 0;

void onStopSignal(int) { stopSignalled = 1; }

}   // namespace

void installStopSignals() {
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

}   // namespace simulator
