// The scanner's life cycle and its output queue towards the driver.
#include "simulator/virtual_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace simulator {

// Holds the scanner's state and the queue of bytes waiting for the driver. Replies and image data
// enter through queue(), which also logs them, and leave through take(), which counts the bytes
// delivered. That count drives the simulated link drop: once the budget is used up, linkDown_
// makes pending() report nothing. reset() restores the starting state, whereas linkClosed()
// abandons only the work in progress.
VirtualScanner::VirtualScanner(const ScannerConfig& config)
    : config_(config), model_(findModel(config.model)), transcript_(config.transcriptLimit) {
    if (!model_) {
        transcript_.note("unknown model " + config.model + "; playing KD-7310");
        model_ = findModel("KD-7310");
    }
    if (!config_.document) config_.document = Document::testChart();
    if (!config_.feederDocument) config_.feederDocument = config_.document;
    if (!config_.transparencyDocument) config_.transparencyDocument = Document::testChart();
    // Must come before reset(), which works out the feeder's sheets from the option unit.
    if (model_->generation == Generation::Earlier) config_.optionUnit = OptionUnit::None;
    reset();
}

void VirtualScanner::reset() {
    settings_ = ScanSettings();
    unitOn_ = false;
    sheetsLeft_ = config_.optionUnit == OptionUnit::Feeder ? config_.feederSheets : 0;
    sheetLoaded_ = false;
    sheetsFed_ = 0;
    feederJammed_ = false;
    phase_ = Phase::Idle;
    letter_ = 0;
    parameters_.clear();
    parametersWanted_ = 0;
    transfer_.reset();
    scanning_.reset();
    unitsSent_ = 0;
    sentLines_.clear();
    output_.clear();
    delivered_ = 0;
    dropAt_ = SIZE_MAX;
    linkDown_ = false;
}

// Settings, sheet counts, delivered_ and linkDown_ survive, so closing the link does not undo a
// simulated drop.
void VirtualScanner::linkClosed() {
    // Counted before the queue is cleared, for the note below.
    const size_t dropped = pending();
    if (dropped || transfer_ || phase_ != Phase::Idle) {
        transcript_.note("link closed: " + std::to_string(dropped) + " queued bytes dropped" +
                         (transfer_ ? ", transfer abandoned" : ""));
    }
    output_.clear();
    transfer_.reset();
    scanning_.reset();
    phase_ = Phase::Idle;
    parameters_.clear();
}

size_t VirtualScanner::pending() const { return linkDown_ ? 0 : output_.size(); }

size_t VirtualScanner::take(uint8_t* out, size_t max) {
    // Checked on both sides of the take: first for a budget already spent, such as a setting of 0,
    // then for one this take uses up.
    noteDropIfDue();
    const size_t count = output_.take(out, std::min(max, std::min(pending(), deliverableBytes())));
    delivered_ += count;
    noteDropIfDue();
    return count;
}

size_t VirtualScanner::deliverableBytes() const {
    const long setting = config_.faults.dropAfterBytes;
    // The nearer of the two drop points wins, and a negative setting means no limit. With a budget
    // of 100 and 90 bytes delivered, 10 remain, so a take of 64 yields at most 10.
    const size_t budget = std::min(dropAt_, setting < 0 ? SIZE_MAX : size_t(setting));
    if (budget == SIZE_MAX) return SIZE_MAX;
    return budget > delivered_ ? budget - delivered_ : 0;
}

void VirtualScanner::noteDropIfDue() {
    if (linkDown_ || deliverableBytes() != 0) return;
    linkDown_ = true;
    transcript_.note("link dropped after " + std::to_string(delivered_) + " bytes");
}

void VirtualScanner::queue(const uint8_t* header, size_t headerBytes, const uint8_t* data, size_t dataBytes,
                           const std::string& note) {
    transcript_.fromScanner(header, headerBytes, dataBytes, note);
    output_.append(header, headerBytes);
    output_.append(data, dataBytes);
}

void VirtualScanner::queue(const std::vector<uint8_t>& header, std::vector<uint8_t>&& data, size_t dataBytes,
                           const std::string& note) {
    transcript_.fromScanner(header.data(), header.size(), dataBytes, note);
    output_.append(header.data(), header.size());
    // Makes the queued data match the logged size, cutting a longer buffer or filling a shorter
    // one with zeros.
    data.resize(dataBytes);
    output_.append(std::move(data));
}

void VirtualScanner::queueByte(uint8_t byte, const std::string& note) { queue(&byte, 1, nullptr, 0, note); }

bool VirtualScanner::faulted(const std::vector<uint8_t>& list, uint8_t code) const {
    return std::find(list.begin(), list.end(), code) != list.end();
}

void VirtualScanner::acknowledge(uint8_t code, bool accepted, const std::string& note) {
    // Both faults leave the driver without an acknowledgement byte, and they take precedence over
    // a refusal.
    if (faulted(config_.faults.silentCommands, code) || faulted(config_.faults.shortReplyCommands, code)) {
        transcript_.note("no answer (fault)");
        return;
    }
    if (faulted(config_.faults.refusedCommands, code)) accepted = false;
    queueByte(accepted ? Ack : Nak, accepted ? "ACK" : "NAK" + (note.empty() ? "" : " " + note));
}

}   // namespace simulator
