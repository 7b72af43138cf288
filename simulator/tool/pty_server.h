// Serving a virtual scanner on a pseudo-terminal, as a serial scanner on its line.
#ifndef SIMULATOR_TOOL_PTY_SERVER_H
#define SIMULATOR_TOOL_PTY_SERVER_H

#include <string>

#include "simulator/virtual_scanner.h"

namespace simulator {

// The scanner's end of a serial line: its speed, 8 data bits, no parity,
// one stop bit, and RTS/CTS flow control or none.
struct SerialLine {
    unsigned baud = 9600;
    bool rtscts = true;
};

// True when baud is a speed a serial line can be set to.
bool serialSpeedKnown(unsigned baud);
// "9600 baud, 8 data bits, no parity, RTS/CTS".
std::string describeLine(const SerialLine& line);

// Makes a pseudo-terminal set to line, puts a symbolic link to its terminal
// at linkPath and serves the scanner on its master side until SIGINT or
// SIGTERM, then removes the link while it is still its own.  A host whose
// end of the line is set otherwise is heard as a scanner hears it: at
// another speed, data size or parity every byte is garbled both ways, with
// other flow control nothing gets through.  False, with a message on
// stderr, when the terminal or the link cannot be made.
bool servePseudoTerminal(const std::string& linkPath, const SerialLine& line, VirtualScanner& scanner);

}   // namespace simulator

#endif
