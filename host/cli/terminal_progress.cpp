/* The progress line of a page. */
#include "terminal_progress.h"

namespace host {

namespace {
constexpr unsigned BarWidth = 30;
}

std::string scanProgressLine(unsigned page, unsigned count, unsigned percent, const std::string& phase) {
    // Capped at 100 because the values are unsigned: a larger percent would make BarWidth - filled
    // wrap around.
    const unsigned shown = percent > 100 ? 100 : percent;
    // Rounds down: 55 percent gives 16 marks of 30 and 99 gives 29, so only 100 fills the bar.
    const unsigned filled = shown * BarWidth / 100;
    char text[128];
    std::string pages =
        count ? "page " + std::to_string(page) + " of " + std::to_string(count) : "page " + std::to_string(page);
    snprintf(text, sizeof text, "%s [%s%s] %3u%% %s", pages.c_str(), std::string(filled, '#').c_str(),
             std::string(BarWidth - filled, '.').c_str(), shown, phase.c_str());
    return text;
}

void TerminalProgress::show(unsigned page, unsigned percent, const std::string& phase) {
    if (!enabled_ || page == 0) return;
    std::string line = scanProgressLine(page, count_, percent, phase);
    // A report that would give the same text again writes nothing.
    if (line == lastLine_) return;
    lastLine_ = line;
    fprintf(out_, "\r%s", line.c_str());
    fflush(out_);
    lineOpen_ = true;
}

void TerminalProgress::finishLine() {
    if (lineOpen_) fputc('\n', out_);
    lineOpen_ = false;
    // Forgotten so that the next show draws its line even when the text equals the one just ended.
    lastLine_.clear();
}

}   // namespace host
