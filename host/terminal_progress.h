/*
 * The progress bar on the terminal, redrawn whenever the driver's progress
 * dialog changes: page n of m, the bar, the percent and the phase.
 */
#ifndef HOST_TERMINAL_PROGRESS_H
#define HOST_TERMINAL_PROGRESS_H

#include <cstdio>
#include <string>

#include "dialog_watch.h"

namespace host {

// The line without the leading carriage return; count 0 leaves "of m" out.
std::string scanProgressLine(unsigned page, unsigned count, unsigned percent, bool secondPhase);

class TerminalProgress : public PanelListener {
public:
    TerminalProgress(FILE* out, bool enabled, bool countKnown) : out_(out), enabled_(enabled), countKnown_(countKnown) {}
    void panelChanged(const PanelState& state) override;
    // Ends the line of a page, if one was drawn.
    void finishLine();

private:
    FILE* out_;
    bool enabled_;
    bool countKnown_;
    bool lineOpen_ = false;
    std::string lastLine_;
};

}  // namespace host

#endif
