/* kdscan gui: the host application window on the live screen. */
#ifndef HOST_GUI_GUI_COMMAND_H
#define HOST_GUI_GUI_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

int runGuiCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}   // namespace host

#endif
