/*
 * kdscan convert SRC DST: a scan file turned into a plain bitmap file by the
 * HDRTRIM module, with a progress bar on the terminal.
 */
#ifndef HOST_CONVERT_COMMAND_H
#define HOST_CONVERT_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <string>

// argv[0] is "convert".  Returns 0 when DST holds the converted bitmap, 1
// with a message on err when the conversion could not be done, 2 for a usage
// error.  The platform must have been started (PlatformStartHost).
int runConvertCommand(int argc, char** argv, FILE* out, FILE* err);

// FILECONVERT from a scan the host has just made, without a progress bar;
// false with a message on err.
bool convertScanFile(const char* source, const char* destination, FILE* err);

// The progress line drawn on a terminal, without the leading '\r'.
std::string convertProgressLine(int32_t percent);

#endif
