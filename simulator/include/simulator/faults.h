// Faults the virtual scanner can be told to show.  They are ordinary
// settings: a test turns one on with one assignment, and kdscan-sim takes
// them as --fault FAULT.
#ifndef SIMULATOR_FAULTS_H
#define SIMULATOR_FAULTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

// The eject command travels alone, without ESC; faults name it by this code.
constexpr uint8_t EjectCode = 0x0C;

struct Faults {
    // Command letters (or EjectCode) answered with a refusal instead of ACK.
    std::vector<uint8_t> refusedCommands;
    // Commands that get no answer at all.
    std::vector<uint8_t> silentCommands;
    // Commands whose reply is cut short: the status reply and the first
    // image block lose half their data (the scan then stops); a command
    // answered by a single acknowledge byte gets none.
    std::vector<uint8_t> shortReplyCommands;
    // Lead byte of status replies and of image block or line headers.
    bool badStatusLead = false;
    bool badDataLead = false;
    uint8_t badLeadByte = 0x03;
    // Every image block carries one line more than was asked (earlier
    // generation: every line eight bytes more).
    bool oversizedBlock = false;
    // Data bytes announced and sent in a status reply; more than 34 is the
    // long reply a driver must not store beyond its buffer.
    uint16_t statusLength = 16;
    // The link drops once this many bytes have gone to the driver; negative: never.
    long dropAfterBytes = -1;
    // Milliseconds before each reply reaches the driver.
    unsigned delayMs = 0;
    // The device refuses raw mode.
    bool refuseRawMode = false;
    // Readiness of the installed option unit.
    bool unitNotReady = false;
    bool unitError = false;
    // The feeder jams as it draws its n-th sheet (1: the first); 0: never.
    // From then on the status shows the feeder in error and ESC G is
    // refused, until the scanner is reset (a user clearing the paper path).
    unsigned feederJamsAtSheet = 0;
    // The byte that answers a cancel (0x18) during a transfer; 0x06 is the
    // scanner's own answer, anything else a misbehaving one.
    uint8_t cancelReply = 0x06;
    // Image headers announce zero bytes per line and carry no data.
    bool zeroLineLength = false;
    // Image unit n of a scan (1: the first block or line) sends only half
    // the data its header announces, and the scan stops there; 0: never.
    unsigned shortUnit = 0;
    // The link drops halfway through the data of image unit n; 0: never.
    unsigned dropInUnit = 0;
};

// Parses one fault in text form into *faults:
//   refuse:X  silent:X  short:X   X a command letter (C, f, G ...) or FF for eject
//   bad-lead:status|data  oversized-block  long-status[:N]  status-length:N
//   drop-after:N  delay:MS  refuse-raw  unit:not-ready  unit:error
//   jam[:N]  cancel-reply:XX (hex)  zero-length  short-unit:N  drop-in-unit:N
// False, with the reason in *error, for a text it does not know.
bool parseFault(const std::string& text, Faults& faults, std::string* error);
// The list of fault texts, for --help.
const char* faultHelp();

}   // namespace simulator

#endif
