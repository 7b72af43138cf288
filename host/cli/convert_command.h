/*
 * kdscan convert SRC DST: a scan file turned into a plain bitmap file by the
 * HDRTRIM module, with a progress bar on the terminal.  DST appears only
 * when the conversion is complete.
 */
#ifndef HOST_CLI_CONVERT_COMMAND_H
#define HOST_CLI_CONVERT_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// 0 when DST holds the converted bitmap, 1 with a message on err when the
// conversion could not be done, 2 for a usage error.
int runConvertCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

// The progress line drawn on a terminal, without the leading '\r'.
std::string convertProgressLine(int32_t percent);

}   // namespace host

#endif
