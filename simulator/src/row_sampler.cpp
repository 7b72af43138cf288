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

void putWhite(uint8_t* rgb, size_t pixels) { std::memset(rgb, 0xFF, pixels * 3); }

}  // namespace

RowSampler::RowSampler(const Document& document, std::vector<uint64_t> columns)
    : document_(document), columns_(std::move(columns)) {
    if (document_.isChart()) {
        runStarts_ = chartRunStarts(columns_);
        return;
    }
    const uint32_t white = 3 * document_.width();
    sourceOffsets_.reserve(columns_.size());
    for (uint64_t x : columns_) {
        const int64_t column = document_.imageColumn(x);
        sourceOffsets_.push_back(column < 0 ? white : uint32_t(3 * column));
    }
}

uint64_t RowSampler::rowKey(uint64_t y) const {
    if (document_.isChart()) {
        const std::vector<uint64_t>& down = chart::featureEdges().down;
        return uint64_t(std::upper_bound(down.begin(), down.end(), y) - down.begin());
    }
    // every position beyond the image reads white: one key for all of them
    return uint64_t(document_.imageRow(y));
}

void RowSampler::readRow(uint64_t y, uint8_t* rgb) {
    if (document_.isChart()) return readChartRow(y, rgb);
    readImageRow(y, rgb);
}

void RowSampler::readChartRow(uint64_t y, uint8_t* rgb) const {
    for (size_t run = 0; run + 1 < runStarts_.size(); ++run) {
        const uint32_t from = runStarts_[run], to = runStarts_[run + 1];
        const Rgb c = testChartColour(columns_[from], y);
        for (uint32_t x = from; x < to; ++x) rgb[3 * x] = c.r, rgb[3 * x + 1] = c.g, rgb[3 * x + 2] = c.b;
    }
}

bool RowSampler::decode(uint32_t row) {
    if (decodedRow_ == int64_t(row)) return true;
    if (!error_.empty()) return false;
    if (!rows_ || int64_t(row) < decodedRow_) {
        rows_ = document_.openRows(&error_);
        if (!rows_) return false;
        decoded_.assign(size_t(document_.width()) * 3 + 3, 0xFF);
        decodedRow_ = -1;
    }
    if (!rows_->skipTo(row) || !rows_->nextRow(decoded_.data())) {
        error_ = "document row " + std::to_string(row) + ": " + rows_->error();
        return false;
    }
    decodedRow_ = row;
    return true;
}

void RowSampler::readImageRow(uint64_t y, uint8_t* rgb) {
    const int64_t row = document_.imageRow(y);
    if (row < 0 || !decode(uint32_t(row))) return putWhite(rgb, width());
    const uint8_t* source = decoded_.data();
    for (const uint32_t offset : sourceOffsets_) {
        const uint8_t* p = source + offset;
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
        rgb += 3;
    }
}

}  // namespace simulator
