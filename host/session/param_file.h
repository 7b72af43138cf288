/* A 64-byte parameter block in a file of its own (--params, --save-params). */
#ifndef HOST_PARAM_FILE_H
#define HOST_PARAM_FILE_H

#include <string>

#include "host_blocks.h"

namespace host {

// False, with the reason in error, for a file that cannot be read or is not 64 bytes long.
bool readParamsFile(const std::string& path, Bytes& block, std::string& error);
// False, with the reason in error, when the file cannot be written.
// A write-protected file is refused unless replaceWriteProtected (--force).
bool writeParamsFile(const std::string& path, const Bytes& block, std::string& error,
                     bool replaceWriteProtected = false);

}   // namespace host

#endif
