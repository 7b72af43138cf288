/*
 * A scanner that turns hostile once the image transfer starts: the virtual
 * scanner answers the settings, the status and the option-unit commands as
 * a real one would, and from the start command (ESC G) on, until the
 * driver closes that channel, what the driver reads is either
 *   - replaced: the given bytes and nothing else (then silence), or
 *   - edited: the virtual scanner's own answers with flips, drops,
 *     insertions, a time-out (one short read), a silent end or a failed
 *     link at given offsets of its output.
 * Installed as the driver's DOS device through the platform's device
 * services, so the driver meets it exactly where it would meet hardware.
 */
#ifndef TESTS_FUZZ_HOSTILE_SCANNER_H
#define TESTS_FUZZ_HOSTILE_SCANNER_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <memory>
#include <vector>

#include "fuzz_oracle.h"
#include "platform.h"
#include "simulator/virtual_scanner.h"

namespace fuzz {

struct StreamEdit {
    enum Kind : uint8_t { Flip, Replace, Drop, Insert, Stall, End, Fail, KindCount };
    Kind kind;
    // Flip, Replace, Drop, Insert: a byte of the scanner's output, counted
    // from the start command; Stall, End, Fail: a byte of what the driver
    // has read since then.
    uint32_t offset;
    uint8_t value;                // Flip: the mask; Replace: the byte; Drop: how many
    std::vector<uint8_t> bytes;   // Insert
};

// Edits read from the rest of an input: kind, offset (16 bits), value, and
// for Insert a count and that many bytes.
std::vector<StreamEdit> readEdits(InputReader& input);

class HostileScanner {
public:
    enum class Mode { Replace, Edit };

    HostileScanner(const simulator::ScannerConfig& config, Mode mode, std::vector<uint8_t> replacement,
                   std::vector<StreamEdit> edits);
    ~HostileScanner();
    HostileScanner(const HostileScanner&) = delete;
    HostileScanner& operator=(const HostileScanner&) = delete;

    // Installs it as KDSCAN$$; the device is removed by the destructor.
    bool install();

    simulator::VirtualScanner& scanner() { return scanner_; }
    bool transferStarted() const { return everStarted_; }
    // Single bytes the driver wrote during the hostile part (answers, cancel).
    const std::vector<uint8_t>& answers() const { return answers_; }

private:
    LONG read(uint8_t* buffer, WORD count);
    LONG write(const uint8_t* bytes, WORD count);
    void closed();
    void pullEdited();
    uint32_t nextReadLimit() const;

    simulator::VirtualScanner scanner_;
    Mode mode_;
    std::deque<uint8_t> replacement_;
    std::vector<StreamEdit> edits_;
    bool installed_ = false;
    bool hostile_ = false;   // the current channel carries a started transfer
    bool everStarted_ = false;
    bool failed_ = false;          // a Fail edit was reached: the link is down for this channel
    bool ended_ = false;           // an End edit was reached: nothing more arrives on this channel
    uint32_t scannerOffset_ = 0;   // scanner bytes taken since the start
    uint32_t readOffset_ = 0;      // bytes the driver has read since the start
    std::vector<bool> stallUsed_;
    std::deque<uint8_t> edited_;
    std::vector<uint8_t> answers_;
};

}   // namespace fuzz

#endif
