/*
 * The host's explanation of a parameter block the driver rejected: every
 * field that is out of range for the model, worked out from the model's
 * information block by the same rules the driver applies.
 */
#ifndef HOST_PARAM_CHECK_H
#define HOST_PARAM_CHECK_H

#include <string>
#include <vector>

#include "host_blocks.h"

namespace host {

// The source extent in output pixels at the block's resolution and zoom.
struct Extent {
    unsigned width;
    unsigned height;
};
// source: the block's own choice (feeder, transparency unit, document table).
Extent sourceExtent(const Bytes& params, const Bytes& info);
bool hasOptionUnits(const Bytes& info);

// One line per field out of range, in the driver's order of checking; empty
// when the block should be accepted.
std::vector<std::string> findRejectedFields(const Bytes& params, const Bytes& info);

}   // namespace host

#endif
