/*
 * The drivers' result codes, once for the whole host: each code's name,
 * what it means and what to do about it (the command line's words), and
 * the message a person at the window or the scan page reads, in English
 * and in Japanese.  Every front and the scan page's server answers take
 * their words from here; the page shows what the server sends.
 */
#ifndef HOST_SESSION_RESULT_CODES_H
#define HOST_SESSION_RESULT_CODES_H

#include <string>

namespace host {

// The codes a driver's exports return (0 is success).
struct DriverResult {
    static constexpr unsigned Success = 0;
    static constexpr unsigned ParamsRejected = 1;          // the model refused the parameter block
    static constexpr unsigned NotAcknowledged = 2;         // the scanner answered with something else than ACK
    static constexpr unsigned LinkBroken = 17;             // a read or write on the device was short
    static constexpr unsigned DeviceOpen = 33;             // the scanner device could not be opened
    static constexpr unsigned RawMode = 34;                // the device would not go into raw mode
    static constexpr unsigned FileCreate = 65;             // the scan file could not be created
    static constexpr unsigned FileWrite = 66;              // a write to the scan file failed
    static constexpr unsigned DiskSpace = 69;              // not enough free space for the scan file
    static constexpr unsigned FeederNotReady = 81;         // the document feeder is missing, not ready or in error
    static constexpr unsigned TransparencyNotReady = 97;   // the transparency unit is missing, not ready or in error
    static constexpr unsigned PageBeyondCount = 113;       // a page past the run's page count was asked for
    static constexpr unsigned Cancelled = 129;             // the person pressed Cancel
    static constexpr unsigned DialogCreate = 161;          // a dialog of the driver's could not be made
    static constexpr unsigned OutOfMemory = 162;           // the driver ran out of memory
};

struct ResultCode {
    unsigned code;
    const char* name;       // "FeederNotReady"
    const char* meaning;    // what happened, for the command line
    const char* advice;     // what to do about it, for the command line ("" when nothing)
    const char* english;    // the person's message at the window or the scan page
    const char* japanese;   // the same in Japanese (UTF-8)
};

// The entry for code; an unknown code gets the table's "unknown" entry with that code.
ResultCode resultCode(unsigned code);
// Every known code, in ascending order (for the tests and the documentation).
const ResultCode* resultCodes(size_t& count);
// "result 33: the scanner device could not be opened. Check ..."
std::string describeResult(unsigned code);
// The person's message in the language ("ja" or "en").
std::string resultMessage(unsigned code, const std::string& language);

}   // namespace host

#endif
