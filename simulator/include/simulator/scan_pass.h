// One pass of the scan head over the scan area: samples the document at the
// requested resolution, zoom and area, processes the values and delivers
// each row as packed scanner lines, one per colour plane.
#ifndef SIMULATOR_SCAN_PASS_H
#define SIMULATOR_SCAN_PASS_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulator/document.h"
#include "simulator/image_processing.h"
#include "simulator/row_sampler.h"
#include "simulator/settings.h"

namespace simulator {

// Colour planes in the order the scanner sends them.
enum Plane { Green = 0, Red = 1, Blue = 2 };
constexpr int AllPlanes = -1;

// The document position (PositionUnitsPerInch units) of the centre of
// output pixel `index` on an axis sampled at `sampling` (dpi times zoom %).
uint64_t samplePosition(uint32_t index, uint32_t sampling);

class ScanPass {
public:
    // onlyPlane: the one plane a page-sequential pass sends, or AllPlanes.
    ScanPass(std::shared_ptr<const Document> document, const ScanSettings& settings, int onlyPlane = AllPlanes);

    uint32_t rowsDone() const { return row_; }
    bool finished() const { return row_ >= settings_.areaHeight; }
    // Delivers the next row: the packed line of each plane (green, red,
    // blue; plane 0 only for monochrome and grey), planeLineBytes each.
    // Planes other than onlyPlane are left as they are.
    void nextRow(std::array<std::vector<uint8_t>, 3>& lines);
    // The same row, every plane's line in turn appended to `block`: the
    // lines go to the block without a copy of their own on the way.
    void appendRow(std::vector<uint8_t>& block);
    // Why the document's file stopped giving rows; empty while it reads.
    const std::string& documentError() const { return sampler_.error(); }

private:
    using ValueRow = std::array<std::vector<uint8_t>, 3>;
    // The document rows (by key) that the values of an output row come from:
    // the rows above, at and below it when edge enhancement is on.
    using Sources = std::array<uint64_t, 3>;
    struct CachedRow {
        bool valid = false;
        uint64_t key = 0;
        ValueRow values;
    };

    uint64_t rowPosition(int64_t row) const;
    std::vector<uint64_t> rowsToRead() const;
    uint64_t rowKey(int64_t row) const { return sampler_.rowKey(rowPosition(row)); }
    void readRow(int64_t row, ValueRow& values);
    void greyValues(const RowSampler::Gather& in, uint8_t* grey) const;
    void planeValues(const RowSampler::Gather& in, unsigned plane, uint8_t* out) const;
    void colourValues(const RowSampler::Gather& in, ValueRow& values) const;
    const ValueRow& processedRow(int64_t row, const Sources& keep);
    const ValueRow& rowValues(const Sources& sources);
    void sharpenRow(const ValueRow& above, const ValueRow& here, const ValueRow& below, ValueRow& out) const;
    const ValueRow& nextValues(bool& changed);
    template <typename Take>
    void deliverRow(const Take& take);
    const uint8_t* planeLine(unsigned plane, const uint8_t* values, bool valuesChanged);
    bool delivers(unsigned plane) const { return onlyPlane_ == AllPlanes || int(plane) == onlyPlane_; }

    std::shared_ptr<const Document> document_;
    ScanSettings settings_;
    int onlyPlane_;
    uint32_t row_ = 0;
    RowSampler sampler_;
    std::vector<Quantiser> quantisers_;
    // brightness and density correction of every value, made once per pass
    std::array<uint8_t, 256> tone_;
    // the same after the colour correction, where that maps each value on
    // its own (every correction but thermal transfer's)
    bool correctionPerValue_ = true;
    std::array<uint8_t, 256> correctedTone_;
    // the defaults: every value reads as it is
    bool toneIsIdentity_ = true;
    // processed document rows: enough for the three an enhanced row reads
    std::array<CachedRow, 3> cache_;
    // the last enhanced row and where it came from
    bool sharpenedValid_ = false;
    Sources sharpenedFrom_{};
    ValueRow sharpened_;
    // the last packed lines and where their values came from; reused while
    // the quantiser looks at the values alone
    bool packedValid_ = false;
    Sources packedFrom_{};
    ValueRow packed_;
    std::vector<uint8_t> levels_;
    std::vector<uint8_t> quantised_;   // a halftoned line, made anew for each row
};

}   // namespace simulator

#endif
