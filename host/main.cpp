/*
 * kdscan: the host tool.  It loads the chosen model's driver library through
 * the platform and calls its exports as a host application does.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_commands.h"
#include "platform.h"

#if __has_include("convert_command.h")
#include "convert_command.h"
#define KDSCAN_HAS_CONVERT 1
#endif

namespace {

void printUsage(FILE* out) {
    fprintf(out,
            "usage: kdscan COMMAND [options]\n"
            "commands:\n"
            "  info [--model M] [--raw]              the model's information block\n"
            "  params [--model M] [--default] [--raw] the current or default parameter block\n"
#ifdef KDSCAN_HAS_CONVERT
            "  convert SRC DST                       a scan file to a plain bitmap file\n"
#endif
            "models: KD-7310 (default), KD-7320, KD-5210, KD-5220\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        printUsage(stdout);
        return 0;
    }
    PlatformStartHost(4096);
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info") return host::runInfoCommand(args, stdout, stderr);
    if (command == "params") return host::runParamsCommand(args, stdout, stderr);
#ifdef KDSCAN_HAS_CONVERT
    if (command == "convert") return runConvertCommand(argc - 1, argv + 1, stdout, stderr);
#endif
    fprintf(stderr, "kdscan: unknown command '%s'\n", command.c_str());
    printUsage(stderr);
    return 2;
}
