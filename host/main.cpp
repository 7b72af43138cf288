/*
 * kdscan: the host tool.  It loads the chosen model's driver library through
 * the platform and calls its exports as a host application does.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_commands.h"
#include "convert_command.h"
#include "platform.h"
#include "scan_command.h"
#include "serve/serve_command.h"
#include "setup_command.h"

namespace {

// The text goes through fprintf as its format, so a literal percent sign must be doubled: %%d
// prints as %d. Help that was asked for goes to standard output with status 0; after a usage
// mistake it goes to standard error with status 2.
void printUsage(FILE* out) {
    fprintf(out,
            "usage: kdscan COMMAND [options]\n"
            "commands:\n"
            "  scan [options] FILE                   scan a page into FILE (kdscan scan --help for the options)\n"
            "  scan [options] --batch=PATTERN        scan a run of pages, one file each (%%d: the page number)\n"
            "  convert SRC DST                       a scan file to a plain bitmap file\n"
            "  setup [options]                       the driver's setup dialog (kdscan setup --help)\n"
            "  serve [options]                       a network scanner for eSCL clients and browsers (kdscan serve --help)\n"
            "  info [--model M] [--raw]              the model's information block\n"
            "  params [--model M] [--default] [--raw] the current or default parameter block\n"
            "  -L [-d DEVICE]                          the models found and the device in use\n"
            "models: KD-7310 (default), KD-7320, KD-5210, KD-5220\n"
            "device: -d DEVICE or KDSCAN_DEVICE: sim[:OPTIONS] (default), unix:PATH, or a device path\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    std::string command = argv[1];
    // Help is answered before the platform starts, so it does not depend on that start succeeding.
    if (command == "-h" || command == "--help" || command == "help") {
        printUsage(stdout);
        return 0;
    }
    // Comes before every command below, as they all run on the started platform; the status each
    // one returns becomes the program's exit status.
    PlatformStartHost(4096);
    // The program and command names are left out: "kdscan scan -x out" gives {"-x", "out"}. With a
    // command alone the list is empty, since argv + 2 is then argv + argc.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "scan") return host::runScanCommand(args, stdout, stderr);
    if (command == "-L" || command == "--list-devices") return host::runListCommand(args, stdout, stderr);
    if (command == "info") return host::runInfoCommand(args, stdout, stderr);
    if (command == "params") return host::runParamsCommand(args, stdout, stderr);
    if (command == "setup") return host::runSetupCommand(args, stdout, stderr);
    if (command == "serve") return serve::runServeCommand(args, stdout, stderr);
    // This command takes a plain argc and argv, shifted by one so that the command name stands
    // where a program name would: "kdscan convert a b" passes a count of 3 and "convert", "a",
    // "b".
    if (command == "convert") return runConvertCommand(argc - 1, argv + 1, stdout, stderr);
    fprintf(stderr, "kdscan: unknown command '%s'\n", command.c_str());
    printUsage(stderr);
    return 2;
}
