/*
 * kdscan info, kdscan params and kdscan -L: the driver's blocks as readable
 * tables or raw bytes, with the chosen device set up, and what answers on
 * the device.
 */
#ifndef HOST_CLI_BLOCK_COMMANDS_H
#define HOST_CLI_BLOCK_COMMANDS_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

int runInfoCommand(const std::vector<std::string>& args, FILE* out, FILE* err);
int runParamsCommand(const std::vector<std::string>& args, FILE* out, FILE* err);
int runListCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}   // namespace host

#endif
