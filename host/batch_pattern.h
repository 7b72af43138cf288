/*
 * File names of a batch run: a pattern with exactly one %d for the page
 * number.  The pattern is expanded here by plain substitution, never handed
 * to a formatting routine, so no other directive can take effect.
 */
#ifndef HOST_BATCH_PATTERN_H
#define HOST_BATCH_PATTERN_H

#include <string>

namespace host {

// False with a reason when the pattern has no %d, more than one, or any other %.
bool checkBatchPattern(const std::string& pattern, std::string& error);
std::string expandBatchPattern(const std::string& pattern, long page);

}  // namespace host

#endif
