/*
 * The percentage of a conversion: done / total * 100.0 in double precision,
 * truncated toward zero.
 */
#ifndef CONVERTER_PROGRESS_PERCENT_H
#define CONVERTER_PROGRESS_PERCENT_H

#include <stdint.h>

namespace hdrtrim {

// total must be positive.  A quotient outside the signed 32-bit range (which
// a checked layout never produces) is held at its bound rather than
// converted, as that conversion would be undefined.
int32_t percentDone(uint32_t done, int32_t total);

}   // namespace hdrtrim

#endif
