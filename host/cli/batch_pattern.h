/*
 * File names of a batch run: a pattern with exactly one page-number
 * conversion, %d or with printf's padding (%03d, %5d), and %% for a percent
 * sign.  The pattern is expanded here, never handed to a formatting routine,
 * so no other directive can take effect.
 */
#ifndef HOST_CLI_BATCH_PATTERN_H
#define HOST_CLI_BATCH_PATTERN_H

#include <string>

namespace host {

// False with a reason when the pattern has no page number, more than one, or any other %.
bool checkBatchPattern(const std::string& pattern, std::string& error);
std::string expandBatchPattern(const std::string& pattern, long page);
// The pattern used when --batch names none: out%d with the format's extension.
std::string defaultBatchPattern(const std::string& extension);
bool hasPageNumber(const std::string& name);

}   // namespace host

#endif
