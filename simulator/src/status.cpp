// Status reply, option-unit power and the feeder's eject.
//
// The status reply is 0x02, a status byte (0, nothing to report), the data
// length as a little-endian word and the data: byte 1 the feeder's state,
// byte 6 the transparency unit's, each with 0x80 installed, 0x40 ready and
// 0x20 error; every other data byte is 0.
#include "simulator/virtual_scanner.h"

namespace simulator {

uint8_t VirtualScanner::feederState() const {
    if (config_.optionUnit != OptionUnit::Feeder) return 0;
    uint8_t state = UnitInstalled;
    // The feeder is ready while it holds a sheet; a jammed one is not.
    if (!config_.faults.unitNotReady && sheetsLeft_ > 0 && !feederJammed_) state |= UnitReady;
    if (config_.faults.unitError || feederJammed_) state |= UnitFailed;
    return state;
}

uint8_t VirtualScanner::transparencyState() const {
    if (config_.optionUnit != OptionUnit::TransparencyUnit) return 0;
    uint8_t state = UnitInstalled;
    if (!config_.faults.unitNotReady) state |= UnitReady;
    if (config_.faults.unitError) state |= UnitFailed;
    return state;
}

std::vector<uint8_t> VirtualScanner::statusData() const {
    std::vector<uint8_t> data(config_.faults.statusLength, 0);
    if (data.size() > FeederStateOffset) data[FeederStateOffset] = feederState();
    if (data.size() > TransparencyStateOffset) data[TransparencyStateOffset] = transparencyState();
    return data;
}

void VirtualScanner::replyStatus() {
    // Asked with the feeder on, the feeder draws its next sheet to say
    // whether it is ready, so a sheet that jams shows in this reply, before
    // the scan of its page starts.
    if (unitOn_ && config_.optionUnit == OptionUnit::Feeder && sheetsLeft_ > 0 && !feederJammed_) {
        std::string problem;
        feedSheet(&problem);
    }
    const std::vector<uint8_t> data = statusData();
    std::vector<uint8_t> reply = {config_.faults.badStatusLead ? config_.faults.badLeadByte : LeadByte, 0x00,
                                  uint8_t(data.size()), uint8_t(data.size() >> 8)};
    size_t sent = data.size();
    if (faulted(config_.faults.shortReplyCommands, command::Status)) sent /= 2;
    reply.insert(reply.end(), data.begin(), data.begin() + long(sent));
    // A status reply is short enough to show in full.
    transcript_.fromScanner(reply.data(), reply.size(), 0, "status");
    output_.append(reply.data(), reply.size());
}

void VirtualScanner::switchOptionUnit(uint8_t value) {
    unitOn_ = value == 1;
    transcript_.note(std::string("option unit ") + (unitOn_ ? "on" : "off"));
}

void VirtualScanner::eject() {
    if (config_.optionUnit != OptionUnit::Feeder) return acknowledge(EjectCode, false, "no feeder");
    if (sheetLoaded_) {
        sheetLoaded_ = false;
        if (sheetsLeft_ > 0) --sheetsLeft_;
        transcript_.note("sheet ejected, " + std::to_string(sheetsLeft_) + " left");
    }
    acknowledge(EjectCode, true, "");
}

}   // namespace simulator
