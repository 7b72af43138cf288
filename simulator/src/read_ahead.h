// Decodes a picture's rows on a thread of their own, a few rows ahead of
// the scan that reads them, so that reading and decoding the file overlap
// with everything the scan does with the rows.  The rows still come one
// after another from the top and only a small ring of them is held.
#ifndef SIMULATOR_READ_AHEAD_H
#define SIMULATOR_READ_AHEAD_H

#include <memory>

#include "simulator/image_rows.h"

namespace simulator {

// Takes over an opened reader; the rows come out exactly as it gives them.
std::unique_ptr<ImageRows> readAhead(std::unique_ptr<ImageRows> rows);

}   // namespace simulator

#endif
