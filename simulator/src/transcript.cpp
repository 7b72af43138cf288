// The link transcript.
#include "simulator/transcript.h"

#include <cstdio>

namespace simulator {

// Keeps a running text log of the traffic between driver and scanner. Each exchange becomes one
// line, with its leading bytes in hex behind a direction mark and bulk data given only as a byte
// count. Every line goes through add(), which hands it to the sink and then to a bounded queue
// that text() joins.
std::string hexBytes(const uint8_t* bytes, size_t count) {
    std::string out;
    char byte[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        out += byte;
    }
    return out;
}

namespace {

std::string line(char direction, const uint8_t* bytes, size_t count, size_t dataBytes, const std::string& note) {
    std::string text(1, direction);
    text += ' ';
    text += hexBytes(bytes, count);
    if (dataBytes) text += " +" + std::to_string(dataBytes) + " data";
    if (!note.empty()) text += "  " + note;
    return text;
}

}   // namespace

void Transcript::fromDriver(const uint8_t* bytes, size_t count, const std::string& note) {
    if (enabled()) add(line('>', bytes, count, 0, note));
}

void Transcript::fromScanner(const uint8_t* bytes, size_t count, size_t dataBytes, const std::string& note) {
    if (enabled()) add(line('<', bytes, count, dataBytes, note));
}

void Transcript::note(const std::string& text) {
    if (enabled()) add("# " + text);
}

void Transcript::clear() {
    lines_.clear();
    dropped_ = 0;
}

std::string Transcript::text() const {
    std::string out;
    if (dropped_) out += "# " + std::to_string(dropped_) + " earlier lines dropped\n";
    for (const std::string& l : lines_) out += l + "\n";
    return out;
}

void Transcript::add(std::string text) {
    // The sink comes before the limit test, so a limit of 0 stores nothing but still feeds it.
    if (sink_) sink_(text);
    if (limit_ == 0) return;
    if (lines_.size() == limit_) {
        // With a limit of 3, the fourth line pushes out the first.
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(std::move(text));
}

}   // namespace simulator
