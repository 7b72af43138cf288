/* kdscan info and kdscan params: the driver's blocks as readable tables or raw bytes. */
#ifndef HOST_BLOCK_COMMANDS_H
#define HOST_BLOCK_COMMANDS_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

int runInfoCommand(const std::vector<std::string>& args, FILE* out, FILE* err);
int runParamsCommand(const std::vector<std::string>& args, FILE* out, FILE* err);
// The --model option's value checked against the four models; "" after printing the error.
std::string chosenModel(const std::string& requested, FILE* err);

}  // namespace host

#endif
