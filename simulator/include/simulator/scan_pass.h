// One pass of the scan head over the scan area: samples the document at the
// requested resolution, zoom and area, processes the values and delivers
// each row as packed scanner lines, one per colour plane.
#ifndef SIMULATOR_SCAN_PASS_H
#define SIMULATOR_SCAN_PASS_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulator/document.h"
#include "simulator/image_processing.h"
#include "simulator/settings.h"

namespace simulator {

// Colour planes in the order the scanner sends them.
enum Plane { Green = 0, Red = 1, Blue = 2 };

// The document position (PositionUnitsPerInch units) of the centre of
// output pixel `index` on an axis sampled at `sampling` (dpi times zoom %).
uint64_t samplePosition(uint32_t index, uint32_t sampling);

class ScanPass {
public:
    ScanPass(std::shared_ptr<const Document> document, const ScanSettings& settings);

    uint32_t rowsDone() const { return row_; }
    bool finished() const { return row_ >= settings_.areaHeight; }
    // Delivers the next row: the packed line of each plane (green, red,
    // blue; plane 0 only for monochrome and grey), planeLineBytes each.
    void nextRow(std::array<std::vector<uint8_t>, 3>& lines);

private:
    using ValueRow = std::array<std::vector<uint8_t>, 3>;
    ValueRow readRow(int64_t row) const;
    const ValueRow& cachedRow(int64_t row);
    void sharpenRow(const ValueRow& above, const ValueRow& here, const ValueRow& below,
                    ValueRow& out) const;

    std::shared_ptr<const Document> document_;
    ScanSettings settings_;
    uint32_t row_ = 0;
    std::vector<uint64_t> columnPositions_;
    std::vector<Quantiser> quantisers_;
    // processed rows row_-1, row_, row_+1 (for edge enhancement)
    std::array<std::pair<int64_t, ValueRow>, 3> window_;
};

}  // namespace simulator

#endif
