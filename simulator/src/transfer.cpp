// Image transfer units of both generations.
#include "simulator/transfer.h"

#include <algorithm>

namespace simulator {

namespace {

// Cuts a scanned page into the units sent to the driver, each a small header plus pixel data.
// next() picks the unit's form by generation: blocks of several lines, or one line at a time. Both
// draw on the current ScanPass, whose rows are either appended whole to a block or split into
// plane lines that wait in queued_. linesSent_ counts plane lines on both paths, and injected
// faults are applied last, to finished units.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Colour planes 0, 1 and 2 give 0x04, 0x08 and 0x0C; without colour the bits stay 0.
uint8_t planeBits(const ScanSettings& s, unsigned plane) { return s.colour() ? uint8_t((plane + 1) << 2) : 0; }

// Line-sequential colour blocks end on a row boundary so that the driver
// can convert every block on its own.
uint32_t linesPerBlock(const ScanSettings& s) {
    if (!s.colour() || s.pageSequential()) return s.blockLines;
    // Rounds down to whole rows of three plane lines, but never below one row: 8 becomes 6, and 2
    // becomes 3.
    return s.blockLines < 3 ? 3 : s.blockLines / 3 * 3;
}

}   // namespace

// totalLines_ counts plane lines, not rows: three planes of 100 rows make 300.
ImageTransfer::ImageTransfer(Generation generation, const ScanSettings& settings,
                             std::shared_ptr<const Document> document, const Faults& faults)
    : generation_(generation),
      settings_(settings),
      document_(std::move(document)),
      faults_(faults),
      totalLines_(settings.planes() * uint32_t(settings.areaHeight)) {}

ScanPass& ImageTransfer::currentPass() {
    if (!pass_ || pass_->finished()) {
        // The plane number moves on only when a finished pass is replaced, so the first pass
        // starts at its initial plane.
        if (pass_) ++passPlane_;
        // a page-sequential pass sends one plane: the others go unmade
        pass_ =
            std::make_unique<ScanPass>(document_, settings_, settings_.pageSequential() ? int(passPlane_) : AllPlanes);
    }
    return *pass_;
}

ImageTransfer::Line ImageTransfer::nextLine() {
    if (queued_.empty()) {
        ScanPass& pass = currentPass();
        std::array<std::vector<uint8_t>, 3> lines;
        pass.nextRow(lines);
        // Asked after nextRow(), so it tells whether the row just made was the last of its pass.
        const bool lastRow = pass.finished();
        if (settings_.pageSequential()) {
            // Each page-sequential pass marks its own last line, so the end flag comes once per
            // plane; line-sequential output marks only the final plane of the final row.
            queued_.push_back({std::move(lines[passPlane_]), uint8_t(passPlane_), lastRow});
        } else {
            const unsigned planes = settings_.planes();
            for (unsigned p = 0; p < planes; ++p)
                queued_.push_back({std::move(lines[p]), uint8_t(p), lastRow && p + 1 == planes});
        }
    }
    Line line = std::move(queued_.front());
    queued_.pop_front();
    ++linesSent_;
    return line;
}

// A whole row of every plane straight into a block; true when it was the
// page's last.
bool ImageTransfer::appendRow(std::vector<uint8_t>& data) {
    ScanPass& pass = currentPass();
    pass.appendRow(data);
    linesSent_ += settings_.planes();
    return pass.finished();
}

TransferUnit ImageTransfer::next() { return generation_ == Generation::OptionUnit ? nextBlock() : nextSingleLine(); }

TransferUnit ImageTransfer::nextBlock() {
    TransferUnit unit;
    const uint32_t lineBytes = settings_.planeLineBytes();
    const uint32_t limit = linesPerBlock(settings_);
    uint32_t count = 0;
    unit.data.reserve(size_t(std::min(limit, totalLines_ - linesSent_)) * lineBytes);
    const unsigned planes = settings_.planes();
    while (count < limit && !finished()) {
        // rows that fit whole go straight in; a page-sequential plane, or a
        // row a block cuts, goes line by line
        if (queued_.empty() && !settings_.pageSequential() && limit - count >= planes) {
            // appendRow() updates linesSent_ itself, while count tracks only this block's lines
            // for its header.
            count += planes;
            if (appendRow(unit.data)) {
                unit.endsPlane = true;
                break;
            }
            continue;
        }
        Line line = nextLine();
        unit.data.insert(unit.data.end(), line.bytes.begin(), line.bytes.end());
        ++count;
        if (line.last) {
            unit.endsPlane = true;
            break;
        }
    }
    unit.endsPage = finished();
    if (faults_.oversizedBlock) {
        // The extra line of zeros is counted in the header too, so header and data still agree on
        // the larger size.
        unit.data.resize(unit.data.size() + lineBytes, 0);
        ++count;
    }
    unit.header.push_back(faults_.badDataLead ? faults_.badLeadByte : LeadByte);
    unit.header.push_back(unit.endsPlane ? EndFlag : 0);
    unit.lineBytes = faults_.zeroLineLength ? 0 : lineBytes;
    // The data goes, but the header keeps its line count beside a line length of 0.
    if (faults_.zeroLineLength) unit.data.clear();
    putWord(unit.header, unit.lineBytes);
    putWord(unit.header, count);
    return unit;
}

TransferUnit ImageTransfer::nextSingleLine() {
    TransferUnit unit;
    Line line = nextLine();
    unit.endsPlane = line.last;
    unit.endsPage = finished();
    unit.data = std::move(line.bytes);
    if (faults_.oversizedBlock) unit.data.resize(unit.data.size() + 8, 0);
    unit.header.push_back(faults_.badDataLead ? faults_.badLeadByte : LeadByte);
    unit.header.push_back(uint8_t(planeBits(settings_, line.plane) | (line.last ? EndFlag : 0)));
    if (faults_.zeroLineLength) unit.data.clear();
    // Taken after the faults have changed the data, so the header gives the altered length.
    unit.lineBytes = uint32_t(unit.data.size());
    putWord(unit.header, unit.lineBytes);
    return unit;
}

}   // namespace simulator
