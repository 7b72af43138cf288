/*
 * What every front's command does with its options before its own work:
 * the line read against the command's table, --help answered with the
 * command's help, a line that is not understood answered with the usage
 * error, and the --model option checked against the four models.
 */
#ifndef HOST_COMMON_FRONT_OPTIONS_H
#define HOST_COMMON_FRONT_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace host {

constexpr int ExitFailure = 1, ExitUsage = 2;   // a failed command; a line not understood

// Prints "kdscan: COMMAND: MESSAGE" and where the help is; gives the usage exit code.
int usageError(const std::string& command, const std::string& message, FILE* err);

// Reads `kdscan COMMAND` options (operands are refused unless allowOperands).
// Returns false when the command ends here: after printing its help (exit 0)
// or a usage error (exit 2); exitCode says which.
bool readFrontOptions(const std::string& command, const std::vector<std::string>& args, const OptionTable& table,
                      void (*printHelp)(FILE*), FILE* out, FILE* err, ParsedOptions& parsed, int& exitCode,
                      bool allowOperands = false);

// The --model option's value checked against the four models; "" after printing the error.
std::string chosenModel(const std::string& requested, FILE* err);

}   // namespace host

#endif
