// Scanning: ESC G picks the source from the option unit's power, checks
// that the source can deliver, and sends the page unit by unit.  After a
// unit that does not end the page or a colour plane the scanner waits for
// ACK (go on) or CAN (stop; answered with ACK).
#include <algorithm>

#include "simulator/virtual_scanner.h"

namespace simulator {

// Drawing a sheet is where a feeder jams; a sheet already drawn (a second
// scan of the same page) is not drawn again.
bool VirtualScanner::feedSheet(std::string* problem) {
    if (sheetLoaded_) return true;
    ++sheetsFed_;
    if (sheetsFed_ == config_.faults.feederJamsAtSheet) {
        feederJammed_ = true;
        transcript_.note("feeder jammed drawing sheet " + std::to_string(sheetsFed_) + " (fault)");
        *problem = "feeder jammed";
        return false;
    }
    sheetLoaded_ = true;
    return true;
}

// The sheet in the feeder is the sheetsFed_-th drawn.
std::shared_ptr<const Document> VirtualScanner::sheetDocument() const {
    const size_t index = sheetsFed_ - 1;
    if (index < config_.sheetDocuments.size() && config_.sheetDocuments[index]) return config_.sheetDocuments[index];
    return config_.feederDocument;
}

const Document* VirtualScanner::activeDocument(std::string* problem) {
    const bool unitInUse = unitOn_ && config_.optionUnit != OptionUnit::None;
    if (!unitInUse) {
        scanning_ = config_.document;
        return scanning_.get();
    }
    const bool feeder = config_.optionUnit == OptionUnit::Feeder;
    const uint8_t state = feeder ? feederState() : transparencyState();
    if (!(state & UnitReady) || (state & UnitFailed)) {
        *problem = feeder ? "feeder not ready" : "transparency unit not ready";
        return nullptr;
    }
    if (feeder && !feedSheet(problem)) return nullptr;
    scanning_ = feeder ? sheetDocument() : config_.transparencyDocument;
    return scanning_.get();
}

void VirtualScanner::startScan() {
    unitsSent_ = 0;
    documentProblem_.clear();
    sentLines_.clear();
    std::string problem;
    if (!activeDocument(&problem)) {
        queueByte(Nak, "NAK " + problem);
        return;
    }
    transfer_ = std::make_unique<ImageTransfer>(generation(), settings_, scanning_, config_.faults);
    transcript_.note("scan " + std::to_string(settings_.areaWidth) + "x" + std::to_string(settings_.areaHeight) + ", " +
                     std::to_string(transfer_->totalLines()) + " lines");
    sendNextUnit(true);
}

void VirtualScanner::sendNextUnit(bool firstOfScan) {
    std::vector<size_t> sent;
    bool awaitingAnswer = false;
    while (transfer_ && !awaitingAnswer) {
        TransferUnit unit = transfer_->next();
        const std::string unreadable = transfer_->documentError();
        if (!unreadable.empty()) {
            // a document file damaged past its header: the scan head stops
            // and sends nothing more, as a scanner whose lamp failed would
            transcript_.note("document unreadable (" + unreadable + "); scan stopped");
            documentProblem_ = unreadable;
            if (documentProblemHandler_) documentProblemHandler_(unreadable);
            transfer_.reset();
            break;
        }
        ++unitsSent_;
        const bool cut = unitsSent_ == config_.faults.shortUnit ||
                         (firstOfScan && faulted(config_.faults.shortReplyCommands, command::Start));
        firstOfScan = false;
        queueUnit(unit, cut);
        sent.push_back(unitsSent_);
        if (cut) {
            transcript_.note("reply cut short (fault); scan stopped");
            transfer_.reset();
        } else if (unit.endsPage) {
            transfer_.reset();
        } else {
            awaitingAnswer = !unit.endsPlane;
        }
    }
    phase_ = awaitingAnswer ? Phase::AwaitingBlockAnswer : Phase::Idle;
    notifyUnitsSent(sent);
}

void VirtualScanner::queueUnit(TransferUnit& unit, bool cut) {
    const size_t dataBytes = cut ? unit.data.size() / 2 : unit.data.size();
    if (unitsSent_ == config_.faults.dropInUnit) {
        // the link carries what is already queued, the header and half the data
        dropAt_ = std::min(dropAt_, delivered_ + pending() + unit.header.size() + dataBytes / 2);
    }
    recordLines(unit, dataBytes);
    const char* kind = generation() == Generation::OptionUnit ? "block" : "line";
    queue(unit.header, std::move(unit.data), dataBytes,
          std::string(kind) + (unit.endsPage    ? " end of page"
                               : unit.endsPlane ? " end of plane"
                                                : ""));
}

void VirtualScanner::recordLines(const TransferUnit& unit, size_t dataBytes) {
    if (!config_.recordSentLines || unit.lineBytes == 0) return;
    for (size_t at = 0; at < dataBytes; at += unit.lineBytes) {
        const size_t end = std::min(dataBytes, at + unit.lineBytes);
        sentLines_.emplace_back(unit.data.begin() + long(at), unit.data.begin() + long(end));
    }
}

// Observers run after the units are queued and the phase is set, so that
// whatever they do to the scanner meets it in a settled state.  An action
// is taken out of the list before it runs, so it may arm another.
void VirtualScanner::notifyUnitsSent(const std::vector<size_t>& units) {
    for (size_t n : units) {
        if (transferObserver_) transferObserver_(n);
        for (size_t i = 0; i < unitActions_.size();) {
            if (unitActions_[i].first != n) {
                ++i;
                continue;
            }
            std::function<void()> action = std::move(unitActions_[i].second);
            unitActions_.erase(unitActions_.begin() + long(i));
            action();
        }
    }
}

void VirtualScanner::setTransferObserver(std::function<void(size_t)> observer) {
    transferObserver_ = std::move(observer);
}

void VirtualScanner::onUnitSent(size_t n, std::function<void()> action) {
    unitActions_.emplace_back(n, std::move(action));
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
        const uint8_t reply = config_.faults.cancelReply;
        return queueByte(reply, reply == Ack ? "ACK scan cancelled" : "scan cancelled, answered (fault)");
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

}   // namespace simulator
