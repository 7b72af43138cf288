/*
 * kdscan scan: one page, or a run of pages, from the chosen model's driver
 * into files, with the terminal following the driver's progress dialog,
 * Ctrl+C cancelling through the driver's Cancel, and the next-page prompt
 * answered from the terminal.
 */
#ifndef HOST_SCAN_COMMAND_H
#define HOST_SCAN_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// Exit status: 0 done, 1 a failure (reported), 2 a usage error, 130 Ctrl+C.
int runScanCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

// kdscan -L: the models whose libraries load and the device in use.
int runListCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace host

#endif
