// Row sampling of the chart (one colour look-up per stretch between feature
// edges) and of images (a column map made once per pass, each row gathered
// through it from the row the file reader decoded).
#include "simulator/row_sampler.h"

#include <algorithm>
#include <cstring>

#include "simulator/test_chart.h"

namespace simulator {

namespace {

// Splits the columns where a feature edge falls between two neighbours:
// every column of a stretch lies between the same two edges.
std::vector<uint32_t> chartRunStarts(const std::vector<uint64_t>& columns) {
    std::vector<uint32_t> starts{0};
    for (uint64_t edge : chart::featureEdges().across) {
        const auto at = std::lower_bound(columns.begin(), columns.end(), edge);
        starts.push_back(uint32_t(at - columns.begin()));
    }
    starts.push_back(uint32_t(columns.size()));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

}  // namespace

RowSampler::RowSampler(const Document& document, std::vector<uint64_t> columns)
    : document_(document), columns_(std::move(columns)) {
    if (document_.isChart()) {
        runStarts_ = chartRunStarts(columns_);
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
    if (document_.isChart()) {
        const std::vector<uint64_t>& down = chart::featureEdges().down;
        return uint64_t(std::upper_bound(down.begin(), down.end(), y) - down.begin());
    }
    // every position beyond the image reads white: one key for all of them
    return uint64_t(document_.imageRow(y));
}

RowSampler::Gather RowSampler::row(uint64_t y) { return document_.isChart() ? chartRow(y) : imageRow(y); }

RowSampler::Gather RowSampler::chartRow(uint64_t y) {
    uint8_t* rgb = chartPixels_.data();
    for (size_t run = 0; run + 1 < runStarts_.size(); ++run) {
        const uint32_t from = runStarts_[run], to = runStarts_[run + 1];
        const Rgb c = testChartColour(columns_[from], y);
        for (uint32_t x = from; x < to; ++x) rgb[3 * x] = c.r, rgb[3 * x + 1] = c.g, rgb[3 * x + 2] = c.b;
    }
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
        error_ = "document row " + std::to_string(row) + ": " + rows_->error();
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

}  // namespace simulator
