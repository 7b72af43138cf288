// Sampling and processing of the scan area, row by row.  Each output pixel
// reads the document at its centre (nearest sample, no averaging), so a test
// can predict a pixel from the chart's geometry alone.
#include "simulator/scan_pass.h"

namespace simulator {

uint64_t samplePosition(uint32_t index, uint32_t sampling) {
    // centre of pixel index: (index + 1/2) / (sampling / 100) inches
    return (2 * uint64_t(index) + 1) * PositionUnitsPerInch * 100 / (2 * uint64_t(sampling));
}

ScanPass::ScanPass(std::shared_ptr<const Document> document, const ScanSettings& settings)
    : document_(std::move(document)), settings_(settings) {
    columnPositions_.resize(settings_.areaWidth);
    for (uint32_t x = 0; x < settings_.areaWidth; ++x)
        columnPositions_[x] = samplePosition(settings_.areaLeft + x, settings_.samplingX());
    for (unsigned p = 0; p < settings_.planes(); ++p)
        quantisers_.emplace_back(settings_.halftone, settings_.componentBits, settings_.areaWidth);
    for (auto& slot : window_) slot.first = -2;
}

ScanPass::ValueRow ScanPass::readRow(int64_t row) const {
    // Edge enhancement looks one row beyond the area; the scan head reads it
    // like any other row.
    const uint32_t absoluteRow = uint32_t(std::max<int64_t>(0, int64_t(settings_.areaTop) + row));
    const uint64_t y = samplePosition(absoluteRow, settings_.samplingY());
    ValueRow values;
    for (unsigned p = 0; p < settings_.planes(); ++p) values[p].resize(settings_.areaWidth);
    for (uint32_t x = 0; x < settings_.areaWidth; ++x) {
        const Rgb seen = document_->colourAt(columnPositions_[x], y);
        if (settings_.colour()) {
            const Rgb c = correctColour(settings_.colourCorrection, seen);
            const uint8_t planes[3] = {c.g, c.r, c.b};
            for (int p = 0; p < 3; ++p)
                values[p][x] = applyTone(settings_.brightness, settings_.gamma, planes[p]);
        } else {
            values[0][x] = applyTone(settings_.brightness, settings_.gamma,
                                     readGrey(settings_.colourMode, seen));
        }
    }
    return values;
}

const ScanPass::ValueRow& ScanPass::cachedRow(int64_t row) {
    for (auto& slot : window_)
        if (slot.first == row) return slot.second;
    // replace the row furthest from the one asked for
    auto* victim = &window_[0];
    for (auto& slot : window_)
        if (std::llabs(slot.first - row) > std::llabs(victim->first - row)) victim = &slot;
    victim->first = row;
    victim->second = readRow(row);
    return victim->second;
}

void ScanPass::sharpenRow(const ValueRow& above, const ValueRow& here, const ValueRow& below,
                          ValueRow& out) const {
    const uint32_t w = settings_.areaWidth;
    for (unsigned p = 0; p < settings_.planes(); ++p) {
        out[p].resize(w);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t left = here[p][x > 0 ? x - 1 : x];
            const uint8_t right = here[p][x + 1 < w ? x + 1 : x];
            out[p][x] = sharpen(settings_.sharpness, here[p][x], above[p][x], below[p][x], left, right);
        }
    }
}

void ScanPass::nextRow(std::array<std::vector<uint8_t>, 3>& lines) {
    ValueRow values;
    if (settings_.sharpness == 0) {
        values = cachedRow(row_);
    } else {
        const ValueRow above = cachedRow(int64_t(row_) - 1);
        const ValueRow here = cachedRow(row_);
        const ValueRow below = cachedRow(int64_t(row_) + 1);
        sharpenRow(above, here, below, values);
    }
    std::vector<uint8_t> levels(settings_.areaWidth);
    for (unsigned p = 0; p < settings_.planes(); ++p) {
        quantisers_[p].quantiseRow(row_, values[p].data(), levels.data());
        lines[p].assign(settings_.planeLineBytes(), 0);
        packLevels(levels.data(), settings_.areaWidth, settings_.componentBits, lines[p].data());
    }
    ++row_;
}

}  // namespace simulator
