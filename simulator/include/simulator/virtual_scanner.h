// The virtual scanner: the device end of the scanner's byte protocol, both
// generations.  It is a state machine driven by the bytes the driver writes;
// its answers wait in a queue until the driver reads them.  Bad input from
// the driver is answered as the scanner would (a refusal, 0x15) and noted in
// the transcript, never a crash.
#ifndef SIMULATOR_VIRTUAL_SCANNER_H
#define SIMULATOR_VIRTUAL_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulator/document.h"
#include "simulator/faults.h"
#include "simulator/model.h"
#include "simulator/output_queue.h"
#include "simulator/settings.h"
#include "simulator/transcript.h"
#include "simulator/transfer.h"

namespace simulator {

// Control bytes of the link.
constexpr uint8_t Esc = 0x1B;
constexpr uint8_t Ack = 0x06;
constexpr uint8_t Nak = 0x15;
constexpr uint8_t Cancel = 0x18;

// Bits of the feeder and transparency-unit state bytes of the status reply.
constexpr uint8_t UnitInstalled = 0x80;
constexpr uint8_t UnitReady = 0x40;
constexpr uint8_t UnitFailed = 0x20;
// Offsets of those bytes in the status data.
constexpr size_t FeederStateOffset = 1;
constexpr size_t TransparencyStateOffset = 6;

// The one option-unit port of the option-unit generation takes either unit.
enum class OptionUnit { None, Feeder, TransparencyUnit };

struct ScannerConfig {
    std::string model = "KD-7310";
    OptionUnit optionUnit = OptionUnit::None;
    // sheets waiting in the feeder; each eject takes one away
    unsigned feederSheets = 1;
    // null: the test chart
    std::shared_ptr<const Document> document;
    // null: the same document as the table
    std::shared_ptr<const Document> feederDocument;
    // one document per sheet in the order the feeder draws them; sheets
    // beyond the list (or with a null entry) show feederDocument
    std::vector<std::shared_ptr<const Document>> sheetDocuments;
    std::shared_ptr<const Document> transparencyDocument;
    Faults faults;
    // transcript lines kept; 0 keeps none
    size_t transcriptLimit = 4096;
    // keep a copy of every image line of the current scan (see sentLines)
    bool recordSentLines = false;
};

class VirtualScanner {
public:
    explicit VirtualScanner(const ScannerConfig& config = ScannerConfig());

    // Bytes the driver wrote.
    void receive(const uint8_t* bytes, size_t count);
    // Bytes queued for the driver; returns at once, short or 0 when nothing
    // more is queued (or the link is down).
    size_t take(uint8_t* out, size_t max);
    size_t pending() const;

    // Power-on state: settings, option unit and feeder as configured, no
    // transfer, nothing queued, the link up, the feeder's paper path clear.
    // Faults, transcript and transfer observers stay.
    void reset();
    // The driver closed the device: the interface drops what was queued and
    // a transfer in progress is abandoned.  The scanner's settings stay.
    void linkClosed();
    bool linkDown() const { return linkDown_; }

    Faults& faults() { return config_.faults; }
    const ScannerConfig& config() const { return config_; }
    const ModelConstants& model() const { return *model_; }
    Generation generation() const { return model_->generation; }
    const ScanSettings& settings() const { return settings_; }
    bool optionUnitOn() const { return unitOn_; }
    unsigned feederSheetsLeft() const { return sheetsLeft_; }
    bool transferring() const { return transfer_ != nullptr; }
    // The status data the next ESC f would send.
    std::vector<uint8_t> statusData() const;

    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }

    // Image units (blocks, or lines on the earlier generation) are counted
    // from 1 at each ESC G.  The observer is called with that number after
    // each unit has been queued for the driver, once the scanner's own state
    // is settled, so it may act as a user would at that point of the
    // exchange (press Cancel, change a fault).  Null removes it.
    void setTransferObserver(std::function<void(size_t unitNumber)> observer);
    // Runs action once, after unit n of the next scan that gets that far.
    void onUnitSent(size_t n, std::function<void()> action);
    size_t unitsSent() const { return unitsSent_; }

    // A document file that could not be read to the end stops the scan head
    // as a failed lamp would: the driver only sees the scanner fall silent.
    // What broke (the document and the row) is kept until the next scan and
    // given to the handler as it happens (kdscan-sim logs it).
    const std::string& documentProblem() const { return documentProblem_; }
    void setDocumentProblemHandler(std::function<void(const std::string&)> handler) {
        documentProblemHandler_ = std::move(handler);
    }

    // The component data of the current scan, one entry per scanner line
    // (one colour plane of one row) in the order sent, exactly the bytes
    // that went out (a cut unit leaves a short last entry).  Empty unless
    // recording is on; cleared at each ESC G.
    void recordSentLines(bool on) { config_.recordSentLines = on; }
    const std::vector<std::vector<uint8_t>>& sentLines() const { return sentLines_; }

private:
    enum class Phase { Idle, AfterEsc, Parameters, AwaitingBlockAnswer };

    void receiveByte(uint8_t byte);
    void idleByte(uint8_t byte);
    void commandLetter(uint8_t letter);
    void parametersComplete();
    void blockAnswer(uint8_t byte);

    bool faulted(const std::vector<uint8_t>& list, uint8_t code) const;
    // Answers a command or parameter block with ACK unless a fault says otherwise.
    void acknowledge(uint8_t code, bool accepted, const std::string& note);
    // Queues a unit's header and then its data (the transcript shows the
    // header in full and counts the data).
    void queue(const uint8_t* header, size_t headerBytes, const uint8_t* data, size_t dataBytes,
               const std::string& note);
    // The same, the data handed over (dataBytes of it are sent).
    void queue(const std::vector<uint8_t>& header, std::vector<uint8_t>&& data, size_t dataBytes,
               const std::string& note);
    void queueByte(uint8_t byte, const std::string& note);
    // bytes the link still carries before a drop-after fault cuts it
    size_t deliverableBytes() const;
    void noteDropIfDue();

    // status.cpp
    void replyStatus();
    uint8_t feederState() const;
    uint8_t transparencyState() const;
    void switchOptionUnit(uint8_t value);
    void eject();

    // scanning.cpp
    void startScan();
    void sendNextUnit(bool firstOfScan);
    void queueUnit(TransferUnit& unit, bool cut);
    void recordLines(const TransferUnit& unit, size_t dataBytes);
    void notifyUnitsSent(const std::vector<size_t>& units);
    const Document* activeDocument(std::string* problem);
    bool feedSheet(std::string* problem);
    std::shared_ptr<const Document> sheetDocument() const;

    ScannerConfig config_;
    const ModelConstants* model_;
    Transcript transcript_;
    ScanSettings settings_;
    bool unitOn_ = false;
    unsigned sheetsLeft_ = 0;
    bool sheetLoaded_ = false;
    unsigned sheetsFed_ = 0;
    bool feederJammed_ = false;

    Phase phase_ = Phase::Idle;
    uint8_t letter_ = 0;
    std::vector<uint8_t> parameters_;
    size_t parametersWanted_ = 0;
    std::unique_ptr<ImageTransfer> transfer_;
    std::shared_ptr<const Document> scanning_;
    size_t unitsSent_ = 0;
    std::vector<std::vector<uint8_t>> sentLines_;
    std::function<void(size_t)> transferObserver_;
    std::string documentProblem_;
    std::function<void(const std::string&)> documentProblemHandler_;
    std::vector<std::pair<size_t, std::function<void()>>> unitActions_;

    OutputQueue output_;
    size_t delivered_ = 0;
    // where a drop-in-unit fault cuts the link, in bytes delivered
    size_t dropAt_ = SIZE_MAX;
    bool linkDown_ = false;
};

// How long a read of the in-process device waits for a reply that is held
// back (the delay fault): the time-out of a device read, as the platform's
// own transports keep it (0: the one DosSetDeviceTimeout set, read at each
// wait).  The clock and the wait are the device's own unless a test gives
// its own.
struct DeviceTiming {
    unsigned readTimeoutMs = 0;
    std::function<uint64_t()> nowMs;
    std::function<void(unsigned ms)> sleepMs;
};

// Installs the scanner as a DOS device (default name "KDSCAN$$") in this
// process through the platform's DosInstallDevice: a read returns at once
// with what is queued, short when the scanner has nothing more to say.  A
// delay fault holds each reply back once, from the write that caused it; a
// read that would wait longer than the time-out waits the time-out and
// returns short, as a device read over a slow link does.  The scanner must
// outlive the device (DosRemoveDevice ends it).  Declared here, defined in
// the virtual_scanner library's platform adapter.
bool installVirtualScanner(const char* dosName, VirtualScanner& scanner, const DeviceTiming& timing = DeviceTiming());

}   // namespace simulator

#endif
