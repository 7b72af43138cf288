// Sampling and processing of the scan area, row by row.  Each output pixel
// reads the document at its centre (nearest sample, no averaging), so a test
// can predict a pixel from the chart's geometry alone.
//
// A page holds far fewer distinct rows than it has output rows (the chart is
// a few hundred bands, an image repeats each of its rows at higher
// resolutions), so every stage whose result depends on the row's values
// alone works once per distinct document row and is reused while the keys
// of the rows it came from stay the same.
#include "simulator/scan_pass.h"

#include <algorithm>

#include "line_kernels.h"

namespace simulator {

namespace {

std::vector<uint64_t> columnPositions(const ScanSettings& s) {
    std::vector<uint64_t> columns(s.areaWidth);
    for (uint32_t x = 0; x < s.areaWidth; ++x) columns[x] = samplePosition(s.areaLeft + x, s.samplingX());
    return columns;
}

// Thermal-transfer correction moves each component by the pixel's mean;
// the others map each value on its own.
constexpr uint8_t ThermalTransfer = 0x20;

}   // namespace

uint64_t samplePosition(uint32_t index, uint32_t sampling) {
    // centre of pixel index: (index + 1/2) / (sampling / 100) inches
    return (2 * uint64_t(index) + 1) * PositionUnitsPerInch * 100 / (2 * uint64_t(sampling));
}

ScanPass::ScanPass(std::shared_ptr<const Document> document, const ScanSettings& settings, int onlyPlane)
    : document_(std::move(document)),
      settings_(settings),
      onlyPlane_(onlyPlane),
      sampler_(*document_, columnPositions(settings_)),
      levels_(settings_.areaWidth) {
    for (unsigned p = 0; p < settings_.planes(); ++p)
        quantisers_.emplace_back(settings_.halftone, settings_.componentBits, settings_.areaWidth);
    for (unsigned v = 0; v < tone_.size(); ++v) tone_[v] = applyTone(settings_.brightness, settings_.gamma, uint8_t(v));
    correctionPerValue_ = settings_.colourCorrection != ThermalTransfer;
    for (unsigned v = 0; v < correctedTone_.size(); ++v) {
        const uint8_t value = uint8_t(v);
        correctedTone_[v] = tone_[correctColour(settings_.colourCorrection, Rgb{value, value, value}).r];
        if (correctedTone_[v] != value) toneIsIdentity_ = false;
    }
    if (document_->isChart()) sampler_.paintAhead(rowsToRead());
}

// The positions of the rows the pass will read, in order: each row whose
// key differs from the row's above (the rows between read alike), and with
// edge enhancement the row above the area and the one below it too.
std::vector<uint64_t> ScanPass::rowsToRead() const {
    std::vector<uint64_t> positions;
    const int64_t first = settings_.sharpness != 0 ? -1 : 0;
    const int64_t last = int64_t(settings_.areaHeight) + (settings_.sharpness != 0 ? 1 : 0);
    uint64_t lastKey = 0;
    for (int64_t row = first; row < last; ++row) {
        const uint64_t position = rowPosition(row), key = sampler_.rowKey(position);
        if (!positions.empty() && (key == lastKey || position <= positions.back())) continue;
        positions.push_back(position);
        lastKey = key;
    }
    return positions;
}

// Edge enhancement looks one row beyond the area; the scan head reads it
// like any other row.
uint64_t ScanPass::rowPosition(int64_t row) const {
    const uint32_t absoluteRow = uint32_t(std::max<int64_t>(0, int64_t(settings_.areaTop) + row));
    return samplePosition(absoluteRow, settings_.samplingY());
}

// One pass over the row: each output pixel gathered through the column map
// and split into its planes through the tone tables; the columns beyond the
// document take the value of white.
void ScanPass::readRow(int64_t row, ValueRow& values) {
    const RowSampler::Gather in = sampler_.row(rowPosition(row));
    for (unsigned p = 0; p < settings_.planes(); ++p) values[p].resize(settings_.areaWidth);
    if (!settings_.colour()) return greyValues(in, values[0].data());
    // a page-sequential pass makes only the plane it sends
    if (onlyPlane_ != AllPlanes && correctionPerValue_)
        return planeValues(in, unsigned(onlyPlane_), values[unsigned(onlyPlane_)].data());
    colourValues(in, values);
}

void ScanPass::greyValues(const RowSampler::Gather& in, uint8_t* grey) const {
    const uint8_t* pixels = in.pixels;
    const uint32_t* at = in.offsets;
    const int channel = dropoutChannel(settings_.colourMode);
    if (channel >= 0) {
        const unsigned index[3] = {in.red, in.green, in.blue};
        const unsigned c = index[channel];
        for (uint32_t x = 0; x < in.inside; ++x) grey[x] = tone_[pixels[at[x] + c]];
    } else {
        for (uint32_t x = 0; x < in.inside; ++x) {
            const uint8_t* p = pixels + at[x];
            grey[x] = tone_[luminance(p[in.red], p[in.green], p[in.blue])];
        }
    }
    std::fill(grey + in.inside, grey + settings_.areaWidth, tone_[0xFF]);
}

void ScanPass::planeValues(const RowSampler::Gather& in, unsigned plane, uint8_t* out) const {
    const unsigned component[3] = {in.green, in.red, in.blue};
    const unsigned c = component[plane];
    for (uint32_t x = 0; x < in.inside; ++x) out[x] = correctedTone_[in.pixels[in.offsets[x] + c]];
    std::fill(out + in.inside, out + settings_.areaWidth, correctedTone_[0xFF]);
}

void ScanPass::colourValues(const RowSampler::Gather& in, ValueRow& values) const {
    const uint8_t* pixels = in.pixels;
    const uint32_t* at = in.offsets;
    const uint32_t inside = in.inside, w = settings_.areaWidth;
    uint8_t* green = values[Green].data();
    uint8_t* red = values[Red].data();
    uint8_t* blue = values[Blue].data();
    const unsigned r = in.red, g = in.green, b = in.blue;
    if (correctionPerValue_ && toneIsIdentity_ && in.contiguous) {
        // the page as it lies: the pixels are only split into planes
        splitPlanes(pixels + (inside ? at[0] : 0), inside, r != 0, red, green, blue);
    } else if (correctionPerValue_) {
        const uint8_t* tone = correctedTone_.data();
        for (uint32_t x = 0; x < inside; ++x) {
            const uint8_t* p = pixels + at[x];
            red[x] = tone[p[r]];
            green[x] = tone[p[g]];
            blue[x] = tone[p[b]];
        }
    } else {
        for (uint32_t x = 0; x < inside; ++x) {
            const uint8_t* p = pixels + at[x];
            const Rgb c = correctColour(settings_.colourCorrection, Rgb{p[r], p[g], p[b]});
            red[x] = tone_[c.r];
            green[x] = tone_[c.g];
            blue[x] = tone_[c.b];
        }
    }
    const Rgb white = correctColour(settings_.colourCorrection, Rgb{});
    std::fill(red + inside, red + w, tone_[white.r]);
    std::fill(green + inside, green + w, tone_[white.g]);
    std::fill(blue + inside, blue + w, tone_[white.b]);
}

// The processed values of a row, from the cache when a row of the same key
// was read; rows whose keys are in `keep` stay cached.
const ScanPass::ValueRow& ScanPass::processedRow(int64_t row, const Sources& keep) {
    const uint64_t key = rowKey(row);
    for (CachedRow& slot : cache_)
        if (slot.valid && slot.key == key) return slot.values;
    // at most two slots hold other rows of `keep`, so one is always free
    CachedRow* victim = &cache_[0];
    for (CachedRow& slot : cache_) {
        if (!slot.valid || std::find(keep.begin(), keep.end(), slot.key) == keep.end()) {
            victim = &slot;
            break;
        }
    }
    victim->valid = true;
    victim->key = key;
    readRow(row, victim->values);
    return victim->values;
}

const ScanPass::ValueRow& ScanPass::rowValues(const Sources& sources) {
    if (settings_.sharpness == 0) return processedRow(row_, sources);
    if (sharpenedValid_ && sharpenedFrom_ == sources) return sharpened_;
    const ValueRow& above = processedRow(int64_t(row_) - 1, sources);
    const ValueRow& here = processedRow(row_, sources);
    const ValueRow& below = processedRow(int64_t(row_) + 1, sources);
    sharpenRow(above, here, below, sharpened_);
    sharpenedValid_ = true;
    sharpenedFrom_ = sources;
    return sharpened_;
}

void ScanPass::sharpenRow(const ValueRow& above, const ValueRow& here, const ValueRow& below, ValueRow& out) const {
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

// The plane's line as the scanner sends it, planeLineBytes long: the
// values themselves at eight bits a component, else packed (kept while the
// values stay the same when no halftone depends on the row).
const uint8_t* ScanPass::planeLine(unsigned plane, const uint8_t* values, bool valuesChanged) {
    if (settings_.componentBits == 8) return values;
    Quantiser& quantiser = quantisers_[plane];
    const bool reusable = !quantiser.dependsOnRow();
    std::vector<uint8_t>& out = reusable ? packed_[plane] : quantised_;
    if (reusable && !valuesChanged) return out.data();
    out.assign(settings_.planeLineBytes(), 0);
    if (reusable) {
        // no halftone: each level is its value's top bits
        packTopBits(values, settings_.areaWidth, settings_.componentBits, out.data());
    } else {
        quantiser.quantiseRow(row_, values, levels_.data());
        packLevels(levels_.data(), settings_.areaWidth, settings_.componentBits, out.data());
    }
    return out.data();
}

// The values of the next row; `changed` when they are not those of the row
// before (whose packed lines may then be sent again).
const ScanPass::ValueRow& ScanPass::nextValues(bool& changed) {
    const uint64_t here = rowKey(row_);
    Sources sources{here, here, here};
    if (settings_.sharpness != 0) sources = {rowKey(int64_t(row_) - 1), here, rowKey(int64_t(row_) + 1)};
    const ValueRow& values = rowValues(sources);
    changed = !packedValid_ || packedFrom_ != sources;
    packedValid_ = true;
    packedFrom_ = sources;
    return values;
}

// The next row's line of each plane delivered, in plane order, to
// take(plane, line, bytes).
template <typename Take>
void ScanPass::deliverRow(const Take& take) {
    bool changed = false;
    const ValueRow& values = nextValues(changed);
    const size_t bytes = settings_.planeLineBytes();
    for (unsigned p = 0; p < settings_.planes(); ++p)
        if (delivers(p)) take(p, planeLine(p, values[p].data(), changed), bytes);
    ++row_;
}

void ScanPass::nextRow(std::array<std::vector<uint8_t>, 3>& lines) {
    deliverRow([&lines](unsigned p, const uint8_t* line, size_t bytes) { lines[p].assign(line, line + bytes); });
}

void ScanPass::appendRow(std::vector<uint8_t>& block) {
    deliverRow(
        [&block](unsigned, const uint8_t* line, size_t bytes) { block.insert(block.end(), line, line + bytes); });
}

}   // namespace simulator
