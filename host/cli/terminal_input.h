/*
 * The terminal's side of a scan: the signals that end it (SIGINT, SIGTERM,
 * SIGHUP, and SIGPIPE for a closed standard output) and the answer to the
 * next-page prompt from standard input.  The handler only records the
 * signal; the scan session turns it into a click of the driver's Cancel.  A
 * signal that was ignored when kdscan started (a background job, nohup)
 * stays ignored.  A second signal removes the scratch files at once and
 * ends the program.
 */
#ifndef HOST_CLI_TERMINAL_INPUT_H
#define HOST_CLI_TERMINAL_INPUT_H

#include <cstdio>

namespace host {

void installStopSignals();
// The signal that asked kdscan to stop, 0 while none did; a standard
// output whose reader went away counts as SIGPIPE.
int stopSignal();
bool stopRequested();

// Asks for the next page on `prompts`, reads a line from standard input:
// true to go on (Enter), false to stop (q, end of input, or a signal).
bool askForNextPage(FILE* prompts, long page, long count);

}   // namespace host

#endif
