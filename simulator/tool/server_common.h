// What kdscan-sim's two servers (the socket and the pseudo-terminal) share:
// the end on Ctrl+C or SIGTERM, which each serving loop polls, and the one
// form of their complaints on standard error.
#ifndef SIMULATOR_TOOL_SERVER_COMMON_H
#define SIMULATOR_TOOL_SERVER_COMMON_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "simulator/virtual_scanner.h"

namespace simulator {

// SIGINT and SIGTERM end the server after the exchange under way; SIGPIPE is
// ignored, so a host that goes away is a failed write, not the end.
void installStopSignals();
bool stopRequested();

// Prints "kdscan-sim: MESSAGE" and gives false.
bool fail(const std::string& message);

// Moves the scanner's queued replies to the host through `send` (false:
// the host is gone), after the delay a fault asks for; false when a send
// failed.
bool flushReplies(VirtualScanner& scanner, const std::function<bool(const uint8_t*, size_t)>& send);

}   // namespace simulator

#endif
