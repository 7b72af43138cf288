/* The status question on the scanner device. */
#include "device_probe.h"

#include <vector>

#include "platform.h"

namespace host {

namespace {

// Asks the installed scanner device for its status and sorts the reply into a kind of scanner.
// probeDevice shortens the time-out, opens the device, sends a two-byte question and reads the
// reply in stages: a lead byte, a three-byte header part, then the data. The DeviceAnswer it fills
// is turned into words by describeAnswer and held against the chosen model by answerContradicts.
// The device must be installed under its DOS name beforehand.
constexpr const char* DeviceName = "KDSCAN$$";
constexpr uint8_t Esc = 0x1B, StatusLetter = 0x66, Stx = 0x02, Nak = 0x15;
// Positions in the data that follows the header. A reply of 6 data bytes covers the feeder at 1
// but not the transparency unit at 6.
constexpr size_t FeederOffset = 1, TransparencyOffset = 6;
// A probe should not keep a person waiting as long as a scan's read may.
constexpr DWORD ProbeTimeoutMs = 1500;

// The device's read time-out shortened while the object lives.
class ShortTimeout {
public:
    ShortTimeout() : before_(DosGetDeviceTimeout()) {
        // Takes the smaller value, so the probe never lengthens the wait: 30000 becomes 1500, and
        // 1000 stays.
        DosSetDeviceTimeout(ProbeTimeoutMs < before_ ? ProbeTimeoutMs : before_);
    }
    ~ShortTimeout() { DosSetDeviceTimeout(before_); }
    ShortTimeout(const ShortTimeout&) = delete;
    ShortTimeout& operator=(const ShortTimeout&) = delete;

private:
    DWORD before_;
};

class DeviceHandle {
public:
    DeviceHandle() {
        WORD result = 0;
        open_ = DosOpen(DeviceName, OF_READWRITE, &result) != 0;
        handle_ = result;
        WORD info = 0;
        // Adds the raw bit to the flags already set. In DOS cooked mode control bytes such as 0x1A
        // have a meaning of their own, which would disturb binary replies.
        if (open_ && DosGetDeviceInfo(handle_, &info))
            DosSetDeviceInfo(handle_, static_cast<WORD>(info | DEVINFO_RAW), &result);
    }
    ~DeviceHandle() {
        WORD result = 0;
        if (open_) DosClose(handle_, &result);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    bool isOpen() const { return open_; }
    size_t write(const void* bytes, size_t count) {
        WORD done = 0;
        // A failed call counts as 0 bytes, so callers need a single comparison with the count they
        // wanted. Counts must fit a WORD.
        return DosWrite(handle_, bytes, static_cast<WORD>(count), &done) ? done : 0;
    }
    size_t read(void* bytes, size_t count) {
        WORD done = 0;
        return DosRead(handle_, bytes, static_cast<WORD>(count), &done) ? done : 0;
    }

private:
    bool open_ = false;
    WORD handle_ = 0;
};

// An empty result means the unit is known to be absent, which differs from "not reported". The
// error bit is tested before the ready bit, so a unit with both set is described by its error.
std::string unitState(const char* name, uint8_t state, bool known) {
    if (!known) return std::string(name) + " not reported";
    if (!(state & UnitInstalledBit)) return "";
    std::string text = std::string(name) + " attached";
    if (state & UnitErrorBit)
        text += ", reporting an error";
    else if (!(state & UnitReadyBit))
        text += ", not ready";
    else
        text += ", ready";
    return text;
}

}   // namespace

DeviceAnswer probeDevice() {
    DeviceAnswer answer;
    // Declared outside the inner block, so the device is closed first and the old time-out
    // restored after that.
    ShortTimeout timeout;
    {
        DeviceHandle device;
        if (!device.isOpen()) return answer;
        const uint8_t question[2] = {Esc, StatusLetter};
        uint8_t lead = 0;
        if (device.write(question, 2) != 2 || device.read(&lead, 1) != 1) {
            answer.kind = DeviceAnswer::Kind::NoAnswer;
        } else if (lead == Nak) {
            answer.kind = DeviceAnswer::Kind::EarlierGeneration;
        } else if (lead != Stx) {
            answer.kind = DeviceAnswer::Kind::Unrecognised;
        } else {
            uint8_t rest[3] = {};
            // Set before the remaining reads, so a reply that breaks off stays unrecognised; only
            // a complete one changes the kind.
            answer.kind = DeviceAnswer::Kind::Unrecognised;
            if (device.read(rest, 3) == 3) {
                // The length is sent low byte first: 0x2A then 0x01 gives 42 + 256 = 298. Its
                // maximum of 65535 still fits the WORD that read passes on.
                const size_t length = rest[1] | rest[2] << 8;
                std::vector<uint8_t> data(length);
                // A length of 0 is a complete reply too; both units are then left as not known.
                if (length == 0 || device.read(data.data(), length) == length) {
                    answer.kind = DeviceAnswer::Kind::OptionUnitGeneration;
                    answer.feederKnown = length > FeederOffset;
                    answer.transparencyKnown = length > TransparencyOffset;
                    if (answer.feederKnown) answer.feederState = data[FeederOffset];
                    if (answer.transparencyKnown) answer.transparencyState = data[TransparencyOffset];
                }
            }
        }
    }
    return answer;
}

std::string describeAnswer(const DeviceAnswer& a) {
    switch (a.kind) {
    case DeviceAnswer::Kind::Unreachable: return "nothing: the device cannot be opened";
    case DeviceAnswer::Kind::NoAnswer: return "nothing: the device gave no answer to a status request";
    case DeviceAnswer::Kind::Unrecognised: return "something that is not one of these scanners";
    case DeviceAnswer::Kind::EarlierGeneration:
        return "a scanner of the earlier generation (KD-5210, KD-5220), no option units";
    case DeviceAnswer::Kind::OptionUnitGeneration: break;
    }
    std::string units = unitState("feeder", a.feederState, a.feederKnown);
    const std::string tpu = unitState("transparency unit", a.transparencyState, a.transparencyKnown);
    // The separator is added only when the feeder gave text, so an absent feeder leaves no leading
    // "; ".
    if (!tpu.empty()) units += (units.empty() ? "" : "; ") + tpu;
    return "a scanner of the option-unit generation (KD-7310, KD-7320); " +
           (units.empty() ? "no option unit attached" : units);
}

// Only a reply that identifies the other generation contradicts the model. No answer or an
// unrecognised one gives false for either model.
bool answerContradicts(const DeviceAnswer& a, bool modelHasOptionUnits) {
    return modelHasOptionUnits ? a.kind == DeviceAnswer::Kind::EarlierGeneration
                               : a.kind == DeviceAnswer::Kind::OptionUnitGeneration;
}

}   // namespace host
