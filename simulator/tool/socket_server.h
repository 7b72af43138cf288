// Serving a virtual scanner on a Unix stream socket.
#ifndef SIMULATOR_TOOL_SOCKET_SERVER_H
#define SIMULATOR_TOOL_SOCKET_SERVER_H

#include <string>

#include "simulator/virtual_scanner.h"

namespace simulator {

// Listens on path, serves one connection at a time until SIGINT or SIGTERM,
// then removes the socket file it made.  False, with a message on stderr, when the
// socket cannot be set up.
bool serveScanner(const std::string& path, VirtualScanner& scanner);

}   // namespace simulator

#endif
