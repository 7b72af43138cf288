// Reads a document a whole row at a time at the sample points of one scan
// pass.  Both kinds of document are piecewise constant: the chart within
// its bands of rows, an image within each of its pixels.  So the sampler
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
    // The row at y as the pixels it is gathered from: output column x
    // (x < inside) shows the three bytes at pixels + offsets[x], its red,
    // green and blue at the indices red, green, blue; the columns from
    // inside on lie beyond the document and read white.  Valid until the
    // next call.  When the document's file fails the row reads white and
    // error() says why.
    struct Gather {
        const uint8_t* pixels;
        const uint32_t* offsets;
        uint32_t inside;
        unsigned red, green, blue;
        // offsets step by one pixel: output columns are image columns
        bool contiguous;
    };
    Gather row(uint64_t y);
    const std::string& error() const { return error_; }
    // The chart rows the pass will ask for, in the order it will ask
    // (ascending positions): they are painted on a thread of their own, a
    // few rows ahead of the pass.  A row asked for that is not next in
    // this list is painted when asked, so the list only has to be mostly
    // right.  Does nothing for an image.
    void paintAhead(std::vector<uint64_t> positions);

private:
    Gather chartRow(uint64_t y);
    Gather imageRow(uint64_t y);
    // Brings image row `row` to decoded_; false when the file fails.
    bool decode(uint32_t row);

    const Document& document_;
    std::vector<uint64_t> columns_;
    // image: where in the decoded row each output column's pixel starts.
    // chart: each column's own pixel in chartPixels_
    std::vector<uint32_t> sourceOffsets_;
    std::vector<uint8_t> chartPixels_;
    // chart: the rows painted ahead, their positions, and the next of them
    std::unique_ptr<ImageRows> ahead_;
    std::vector<uint64_t> aheadPositions_;
    size_t aheadNext_ = 0;

    // image: the columns that show the image (the others, beyond its right
    // edge, come last)
    uint32_t inside_ = 0;
    bool contiguous_ = false;
    std::unique_ptr<ImageRows> rows_;
    const uint8_t* decoded_ = nullptr;
    int64_t decodedRow_ = -1;
    std::string error_;
};

}   // namespace simulator

#endif
