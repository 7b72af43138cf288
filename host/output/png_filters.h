/*
 * PNG's row filters, chosen as libpng chooses them by default, so that the
 * rows we compress are the bytes libpng would compress: an image of bit
 * depth 8 that is not a palette image tries None, Sub, Up, Average and
 * Paeth on every row and keeps the one whose bytes, read as signed, have
 * the smallest sum of magnitudes (the first of equals); a one-row image
 * tries only None and Sub, a one-pixel-wide one only None and Up.  Palette
 * images and bit depths below 8 are not filtered.
 */
#ifndef HOST_OUTPUT_PNG_FILTERS_H
#define HOST_OUTPUT_PNG_FILTERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::output {

enum class PngFilter : uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

class PngRowFilter {
public:
    // rowBytes: one packed row; bytesPerPixel: how far back Sub, Average
    // and Paeth look; adaptive false leaves every row unfiltered.
    PngRowFilter(size_t rowBytes, size_t bytesPerPixel, uint32_t width, uint32_t height, bool adaptive);

    // The row as the image data holds it: the filter type byte, then the
    // row's rowBytes filtered bytes.  Rows come in order from the top; the
    // result stays valid until the next call.
    const uint8_t* filter(const uint8_t* row);
    size_t filteredBytes() const { return rowBytes_ + 1; }

private:
    bool tries(PngFilter filter) const { return (allowed_ >> static_cast<unsigned>(filter)) & 1; }

    size_t rowBytes_, bpp_;
    unsigned allowed_;                     // bit n: PngFilter n is tried
    std::vector<uint8_t> previous_;        // the raw row above; zeros above the first
    std::vector<uint8_t> candidates_[5];   // each filter's row, type byte first
    bool unfiltered_;
};

}   // namespace host::output

#endif
