// Row sampling of the chart (one colour look-up per stretch between feature
// edges) and of images (a column map made once per scan).
#include "simulator/row_sampler.h"

#include <algorithm>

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
        return;
    }
    imageColumns_.reserve(columns_.size());
    for (uint64_t x : columns_) imageColumns_.push_back(document_.imageColumn(x));
}

uint64_t RowSampler::rowKey(uint64_t y) const {
    if (document_.isChart()) {
        const std::vector<uint64_t>& down = chart::featureEdges().down;
        return uint64_t(std::upper_bound(down.begin(), down.end(), y) - down.begin());
    }
    // every position beyond the image reads white: one key for all of them
    return uint64_t(document_.imageRow(y));
}

void RowSampler::readRow(uint64_t y, Rgb* out) const {
    if (document_.isChart()) return readChartRow(y, out);
    readImageRow(y, out);
}

void RowSampler::readChartRow(uint64_t y, Rgb* out) const {
    for (size_t run = 0; run + 1 < runStarts_.size(); ++run) {
        const uint32_t from = runStarts_[run], to = runStarts_[run + 1];
        std::fill(out + from, out + to, testChartColour(columns_[from], y));
    }
}

void RowSampler::readImageRow(uint64_t y, Rgb* out) const {
    const int64_t row = document_.imageRow(y);
    if (row < 0) {
        std::fill(out, out + width(), Rgb{});
        return;
    }
    const RgbImage& image = document_.image();
    const uint8_t* pixels = &image.pixels[size_t(row) * image.width * 3];
    for (size_t x = 0; x < imageColumns_.size(); ++x) {
        const int64_t column = imageColumns_[x];
        out[x] = column < 0 ? Rgb{} : Rgb{pixels[column * 3], pixels[column * 3 + 1], pixels[column * 3 + 2]};
    }
}

}  // namespace simulator
