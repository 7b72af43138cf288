/*
 * HDRTRIM's FILECONVERT called as a host calls it: the module loaded by
 * name, a hidden window of the host receiving its progress messages, and
 * the result trusted only when the module reported completion and the
 * destination is exactly as long as its own header says.
 */
#ifndef HOST_SESSION_HDRTRIM_MODULE_H
#define HOST_SESSION_HDRTRIM_MODULE_H

#include <cstdint>
#include <functional>
#include <string>

namespace host {

// percent 0..100 as the module reports it.
using ConvertProgress = std::function<void(int32_t percent)>;

// Converts source into destination (a file the caller made); false with why.
bool convertWithHdrtrim(const std::string& source, const std::string& destination, const ConvertProgress& progress,
                        std::string& error);

}   // namespace host

#endif
