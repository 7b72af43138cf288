/*
 * kdscan scan: one page, a run of pages or a document, from the chosen
 * model's driver through the scan session, with the terminal following the
 * driver's progress dialog, Ctrl+C (and SIGTERM, SIGHUP, a closed standard
 * output) cancelling through the driver's Cancel, and the next-page prompt
 * answered from the terminal.
 */
#ifndef HOST_CLI_SCAN_COMMAND_H
#define HOST_CLI_SCAN_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// Exit status: 0 done, 1 a failure (reported), 2 a usage error, 128+N stopped by signal N.
int runScanCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}   // namespace host

#endif
