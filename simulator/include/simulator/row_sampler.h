// Reads a document a whole row at a time at the sample points of one scan.
// Both kinds of document are piecewise constant: the chart between its
// feature edges, an image within each of its pixels.  So the sampler works
// out once per scan which columns read alike, and gives each row a key:
// rows with the same key read the same, which lets a scan render and
// process each distinct row once however many output rows show it.
#ifndef SIMULATOR_ROW_SAMPLER_H
#define SIMULATOR_ROW_SAMPLER_H

#include <cstdint>
#include <vector>

#include "simulator/document.h"

namespace simulator {

class RowSampler {
public:
    // columns: the document position of each output column, ascending.
    RowSampler(const Document& document, std::vector<uint64_t> columns);

    uint32_t width() const { return uint32_t(columns_.size()); }
    // Equal keys for two positions down the document mean equal rows.
    uint64_t rowKey(uint64_t y) const;
    // The document's colour at each column of the row at y; out holds width().
    void readRow(uint64_t y, Rgb* out) const;

private:
    void readChartRow(uint64_t y, Rgb* out) const;
    void readImageRow(uint64_t y, Rgb* out) const;

    const Document& document_;
    std::vector<uint64_t> columns_;
    // chart: the first column of each stretch that lies between two
    // neighbouring feature edges, then width()
    std::vector<uint32_t> runStarts_;
    // image: the image column each output column shows, -1 beyond the image
    std::vector<int64_t> imageColumns_;
};

}  // namespace simulator

#endif
