/*
 * kdscan serve: the scanner as a driverless network scanner (eSCL over
 * HTTP, announced by DNS-SD), until SIGTERM or Ctrl+C.
 */
#ifndef HOST_SERVE_SERVE_COMMAND_H
#define HOST_SERVE_SERVE_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace serve {

// Exit status: 0 after an orderly end, 1 a failure (reported), 2 a usage error.
int runServeCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}   // namespace serve

#endif
