/* The row filters and libpng's way of choosing among them. */
#include "png_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host::output {

namespace {

// The measure libpng minimises: each byte read as a signed value, summed
// by magnitude.
size_t signedMagnitudes(const uint8_t* bytes, size_t count) {
    // |v as signed| is the smaller of v and -v as bytes; in unsigned bytes
    // the compiler keeps the loop in vector registers.
    size_t sum = 0;
    for (size_t start = 0; start < count; start += 4096) {
        const size_t end = std::min(count, start + 4096);
        uint32_t part = 0;   // 4096 bytes of at most 128 each fit
        for (size_t i = start; i < end; ++i) {
            const uint8_t v = bytes[i], negated = static_cast<uint8_t>(-v);
            part += v < negated ? v : negated;
        }
        sum += part;
    }
    return sum;
}

void sub(const uint8_t* row, size_t bytes, size_t bpp, uint8_t* out) {
    for (size_t i = 0; i < bpp && i < bytes; ++i) out[i] = row[i];
    for (size_t i = bpp; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
}

void up(const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
}

void average(const uint8_t* row, const uint8_t* above, size_t bytes, size_t bpp, uint8_t* out) {
    for (size_t i = 0; i < bpp && i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i] / 2);
    for (size_t i = bpp; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - (row[i - bpp] + above[i]) / 2);
}

// The one of left, above and upper left nearest to p = left + above -
// upper left, ties to left, then above.
inline int paethPredictor(int left, int above, int upperLeft) {
    const int pa = std::abs(above - upperLeft);                      // |p - left|
    const int pb = std::abs(left - upperLeft);                       // |p - above|
    const int pc = std::abs(above - upperLeft + left - upperLeft);   // |p - upper left|
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? above : upperLeft;
}

void paeth(const uint8_t* row, const uint8_t* above, size_t bytes, size_t bpp, uint8_t* out) {
    for (size_t i = 0; i < bpp && i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
    for (size_t i = bpp; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(row[i] - paethPredictor(row[i - bpp], above[i], above[i - bpp]));
}

}   // namespace

PngRowFilter::PngRowFilter(size_t rowBytes, size_t bytesPerPixel, uint32_t width, uint32_t height, bool adaptive)
    : rowBytes_(rowBytes), bpp_(bytesPerPixel ? bytesPerPixel : 1), previous_(rowBytes, 0) {
    unsigned allowed = adaptive ? 0x1f : 0x01;
    // What looks at the row above is no use on a single row, what looks to
    // the left none on a single column.
    if (height == 1) allowed &= ~((1u << 2) | (1u << 3) | (1u << 4));
    if (width == 1) allowed &= ~((1u << 1) | (1u << 3) | (1u << 4));
    allowed_ = allowed | 1u;
    unfiltered_ = allowed_ == 1u;
    for (unsigned f = 0; f < 5; ++f) {
        if (!tries(static_cast<PngFilter>(f))) continue;
        candidates_[f].assign(rowBytes + 1, 0);
        candidates_[f][0] = static_cast<uint8_t>(f);
    }
}

const uint8_t* PngRowFilter::filter(const uint8_t* row) {
    uint8_t* none = candidates_[0].data();
    std::memcpy(none + 1, row, rowBytes_);
    if (unfiltered_) return none;
    const uint8_t* above = previous_.data();
    unsigned best = 0;
    size_t bestSum = signedMagnitudes(none + 1, rowBytes_);
    for (unsigned f = 1; f < 5; ++f) {
        if (!tries(static_cast<PngFilter>(f))) continue;
        uint8_t* out = candidates_[f].data() + 1;
        switch (static_cast<PngFilter>(f)) {
        case PngFilter::Sub: sub(row, rowBytes_, bpp_, out); break;
        case PngFilter::Up: up(row, above, rowBytes_, out); break;
        case PngFilter::Average: average(row, above, rowBytes_, bpp_, out); break;
        default: paeth(row, above, rowBytes_, bpp_, out); break;
        }
        const size_t sum = signedMagnitudes(out, rowBytes_);
        if (sum < bestSum) best = f, bestSum = sum;
    }
    std::memcpy(previous_.data(), row, rowBytes_);
    return candidates_[best].data();
}

}   // namespace host::output
