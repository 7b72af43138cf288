/*
 * The progress bar on the terminal, redrawn whenever the driver's progress
 * dialog changes: page n of m, the bar, the percent and the phase.
 */
#ifndef HOST_CLI_TERMINAL_PROGRESS_H
#define HOST_CLI_TERMINAL_PROGRESS_H

#include <cstdio>
#include <string>

namespace host {

// The line without the leading carriage return; count 0 leaves "of m" out.
std::string scanProgressLine(unsigned page, unsigned count, unsigned percent, const std::string& phase);

class TerminalProgress {
public:
    // count: the pages of the run when known, else 0.
    TerminalProgress(FILE* out, bool enabled, unsigned count) : out_(out), enabled_(enabled), count_(count) {}
    // page: 1 for the first page of the run.
    void show(unsigned page, unsigned percent, const std::string& phase);
    // Ends the line of a page, if one was drawn.
    void finishLine();

private:
    FILE* out_;
    bool enabled_;
    unsigned count_;
    bool lineOpen_ = false;
    std::string lastLine_;
};

}   // namespace host

#endif
