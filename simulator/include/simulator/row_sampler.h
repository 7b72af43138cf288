// Reads a document a whole row at a time at the sample points of one scan
// pass.  Both kinds of document are piecewise constant: the chart between
// its feature edges, an image within each of its pixels.  So the sampler
// works out once per pass which columns read alike (for an image, the
// image column each output column shows), and gives each row a key: rows
// with the same key read the same, which lets a pass render and process
// each distinct row once however many output rows show it.
//
// An image is read from its file as the pass reaches each row, top to
// bottom: rows are asked for in ascending order (asking for an earlier
// one starts the file over).
#ifndef SIMULATOR_ROW_SAMPLER_H
#define SIMULATOR_ROW_SAMPLER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulator/document.h"
#include "simulator/image_rows.h"

namespace simulator {

class RowSampler {
public:
    // columns: the document position of each output column, ascending.
    RowSampler(const Document& document, std::vector<uint64_t> columns);

    uint32_t width() const { return uint32_t(columns_.size()); }
    // Equal keys for two positions down the document mean equal rows.
    uint64_t rowKey(uint64_t y) const;
    // The document's colour at each column of the row at y, as red, green,
    // blue bytes (3 * width()).  When the document's file fails the row
    // reads white and error() says why.
    void readRow(uint64_t y, uint8_t* rgb);
    const std::string& error() const { return error_; }

private:
    void readChartRow(uint64_t y, uint8_t* rgb) const;
    void readImageRow(uint64_t y, uint8_t* rgb);
    // Brings image row `row` into decoded_; false when the file fails.
    bool decode(uint32_t row);

    const Document& document_;
    std::vector<uint64_t> columns_;
    // chart: the first column of each stretch that lies between two
    // neighbouring feature edges, then width()
    std::vector<uint32_t> runStarts_;
    // image: where in decoded_ each output column's pixel starts; columns
    // beyond the image point at the white pixel behind the row
    std::vector<uint32_t> sourceOffsets_;
    std::unique_ptr<ImageRows> rows_;
    std::vector<uint8_t> decoded_;
    int64_t decodedRow_ = -1;
    std::string error_;
};

}  // namespace simulator

#endif
