// kdscan-sim: serves one virtual scanner on a Unix stream socket or, as a
// serial scanner on its line, on a pseudo-terminal.
//   kdscan-sim --listen PATH | --pty PATH [--baud N] [--flow rtscts|none]
//              [--model M] [--document FILE] [--sheet-document FILE]... [--dpi N]
//              [--option-unit none|adf|tpu] [--sheets N]
//              [--transcript FILE] [--fault FAULT]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pty_server.h"
#include "simulator/virtual_scanner.h"
#include "socket_server.h"

namespace {

// The text goes through fprintf with a single conversion, the %s that takes the fault list from
// faultHelp. A literal percent sign added to the text would have to be doubled, and a second
// conversion would need its own argument.
void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: kdscan-sim --listen PATH [options]\n"
                 "       kdscan-sim --pty PATH [--baud N] [--flow rtscts|none] [options]\n"
                 "Serves a virtual scanner on a Unix stream socket, one connection at a time,\n"
                 "or on a serial line: a pseudo-terminal whose terminal kdscan opens (-d PATH).\n"
                 "The scanner keeps its state across connections, like a powered device.\n\n"
                 "  --listen PATH        socket to listen on, created with mode 0600; a stale\n"
                 "                       socket is replaced, any other file at PATH is kept\n"
                 "  --socket PATH        the same as --listen\n"
                 "  --pty PATH           make a pseudo-terminal and a symbolic link to its\n"
                 "                       terminal at PATH (a link left by an earlier run is\n"
                 "                       replaced, any other file kept)\n"
                 "  --baud N             the scanner's line speed (default 9600); 8 data bits,\n"
                 "                       no parity, 1 stop bit.  A host at another speed is\n"
                 "                       heard garbled, and hears the scanner so\n"
                 "  --flow F             rtscts (default) or none; a host with other flow\n"
                 "                       control gets nothing through\n"
                 "  --model M            KD-7310 (default), KD-7320, KD-5210, KD-5220\n"
                 "  --document FILE      a BMP, PNG or PPM document instead of the test chart,\n"
                 "                       read a row at a time as each scan reaches it (an\n"
                 "                       interlaced PNG cannot be, and is decoded whole)\n"
                 "  --sheet-document FILE  the next feeder sheet's document (repeatable; later\n"
                 "                       sheets show --document)\n"
                 "  --dpi N              the documents' dpi (default: from the file, else 100)\n"
                 "  --option-unit U      none (default), adf (the feeder) or tpu (the transparency\n"
                 "                       unit): the names kdscan's --source and -d sim:unit= use\n"
                 "  --sheets N           sheets in the feeder (default 1)\n"
                 "  --transcript FILE    write the link transcript to FILE\n"
                 "  --fault FAULT        inject a fault (repeatable):\n%s"
                 "  --help               this text\n",
                 simulator::faultHelp());
}

// Gives 2, so that main can return the call itself. A shell script can then tell a refused command
// line, document or transcript (2) from a server that could not be set up (1).
int usageError(const std::string& message) {
    std::fprintf(stderr, "kdscan-sim: %s\n(try kdscan-sim --help)\n", message.c_str());
    return 2;
}

// The whole text has to be a decimal number: "12x" stops at the x, "" has no digits and "-1" is
// negative, so these give false. Zero passes, and a caller that needs more tests for it. value is
// overwritten even when the result is false.
bool parseCount(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text && *end == '\0' && value >= 0;
}

}   // namespace

// Options are only collected in the loop, and documents are loaded after it, so --dpi applies
// wherever it stands on the command line. The scanner is built last, from the finished
// configuration.
int main(int argc, char** argv) {
    simulator::ScannerConfig config;
    std::string socketPath, ptyPath, documentPath, transcriptPath;
    simulator::SerialLine line;
    std::vector<std::string> sheetPaths;
    long dpi = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested ahead of the check for a value because help takes none and has to work as the
        // last word.
        if (arg == "--help" || arg == "-h") {
            printHelp(stdout);
            return 0;
        }
        // From here on each option takes a value. A last word without one ends here whether or not
        // it is a known option, hence the double wording; an unknown option with a word behind it
        // gets as far as the final else.
        if (i + 1 >= argc) return usageError("unknown option or missing value: " + arg);
        // The next word is taken as the value whatever it looks like: in "--document --pty",
        // "--pty" becomes the document's path.
        const char* value = argv[++i];
        long number = 0;
        std::string error;
        if (arg == "--listen" || arg == "--socket") {
            socketPath = value;
        } else if (arg == "--pty") {
            ptyPath = value;
        } else if (arg == "--baud") {
            // Refused here as a usage error; servePseudoTerminal would otherwise refuse the speed
            // only once serving starts, with exit status 1.
            if (!parseCount(value, number) || !simulator::serialSpeedKnown(unsigned(number)))
                return usageError(std::string("--baud needs a serial line speed (1200 ... 921600), not ") + value);
            line.baud = unsigned(number);
        } else if (arg == "--flow") {
            const std::string flow = value;
            if (flow != "rtscts" && flow != "none") return usageError("--flow is rtscts or none");
            line.rtscts = flow == "rtscts";
        } else if (arg == "--model") {
            if (!simulator::findModel(value)) return usageError(std::string("unknown model: ") + value);
            config.model = value;
        } else if (arg == "--document") {
            documentPath = value;
        } else if (arg == "--sheet-document") {
            // The order on the command line is kept, and with it the order of the sheets.
            sheetPaths.push_back(value);
        } else if (arg == "--dpi") {
            // Zero is refused because 0 in dpi means that the option was not given, and it is
            // passed on to Document::fromFile in that sense.
            if (!parseCount(value, dpi) || dpi == 0) return usageError("--dpi needs a positive number");
        } else if (arg == "--option-unit") {
            const std::string unit = value;
            if (unit == "none")
                config.optionUnit = simulator::OptionUnit::None;
            else if (unit == "adf")
                config.optionUnit = simulator::OptionUnit::Feeder;
            else if (unit == "tpu")
                config.optionUnit = simulator::OptionUnit::TransparencyUnit;
            else
                return usageError("--option-unit is none, adf or tpu, not '" + unit + "'");
        } else if (arg == "--sheets") {
            // Zero is allowed and sets the feeder's sheet count to 0.
            if (!parseCount(value, number)) return usageError("--sheets needs a number");
            config.feederSheets = unsigned(number);
        } else if (arg == "--transcript") {
            transcriptPath = value;
        } else if (arg == "--fault") {
            // Each --fault adds to the same config.faults, so several can be in force in one run.
            if (!simulator::parseFault(value, config.faults, &error)) return usageError(error);
        } else {
            return usageError("unknown option: " + arg);
        }
    }
    // The two tests are equal both when neither path is given and when both are, so one comparison
    // refuses either mistake. An empty path counts as not given.
    if (socketPath.empty() == ptyPath.empty()) return usageError("either --listen PATH or --pty PATH is required");
    // Raw mode is a setting of the host's device handle; the host's end of
    // the socket or the terminal never asks the scanner, so the fault could not show.
    if (config.faults.refuseRawMode)
        return usageError(
            "fault refuse-raw cannot be shown over a socket or a terminal (raw mode is set on the host's end); "
            "use the built-in scanner: -d sim:fault=refuse-raw");
    if (!documentPath.empty()) {
        std::string error;
        config.document = simulator::Document::fromFile(documentPath, double(dpi), &error);
        if (!config.document) return usageError(error);
        // The transparency unit shows the same document as the glass; there is no separate option
        // for it.
        config.transparencyDocument = config.document;
    }
    for (const std::string& path : sheetPaths) {
        std::string error;
        // The result is stored before it is tested. A document that failed to load ends the
        // program on the next line, so the scanner is never built with a null entry.
        config.sheetDocuments.push_back(simulator::Document::fromFile(path, double(dpi), &error));
        if (!config.sheetDocuments.back()) return usageError(error);
    }

    simulator::VirtualScanner scanner(config);
    // The driver on the other end only sees the scanner fall silent; the log says why.
    scanner.setDocumentProblemHandler([](const std::string& problem) {
        std::fprintf(stderr, "kdscan-sim: %s; the scan head stopped\n", problem.c_str());
    });
    std::ofstream transcript;
    if (!transcriptPath.empty()) {
        // An earlier transcript at this path is emptied. Opening it before serving means that an
        // unwritable path is reported before a host can connect.
        transcript.open(transcriptPath, std::ios::out | std::ios::trunc);
        if (!transcript) return usageError("cannot write " + transcriptPath);
        // The sink holds transcript by reference, so the stream has to stay in main's scope for as
        // long as the scanner is served. std::endl flushes every line, which keeps the file
        // complete up to the last event if the process is killed.
        scanner.transcript().setSink([&](const std::string& line) { transcript << line << std::endl; });
    }
    // Just one path is set by now, so testing ptyPath picks the server. Both servers return true
    // after a stop signal, which makes Ctrl+C a normal end with status 0.
    if (!ptyPath.empty()) return simulator::servePseudoTerminal(ptyPath, line, scanner) ? 0 : 1;
    return simulator::serveScanner(socketPath, scanner) ? 0 : 1;
}
