/*
 * kdscan: the host tool.  It loads the chosen model's driver library through
 * the platform and calls its exports as a host application does.  Options
 * that hold for every command (-d DEVICE, -V) may come before the command.
 */
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "block_commands.h"
#include "convert_command.h"
#include "driver_session.h"
#include "gui_command.h"
#include "host_module.h"
#include "module_entries.h"
#include "platform.h"
#include "scan_command.h"
#include "setup_command.h"

#ifndef KDSCAN_VERSION
#define KDSCAN_VERSION "unknown"
#endif

namespace {

void printUsage(FILE* out) {
    fprintf(
        out,
        "usage: kdscan [-d DEVICE] COMMAND [options]\n"
        "commands:\n"
        "  scan [options] [FILE]                 scan a page into FILE, or to standard output (kdscan scan --help)\n"
        "  scan [options] --batch[=PATTERN]      scan a run of pages, one file each (%%d: the page number)\n"
        "  convert [--force] SRC DST             a scan file to a plain bitmap file (- for standard output)\n"
        "  setup [options]                       the driver's setup dialog (kdscan setup --help)\n"
        "  serve [options]                       a network scanner for eSCL clients and browsers (kdscan serve "
        "--help)\n"
        "  gui [--model M] [-d DEVICE]           the host application window on the X display (kdscan gui --help)\n"
        "  info [--model M] [--raw]              the model's information block, with the device set up\n"
        "  params [--model M] [--default|--saved] [--raw] [FILE]   a parameter block, field by field\n"
        "  -L, --list-devices                    the models found and what answers on the device\n"
        "  -A, --all-options                     the scan options of the model with the values in force\n"
        "  -V, --version                         kdscan's version and the drivers' own\n"
        "models: KD-7310 (default), KD-7320, KD-5210, KD-5220\n"
        "device: -d DEVICE, --device-name DEVICE or KDSCAN_DEVICE: sim[:OPTIONS] (default), unix:PATH,\n"
        "        or a device path\n");
}

// Installed, the modules live in lib/kdscan beside bin/; in the build, in lib/.
void addInstalledModuleDirectory() {
    const std::string directory = host::installPrefix() + "/lib/kdscan";
    if (access(directory.c_str(), R_OK) == 0) SetModulePath(directory.c_str());
}

// A command whose code is one of kdscan's own modules.
int runModuleCommand(const char* module, const char* entry, const std::vector<std::string>& args) {
    std::string error;
    auto* run = reinterpret_cast<RunModuleCommand*>(host::hostModuleEntry(module, entry, error));
    if (!run) {
        fprintf(stderr, "kdscan: %s\n", error.c_str());
        return 1;
    }
    return run(kdModuleDataSegment, &args, stdout, stderr);
}

int printVersion(FILE* out) {
    fprintf(out, "kdscan %s\n", KDSCAN_VERSION);
    for (const std::string& model : host::knownModels()) {
        host::DriverSession session;
        std::string error;
        if (session.load(model, error)) fprintf(out, "  %-8s %s\n", model.c_str(), session.description().c_str());
    }
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::vector<std::string> global;
    // -d DEVICE before the command; given to the command as its own first option.
    size_t at = 0;
    while (at < words.size()) {
        const std::string& w = words[at];
        if ((w == "-d" || w == "--device-name") && at + 1 < words.size()) {
            global = {"-d", words[at + 1]};
            at += 2;
        } else if (w.compare(0, 14, "--device-name=") == 0) {
            global = {"-d", w.substr(14)};
            ++at;
        } else if (w.size() > 2 && w.compare(0, 2, "-d") == 0) {
            global = {"-d", w.substr(2)};
            ++at;
        } else {
            break;
        }
    }
    if (at >= words.size()) {
        printUsage(stderr);
        return 2;
    }
    // -A lists the scan options as `kdscan scan -A` does.
    if (words[at] == "-A" || words[at] == "--all-options") words.insert(words.begin() + static_cast<long>(at), "scan");
    const std::string command = words[at];
    if (command == "-h" || command == "--help" || command == "help") {
        printUsage(stdout);
        return 0;
    }
    addInstalledModuleDirectory();
    PlatformStartHost(4096);
    if (command == "-V" || command == "--version") return printVersion(stdout);
    std::vector<std::string> args = command == "convert" ? std::vector<std::string>() : global;
    args.insert(args.end(), words.begin() + static_cast<long>(at) + 1, words.end());
    if (command == "scan") return host::runScanCommand(args, stdout, stderr);
    if (command == "-L" || command == "--list-devices") return host::runListCommand(args, stdout, stderr);
    if (command == "info") return host::runInfoCommand(args, stdout, stderr);
    if (command == "params") return host::runParamsCommand(args, stdout, stderr);
    if (command == "setup") return host::runSetupCommand(args, stdout, stderr);
    if (command == "serve") return runModuleCommand(KDSCAN_SERVE_MODULE, KDSCAN_SERVE_ENTRY, args);
    if (command == "gui") return host::runGuiCommand(args, stdout, stderr);
    if (command == "convert") return host::runConvertCommand(args, stdout, stderr);
    fprintf(stderr, "kdscan: unknown command '%s'\n", command.c_str());
    printUsage(stderr);
    return 2;
}
