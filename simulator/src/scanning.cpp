// Scanning: ESC G picks the source from the option unit's power, checks
// that the source can deliver, and sends the page unit by unit.  After a
// unit that does not end the page or a colour plane the scanner waits for
// ACK (go on) or CAN (stop; answered with ACK).
#include "simulator/virtual_scanner.h"

namespace simulator {

const Document* VirtualScanner::activeDocument(std::string* problem) {
    const bool unitInUse = unitOn_ && config_.optionUnit != OptionUnit::None;
    if (!unitInUse) {
        scanning_ = config_.document;
        return scanning_.get();
    }
    const uint8_t state = config_.optionUnit == OptionUnit::Feeder ? feederState() : transparencyState();
    if (!(state & UnitReady) || (state & UnitFailed)) {
        *problem = config_.optionUnit == OptionUnit::Feeder ? "feeder not ready" : "transparency unit not ready";
        return nullptr;
    }
    if (config_.optionUnit == OptionUnit::Feeder) {
        sheetLoaded_ = true;
        scanning_ = config_.feederDocument;
    } else {
        scanning_ = config_.transparencyDocument;
    }
    return scanning_.get();
}

void VirtualScanner::startScan() {
    std::string problem;
    if (!activeDocument(&problem)) {
        queueByte(Nak, "NAK " + problem);
        return;
    }
    transfer_ = std::make_unique<ImageTransfer>(generation(), settings_, scanning_, config_.faults);
    transcript_.note("scan " + std::to_string(settings_.areaWidth) + "x" +
                     std::to_string(settings_.areaHeight) + ", " +
                     std::to_string(transfer_->totalLines()) + " lines");
    sendNextUnit(true);
}

void VirtualScanner::sendNextUnit(bool firstOfScan) {
    while (transfer_) {
        TransferUnit unit = transfer_->next();
        const bool cut = firstOfScan && faulted(config_.faults.shortReplyCommands, command::Start);
        firstOfScan = false;
        std::vector<uint8_t> bytes = unit.header;
        const size_t dataBytes = cut ? unit.data.size() / 2 : unit.data.size();
        bytes.insert(bytes.end(), unit.data.begin(), unit.data.begin() + long(dataBytes));
        const char* kind = generation() == Generation::OptionUnit ? "block" : "line";
        queue(bytes.data(), bytes.size(), dataBytes,
              std::string(kind) + (unit.endsPage ? " end of page" : unit.endsPlane ? " end of plane" : ""));
        if (cut) {
            transcript_.note("reply cut short (fault); scan stopped");
            transfer_.reset();
        } else if (unit.endsPage) {
            transfer_.reset();
        } else if (!unit.endsPlane) {
            phase_ = Phase::AwaitingBlockAnswer;
            return;
        }
    }
    phase_ = Phase::Idle;
}

void VirtualScanner::blockAnswer(uint8_t byte) {
    phase_ = Phase::Idle;
    if (byte == Ack) {
        transcript_.fromDriver(&byte, 1, "ACK");
        return sendNextUnit(false);
    }
    if (byte == Cancel) {
        transcript_.fromDriver(&byte, 1, "CAN");
        transfer_.reset();
        return queueByte(Ack, "ACK scan cancelled");
    }
    transfer_.reset();
    if (byte == Esc) {
        transcript_.note("transfer abandoned by a new command");
        phase_ = Phase::AfterEsc;
        return;
    }
    transcript_.fromDriver(&byte, 1, "unexpected during transfer");
    queueByte(Nak, "NAK transfer abandoned");
}

}  // namespace simulator
