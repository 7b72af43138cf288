/* Result codes in English; the driver's own Japanese messages stay in its dialogs. */
#include "result_text.h"

namespace host {

// Both pointers refer to string literals, so they stay valid for the life of the program and
// nobody frees them. Neither is ever null: a code without advice carries "", which describeResult
// tests by reading the first character. The texts start in lower case and lack a final full stop
// because describeResult sets them into a sentence of its own.
ResultText resultText(unsigned code) {
    switch (code) {
    case 0: return {"success", ""};
    // "Listed above" relies on ScanSession::install, which puts the refused fields into the
    // message before it appends this text.
    case 1: return {"the model rejected the parameter block", "change the values listed above"};
    case 2:
        return {"the scanner answered with something other than an acknowledgement",
                "check that the scanner is switched on and connected, then try again"};
    case 17:
        return {"the link to the scanner broke off (a read or write was short)",
                "check the cable or the device, then try again"};
    case 33:
        return {"the scanner device could not be opened",
                "check that the scanner's interface driver or kdscan-sim is running (see -d and -L)"};
    case 34:
        return {"the scanner device could not be put into raw mode",
                "check the device given with -d; it must be a character device that allows raw mode"};
    case 65: return {"the scan file could not be created", "check that the directory exists and is writable"};
    case 66: return {"writing the scan file failed", "check the free space and the file system, then try again"};
    case 69:
        return {"there is not enough free disk space for the scan file",
                "free some space or scan a smaller area or a lower resolution"};
    case 81:
        return {"the document feeder is needed but is not installed, not ready or reports an error",
                "load the sheets into the feeder and check that it is attached"};
    case 97:
        return {"the transparency unit is needed but is not installed, not ready or reports an error",
                "attach the transparency unit and check it"};
    case 113: return {"a page beyond the run's page count was asked for", "start a new run"};
    case 129: return {"the scan was cancelled", ""};
    case 161:
        return {"the driver could not create one of its dialogs",
                "try again; the window system may be short of resources"};
    case 162:
        return {"the driver ran out of memory", "scan a smaller area or a lower resolution, or close other programs"};
    // An unlisted code still yields two usable strings; the number itself reaches the reader
    // through describeResult.
    default: return {"an unknown result", "try again; if it persists, report the code"};
    }
}

// With advice the line has two sentences, without it one: 129 gives "result 129: the scan was
// cancelled." and 113 gives "result 113: a page beyond the run's page count was asked for. Start a
// new run."
std::string describeResult(unsigned code) {
    ResultText text = resultText(code);
    std::string line = "result " + std::to_string(code) + ": " + text.meaning;
    if (*text.advice) {
        std::string advice = text.advice;
        // toupper is defined only for EOF and values an unsigned char can hold, so a plain char
        // that might be negative is converted first.
        advice[0] = static_cast<char>(toupper(static_cast<unsigned char>(advice[0])));
        line += ". " + advice;
    }
    return line + ".";
}

}   // namespace host
