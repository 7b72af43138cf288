/* Checking and expanding batch patterns. */
#include "batch_pattern.h"

namespace host {

namespace {

// Checks and expands file name patterns that hold one page number. Both passes walk the text left
// to right, treat %% as a literal percent sign, and give any other '%' to the same reader, so
// checking and expansion agree on what a directive is and how long it is. Expansion reports no
// errors: a directive the reader refuses is copied as it stands, so callers should check a pattern
// first.
constexpr unsigned MaxWidth = 20;

struct Conversion {
    size_t at = 0, length = 0;   // of the whole "%0Nd"
    bool zeros = false;
    unsigned width = 0;
};

// Reads the directive starting at pattern[i] == '%'; false for one that is not a page number.
bool readConversion(const std::string& pattern, size_t i, Conversion& c) {
    size_t j = i + 1;
    c = Conversion();
    c.at = i;
    // Only the first 0 is the padding flag; later digits, zeros included, belong to the width.
    // "%0d" is accepted with width 0.
    if (j < pattern.size() && pattern[j] == '0') {
        c.zeros = true;
        ++j;
    }
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
        c.width = c.width * 10 + static_cast<unsigned>(pattern[j] - '0');
        // Tested after each digit, so the width is at most 20 before it is multiplied and a long
        // run of digits cannot overflow it.
        if (c.width > MaxWidth) return false;
        ++j;
    }
    if (j >= pattern.size() || pattern[j] != 'd') return false;
    c.length = j + 1 - i;
    return true;
}

}   // namespace

bool checkBatchPattern(const std::string& pattern, std::string& error) {
    int pageNumbers = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion c;
        if (!readConversion(pattern, i, c)) {
            error =
                "the batch pattern may hold only its page number (%d, or padded as %03d) and %% "
                "(a '%' at position " +
                std::to_string(i + 1) + " is neither)";
            return false;
        }
        ++pageNumbers;
        // Stops on the 'd', since the loop's own increment moves past it.
        i += c.length - 1;
    }
    if (pageNumbers != 1) {
        error = pageNumbers == 0 ? "the batch pattern needs a %d for the page number"
                                 : "the batch pattern may contain only one page number";
        return false;
    }
    return true;
}

std::string expandBatchPattern(const std::string& pattern, long page) {
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        Conversion c;
        if (!readConversion(pattern, i, c)) {
            name += pattern[i];
            continue;
        }
        std::string digits = std::to_string(page < 0 ? -page : page);
        const bool negative = page < 0;
        // The sign counts towards the width: page -42 with width 5 leaves room for 2, giving
        // "-0042" when zero padded and "  -42" otherwise.
        const size_t room =
            c.width > digits.size() + (negative ? 1 : 0) ? c.width - digits.size() - (negative ? 1 : 0) : 0;
        if (c.zeros)
            name += std::string(negative ? "-" : "") + std::string(room, '0') + digits;
        else
            name += std::string(room, ' ') + (negative ? "-" : "") + digits;
        i += c.length - 1;
    }
    return name;
}

std::string defaultBatchPattern(const std::string& extension) { return "out%d" + extension; }

// Also false for a malformed pattern or one with two page numbers; the reason is dropped.
bool hasPageNumber(const std::string& name) {
    std::string error;
    return checkBatchPattern(name, error);
}

}   // namespace host
