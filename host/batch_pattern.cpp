/*
 * Checks a batch file-name pattern and puts the page number into it as plain text.
 * checkBatchPattern establishes the single %d that expandBatchPattern relies on.
 */
#include "batch_pattern.h"

namespace host {

bool checkBatchPattern(const std::string& pattern, std::string& error) {
    int pageNumbers = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            ++pageNumbers;
            ++i;
            continue;
        }
        // Positions count from 1: "a%%d" stops at its first '%', index 1, and reports position 2.
        error = "the batch pattern may contain no '%' other than its one %d (at position " + std::to_string(i + 1) + ")";
        return false;
    }
    if (pageNumbers != 1) {
        error = pageNumbers == 0 ? "the batch pattern needs a %d for the page number"
                                 : "the batch pattern may contain only one %d";
        return false;
    }
    return true;
}

std::string expandBatchPattern(const std::string& pattern, long page) {
    std::string name = pattern;
    size_t at = name.find("%d");
    // Without a %d the pattern comes back unchanged.
    if (at != std::string::npos) name.replace(at, 2, std::to_string(page));
    return name;
}

}  // namespace host
