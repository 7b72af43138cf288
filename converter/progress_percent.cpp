/* Percent done, in the order of operations the host's display expects. */
#include "progress_percent.h"

#include <assert.h>

namespace hdrtrim {

int32_t percentDone(uint32_t done, int32_t total) {
    assert(total > 0);
    double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    if (!(percent < 2147483648.0)) return INT32_MAX;
    if (!(percent > -2147483649.0)) return INT32_MIN;
    return static_cast<int32_t>(percent);
}

}   // namespace hdrtrim
