/*
 * What answers on the installed scanner device, asked the way the
 * option-unit generation asks for its status (ESC f): a status reply means
 * a scanner of that generation, with its feeder and transparency-unit state
 * bytes; a refusal (NAK) means a scanner of the earlier generation, which
 * has no status command.  Used by -L, and after a failed page to tell a
 * wrong model, a jam or a missing unit from a broken link.
 */
#ifndef HOST_SESSION_DEVICE_PROBE_H
#define HOST_SESSION_DEVICE_PROBE_H

#include <cstdint>
#include <string>

namespace host {

struct DeviceAnswer {
    enum class Kind {
        Unreachable,
        NoAnswer,
        OptionUnitGeneration,
        EarlierGeneration,
        Unrecognised
    } kind = Kind::Unreachable;
    uint8_t feederState = 0;   // 0x80 installed, 0x40 ready, 0x20 error
    uint8_t transparencyState = 0;
    bool feederKnown = false;   // the reply was long enough to carry the state byte
    bool transparencyKnown = false;
};

constexpr uint8_t UnitInstalledBit = 0x80, UnitReadyBit = 0x40, UnitErrorBit = 0x20;

// Asks the device installed as KDSCAN$$.
DeviceAnswer probeDevice();
// "the option-unit generation (KD-7310, KD-7320); feeder attached, ready" and the like.
std::string describeAnswer(const DeviceAnswer& answer);
// True when the answer shows a scanner of the other generation than the model's.
bool answerContradicts(const DeviceAnswer& answer, bool modelHasOptionUnits);

}   // namespace host

#endif
