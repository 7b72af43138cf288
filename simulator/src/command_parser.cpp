// Framing: the scanner's side of ESC-letter commands, their parameter bytes
// and the single-byte controls.  Every command letter and every parameter
// block is answered with one byte, ACK when accepted and NAK otherwise;
// ESC f and ESC G answer with their own replies instead.
#include <string>

#include "simulator/virtual_scanner.h"

namespace simulator {

namespace {

// Runs the driver's bytes through a state machine, one byte at a time. Its state, phase_, outlives
// each receive call, so a command may be split over several writes. ESC leads to commandLetter,
// which refuses, replies at once or starts collecting parametersWanted_ bytes; parametersComplete
// then applies them and answers a second time.
std::string mnemonic(uint8_t letter) {
    if (letter >= 0x20 && letter < 0x7F) return std::string("ESC ") + char(letter);
    return "ESC ?";
}

}   // namespace

void VirtualScanner::receive(const uint8_t* bytes, size_t count) {
    noteDropIfDue();
    if (linkDown_) return;
    for (size_t i = 0; i < count; ++i) receiveByte(bytes[i]);
}

void VirtualScanner::receiveByte(uint8_t byte) {
    switch (phase_) {
    case Phase::Idle: return idleByte(byte);
    case Phase::AfterEsc: {
        const uint8_t pair[2] = {Esc, byte};
        transcript_.fromDriver(pair, 2, mnemonic(byte));
        return commandLetter(byte);
    }
    case Phase::Parameters:
        parameters_.push_back(byte);
        if (parameters_.size() == parametersWanted_) parametersComplete();
        return;
    case Phase::AwaitingBlockAnswer: return blockAnswer(byte);
    }
}

void VirtualScanner::idleByte(uint8_t byte) {
    if (byte == Esc) {
        // The ESC is not logged yet; receiveByte logs it together with its letter as one entry.
        phase_ = Phase::AfterEsc;
        return;
    }
    if (byte == EjectCode && generation() == Generation::OptionUnit) {
        transcript_.fromDriver(&byte, 1, "FF eject");
        return eject();
    }
    transcript_.fromDriver(&byte, 1, "unexpected");
    queueByte(Nak, "NAK");
}

void VirtualScanner::commandLetter(uint8_t letter) {
    // Back to Idle first, so that after a refusal the next byte is read as a new command and not
    // as a parameter.
    phase_ = Phase::Idle;
    const int count = parameterCount(generation(), letter);
    if (count < 0) {
        queueByte(Nak, "NAK unknown command");
        return;
    }
    if (faulted(config_.faults.refusedCommands, letter)) {
        queueByte(Nak, "NAK (fault)");
        return;
    }
    // Only commands without parameters are silenced here; the others go on to collect theirs,
    // which keeps the framing in step with the driver.
    if (count == 0 && faulted(config_.faults.silentCommands, letter)) {
        transcript_.note("no answer (fault)");
        return;
    }
    if (letter == command::Status) return replyStatus();
    if (letter == command::Start) return startScan();
    letter_ = letter;
    parameters_.clear();
    parametersWanted_ = size_t(count);
    phase_ = Phase::Parameters;
    acknowledge(letter, true, "");
}

void VirtualScanner::parametersComplete() {
    phase_ = Phase::Idle;
    transcript_.fromDriver(parameters_.data(), parameters_.size());
    if (letter_ == command::OptionUnit) {
        // State 0 is accepted even with no unit configured, state 1 needs one, and higher values
        // are refused.
        if (parameters_[0] > 1 || (parameters_[0] == 1 && config_.optionUnit == OptionUnit::None))
            return acknowledge(letter_, false, "no such unit state");
        switchOptionUnit(parameters_[0]);
        return acknowledge(letter_, true, "");
    }
    const bool accepted = applySetting(*model_, settings_, letter_, parameters_.data(), parameters_.size());
    acknowledge(letter_, accepted, "value refused");
}

}   // namespace simulator
