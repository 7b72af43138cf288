// Faults in text form.
#include "simulator/faults.h"

#include <cstdlib>

namespace simulator {

namespace {

// Turns fault texts, a kind with an optional argument after a colon, into settings of a Faults.
// parseFault matches the kind together with the form of its argument, so a malformed argument to a
// kind such as delay falls through to the unknown fault message. Calls build on one another:
// command letters add up in their lists, while a repeated number replaces the earlier one.
bool commandCode(const std::string& name, uint8_t& code) {
    if (name == "FF" || name == "ff" || name == "eject") {
        code = EjectCode;
        return true;
    }
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        code = uint8_t(name[0]);
        return true;
    }
    return false;
}

// The whole text must be a number of zero or more, so "12x" and "-3" fail. The empty text is
// refused first, as strtol would stop at its end and pass it as 0. value may be overwritten even
// when the result is false.
bool number(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && value >= 0;
}

// At most two characters, so "1B" gives 27 and "6" gives 6, while "100" is refused before it could
// be cut down to a byte.
bool hexByte(const std::string& text, uint8_t& value) {
    if (text.empty() || text.size() > 2) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 16);
    value = uint8_t(v);
    return *end == '\0';
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}   // namespace

bool parseFault(const std::string& text, Faults& f, std::string* error) {
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text as the kind. "jam:" and
    // "jam" both leave arg empty and mean the same.
    const std::string kind = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
    long n = 0;
    uint8_t code = 0;
    if (kind == "refuse" || kind == "silent" || kind == "short") {
        if (!commandCode(arg, code)) return fail(error, "fault " + text + ": name a command letter or FF");
        // Must be a reference, or push_back would add to a copy and the fault would be lost.
        auto& list = kind == "refuse" ? f.refusedCommands : kind == "silent" ? f.silentCommands : f.shortReplyCommands;
        list.push_back(code);
    } else if (kind == "bad-lead" && (arg == "status" || arg == "data")) {
        (arg == "status" ? f.badStatusLead : f.badDataLead) = true;
    } else if (kind == "oversized-block" && arg.empty()) {
        f.oversizedBlock = true;
    } else if (kind == "long-status") {
        // An empty argument skips the number test and takes the default of 40 below. The upper
        // limit keeps the cast to 16 bits exact.
        if (!arg.empty() && (!number(arg, n) || n <= 34 || n > 0xFFFF))
            return fail(error, "fault " + text + ": length must be 35..65535");
        f.statusLength = arg.empty() ? 40 : uint16_t(n);
    } else if (kind == "status-length" && number(arg, n) && n <= 0xFFFF) {
        // Shares its field with long-status, so the later of the two wins; here lengths from 0 up
        // are allowed.
        f.statusLength = uint16_t(n);
    } else if (kind == "drop-after" && number(arg, n)) {
        f.dropAfterBytes = n;
    } else if (kind == "delay" && number(arg, n)) {
        f.delayMs = unsigned(n);
    } else if (kind == "refuse-raw" && arg.empty()) {
        f.refuseRawMode = true;
    } else if (kind == "unit" && (arg == "not-ready" || arg == "error")) {
        (arg == "not-ready" ? f.unitNotReady : f.unitError) = true;
    } else if (kind == "jam" && (arg.empty() || (number(arg, n) && n > 0))) {
        // "jam" gives sheet 1 and "jam:3" sheet 3; "jam:0" fails the condition and ends as an
        // unknown fault.
        f.feederJamsAtSheet = arg.empty() ? 1 : unsigned(n);
    } else if (kind == "cancel-reply" && hexByte(arg, code)) {
        f.cancelReply = code;
    } else if (kind == "zero-length" && arg.empty()) {
        f.zeroLineLength = true;
    } else if (kind == "short-unit" && number(arg, n) && n > 0) {
        f.shortUnit = unsigned(n);
    } else if (kind == "drop-in-unit" && number(arg, n) && n > 0) {
        f.dropInUnit = unsigned(n);
    } else {
        // No failing path has written to f by the time it returns, so the faults set earlier stay
        // as they were.
        return fail(error, "unknown fault: " + text);
    }
    return true;
}

// Nothing ties this text to parseFault, so a kind added or changed there has to be changed here by
// hand.
const char* faultHelp() {
    return "  refuse:X            answer command X (a letter such as C or f, or FF) with NAK\n"
           "  silent:X            give command X no answer\n"
           "  short:X             cut the reply to X short\n"
           "  bad-lead:status     status replies lead with 0x03 instead of 0x02\n"
           "  bad-lead:data       image headers lead with 0x03 instead of 0x02\n"
           "  oversized-block     image blocks carry one line more than asked\n"
           "  long-status[:N]     status replies carry N data bytes (default 40)\n"
           "  status-length:N     status replies carry N data bytes\n"
           "  drop-after:N        the link drops after N bytes to the driver\n"
           "  delay:MS            wait MS milliseconds before each reply\n"
           "  refuse-raw          the device refuses raw mode (built-in scanner only: over a\n"
           "                      socket or a terminal, raw mode is set on the host's end)\n"
           "  unit:not-ready      the option unit reports not ready\n"
           "  unit:error          the option unit reports an error\n"
           "  jam[:N]             the feeder jams drawing its N-th sheet (default the first)\n"
           "  cancel-reply:XX     answer a cancel with byte XX (hex) instead of 06\n"
           "  zero-length         image headers announce zero bytes per line\n"
           "  short-unit:N        image block or line N sends half its data, then stops\n"
           "  drop-in-unit:N      the link drops halfway through image block or line N\n";
}

}   // namespace simulator
