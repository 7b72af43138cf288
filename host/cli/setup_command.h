/* kdscan setup: the driver's setup dialog, with its preview, on the platform's screen. */
#ifndef HOST_SETUP_COMMAND_H
#define HOST_SETUP_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

int runSetupCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}   // namespace host

#endif
