// Row sampling of the chart (painted a row at a time by its features) and
// of images (a column map made once per pass, each row gathered through it
// from the row the file reader decoded).
#include "simulator/row_sampler.h"

#include <algorithm>
#include <cstring>

#include "read_ahead.h"
#include "simulator/test_chart.h"

namespace simulator {

namespace {

// The chart's rows at given positions, one after another, as a picture
// whose rows the read-ahead thread can paint.
class ChartRows : public ImageRows {
public:
    ChartRows(std::vector<uint64_t> columns, const std::vector<uint64_t>& positions)
        : columns_(std::move(columns)), positions_(positions) {
        width_ = uint32_t(columns_.size());
        height_ = uint32_t(positions_.size());
        compressed_ = true;
    }

protected:
    const uint8_t* decodeRow() override {
        uint8_t* rgb = rowBuffer();
        chart::paintRow(positions_[rowsRead()], columns_, rgb);
        return rgb;
    }

private:
    const std::vector<uint64_t> columns_, positions_;
};

}   // namespace

RowSampler::RowSampler(const Document& document, std::vector<uint64_t> columns)
    : document_(document), columns_(std::move(columns)) {
    if (document_.isChart()) {
        chartPixels_.resize(columns_.size() * 3);
        for (uint32_t x = 0; x < columns_.size(); ++x) sourceOffsets_.push_back(3 * x);
        return;
    }
    // columns ascend, so those beyond the image's right edge come last
    for (uint64_t x : columns_) {
        const int64_t column = document_.imageColumn(x);
        if (column < 0) break;
        sourceOffsets_.push_back(uint32_t(3 * column));
    }
    inside_ = uint32_t(sourceOffsets_.size());
    contiguous_ = true;
    for (uint32_t x = 1; x < inside_; ++x) contiguous_ = contiguous_ && sourceOffsets_[x] == sourceOffsets_[x - 1] + 3;
}

uint64_t RowSampler::rowKey(uint64_t y) const {
    if (document_.isChart()) return chart::rowKey(y);
    // every position beyond the image reads white: one key for all of them
    return uint64_t(document_.imageRow(y));
}

RowSampler::Gather RowSampler::row(uint64_t y) { return document_.isChart() ? chartRow(y) : imageRow(y); }

void RowSampler::paintAhead(std::vector<uint64_t> positions) {
    ahead_.reset();
    aheadNext_ = 0;
    aheadPositions_ = std::move(positions);
    if (!document_.isChart() || aheadPositions_.empty() || columns_.empty()) return;
    ahead_ = readAhead(std::make_unique<ChartRows>(columns_, aheadPositions_));
}

RowSampler::Gather RowSampler::chartRow(uint64_t y) {
    if (ahead_) {
        // rows the pass did not ask for (it had them already) are passed over
        size_t next = aheadNext_;
        while (next < aheadPositions_.size() && aheadPositions_[next] < y) ++next;
        if (next < aheadPositions_.size() && aheadPositions_[next] == y && ahead_->skipTo(uint32_t(next))) {
            const uint8_t* painted = ahead_->nextPixels();
            aheadNext_ = next + 1;
            if (painted) return {painted, sourceOffsets_.data(), width(), 0, 1, 2, true};
        }
    }
    uint8_t* rgb = chartPixels_.data();
    chart::paintRow(y, columns_, rgb);
    return {rgb, sourceOffsets_.data(), width(), 0, 1, 2, true};
}

bool RowSampler::decode(uint32_t row) {
    if (decodedRow_ == int64_t(row)) return true;
    if (!error_.empty()) return false;
    if (!rows_ || int64_t(row) < decodedRow_) {
        rows_ = document_.openRows(&error_);
        if (!rows_) return false;
        decodedRow_ = -1;
    }
    decoded_ = rows_->skipTo(row) ? rows_->nextPixels() : nullptr;
    if (!decoded_) {
        error_ = "the document " + (document_.path().empty() ? std::string("image") : document_.path()) +
                 " breaks off at row " + std::to_string(row) + " of " + std::to_string(document_.height()) + ": " +
                 rows_->error();
        return false;
    }
    decodedRow_ = row;
    return true;
}

RowSampler::Gather RowSampler::imageRow(uint64_t y) {
    const int64_t row = document_.imageRow(y);
    if (row < 0 || !decode(uint32_t(row))) return {nullptr, nullptr, 0, 0, 1, 2, true};
    if (rows_->pixelOrder() == ImageRows::PixelOrder::Bgr)
        return {decoded_, sourceOffsets_.data(), inside_, 2, 1, 0, contiguous_};
    return {decoded_, sourceOffsets_.data(), inside_, 0, 1, 2, contiguous_};
}

}   // namespace simulator
