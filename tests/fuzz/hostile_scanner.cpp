/* The hostile scanner of the reception targets (see hostile_scanner.h). */
#include "hostile_scanner.h"

#include <platform/dos.h>

#include <algorithm>

namespace fuzz {

namespace {

const char* const DeviceName = "KDSCAN$$";
constexpr uint8_t StartCommand[2] = {0x1B, 0x47};

HostileScanner& self(void* context) { return *static_cast<HostileScanner*>(context); }

}   // namespace

// An edit takes four bytes: kind, offset (low byte first) and value. Insert takes value % 16 + 1
// more, so value 18 asks for 3, or as many as are left. A tail shorter than four bytes is ignored.
std::vector<StreamEdit> readEdits(InputReader& input) {
    std::vector<StreamEdit> edits;
    while (input.remaining() >= 4) {
        StreamEdit edit;
        edit.kind = static_cast<StreamEdit::Kind>(input.choice(StreamEdit::KindCount));
        edit.offset = input.word();
        edit.value = input.byte();
        if (edit.kind == StreamEdit::Insert) edit.bytes = input.bytes(edit.value % 16 + 1);
        edits.push_back(edit);
    }
    return edits;
}

// Members are initialised in declaration order, so edits_ must be declared before stallUsed_,
// which takes its size from it.
HostileScanner::HostileScanner(const simulator::ScannerConfig& config, Mode mode, std::vector<uint8_t> replacement,
                               std::vector<StreamEdit> edits)
    : scanner_(config),
      mode_(mode),
      replacement_(replacement.begin(), replacement.end()),
      edits_(std::move(edits)),
      stallUsed_(edits_.size(), false) {}

HostileScanner::~HostileScanner() {
    if (installed_) DosRemoveDevice(DeviceName);
}

// The device keeps this object's address as its context, so the object must not move while
// installed; the destructor removes the device again.
bool HostileScanner::install() {
    DeviceTransport t = {};
    t.context = this;
    t.open = [](void*) -> BOOL { return TRUE; };
    t.close = [](void* c) { self(c).closed(); };
    t.read = [](void* c, void* buffer, WORD count) -> LONG {
        return self(c).read(static_cast<uint8_t*>(buffer), count);
    };
    t.write = [](void* c, const void* bytes, WORD count) -> LONG {
        return self(c).write(static_cast<const uint8_t*>(bytes), count);
    };
    t.setRaw = [](void* c, BOOL) -> BOOL { return !self(c).scanner_.faults().refuseRawMode; };
    t.destroy = nullptr;
    installed_ = DosInstallDevice(DeviceName, &t) != 0;
    return installed_;
}

// The next session starts as a plain link until a new start command. What is left of replacement_
// and the answers collected so far are kept.
void HostileScanner::closed() {
    scanner_.linkClosed();
    hostile_ = false;
    failed_ = false;
    ended_ = false;
    edited_.clear();
}

// Until the start command, writes go straight to the simulated scanner. After it, single-byte
// writes are also recorded as answers, and Replace mode keeps everything from the scanner.
LONG HostileScanner::write(const uint8_t* bytes, WORD count) {
    if (hostile_) {
        if (failed_) return -1;
        if (count == 1) answers_.push_back(bytes[0]);
        if (mode_ == Mode::Replace) return count;
        scanner_.receive(bytes, count);
        return count;
    }
    scanner_.receive(bytes, count);
    // The command is recognised only when both bytes come in one write of exactly two. Both
    // offsets then restart at 0 and used stalls are armed again.
    if (count == 2 && std::equal(bytes, bytes + 2, StartCommand)) {
        hostile_ = true;
        everStarted_ = true;
        scannerOffset_ = 0;
        readOffset_ = 0;
        std::fill(stallUsed_.begin(), stallUsed_.end(), false);
        if (mode_ == Mode::Replace) scanner_.linkClosed();   // its own answer never goes out
    }
    return scanner_.linkDown() ? -1 : LONG(count);
}

// Everything the scanner has queued, through the byte edits, onto edited_.
void HostileScanner::pullEdited() {
    uint8_t chunk[4096];
    for (;;) {
        size_t n = scanner_.take(chunk, sizeof chunk);
        if (n == 0) break;
        // Offsets here count the scanner's own bytes, so an insert or a drop does not shift later
        // edits. Edits to the same byte apply in list order.
        for (size_t i = 0; i < n; i++, scannerOffset_++) {
            uint8_t byte = chunk[i];
            bool dropped = false;
            for (const StreamEdit& e : edits_) {
                switch (e.kind) {
                case StreamEdit::Flip:
                    if (e.offset == scannerOffset_) byte ^= e.value;
                    break;
                case StreamEdit::Replace:
                    if (e.offset == scannerOffset_) byte = e.value;
                    break;
                case StreamEdit::Drop:
                    // Drops 1 to 64 bytes: offset 10 with value 66 gives 66 % 64 + 1 = 3, so bytes
                    // 10, 11 and 12 go.
                    if (scannerOffset_ >= e.offset && scannerOffset_ < e.offset + e.value % 64 + 1u) dropped = true;
                    break;
                case StreamEdit::Insert:
                    // The new bytes go in ahead of the byte at this offset, and stay even if that
                    // byte is dropped.
                    if (e.offset == scannerOffset_) edited_.insert(edited_.end(), e.bytes.begin(), e.bytes.end());
                    break;
                default: break;
                }
            }
            if (!dropped) edited_.push_back(byte);
        }
    }
}

// How many more bytes this read may deliver before a stall, an end or a
// failure is due.
uint32_t HostileScanner::nextReadLimit() const {
    uint32_t limit = UINT32_MAX;
    for (size_t i = 0; i < edits_.size(); i++) {
        const StreamEdit& e = edits_[i];
        // A used stall must not count again, or the limit would stay 0 and the stream would never
        // move on.
        bool due =
            e.kind == StreamEdit::End || e.kind == StreamEdit::Fail || (e.kind == StreamEdit::Stall && !stallUsed_[i]);
        // These offsets count bytes delivered to the reader, after the byte edits. With 100
        // delivered and an end at 130, the limit is 30.
        if (due && e.offset >= readOffset_) limit = std::min(limit, e.offset - readOffset_);
    }
    return limit;
}

LONG HostileScanner::read(uint8_t* buffer, WORD count) {
    if (!hostile_) {
        if (scanner_.linkDown()) return -1;
        return LONG(scanner_.take(buffer, count));
    }
    if (failed_) return -1;
    if (ended_) return 0;
    if (mode_ == Mode::Replace) {
        WORD n = 0;
        while (n < count && !replacement_.empty()) {
            buffer[n++] = replacement_.front();
            replacement_.pop_front();
        }
        return n;
    }
    pullEdited();
    uint32_t limit = nextReadLimit();
    WORD n = 0;
    while (n < count && n < limit && !edited_.empty()) {
        buffer[n++] = edited_.front();
        edited_.pop_front();
    }
    readOffset_ += n;
    // A read that fills its buffer exactly at an edit's offset leaves the edit to the next read,
    // whose limit is then 0.
    if (n < count) {
        // Whatever cut this read short happens now.
        for (size_t i = 0; i < edits_.size(); i++) {
            const StreamEdit& e = edits_[i];
            if (e.offset != readOffset_) continue;
            // A stall gives one short read, possibly of 0 bytes; edits after it in the list at the
            // same offset wait for a later read.
            if (e.kind == StreamEdit::Stall && !stallUsed_[i]) {
                stallUsed_[i] = true;
                return n;
            }
            if (e.kind == StreamEdit::End) ended_ = true;
            if (e.kind == StreamEdit::Fail) failed_ = true;
        }
        // Bytes already copied are delivered first; the failure then shows at the next read,
        // through failed_.
        if (failed_ && n == 0) return -1;
    }
    return n;
}

}   // namespace fuzz
