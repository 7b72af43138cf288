/*
 * What every fuzz target shares: the entry points libFuzzer calls, a check
 * that aborts with its reason (an oracle's verdict must stop the run, not
 * only a crash), a private scratch directory, and a reader for the fixed
 * fields a target takes from the front of its input.
 */
#ifndef TESTS_FUZZ_FUZZ_ORACLE_H
#define TESTS_FUZZ_FUZZ_ORACLE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// Prints the reason and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* file, int line, const std::string& reason);

#define FUZZ_CHECK(condition, reason)                                 \
    do {                                                              \
        if (!(condition)) ::fuzz::fail(__FILE__, __LINE__, (reason)); \
    } while (0)

// With KD_FUZZ_TRACE=1 in the environment, one line per input on standard
// error: what the target saw, for a person reading a corpus.
void trace(const std::string& line);

// Work to do before the process ends while everything is still alive
// (unloading the drivers as a host would).  The replay driver runs it after
// the last input; under libFuzzer the process ends without it, and the leak
// check at exit is off (each input is still checked for leaks).
void atShutdown(void (*work)());
void shutDown();

// A directory of this process under $TMPDIR (else /tmp), made at the first
// call and removed with everything in it when the process exits.
const std::string& scratchDirectory();

bool fileExists(const std::string& path);
std::vector<uint8_t> readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The input read from its front: fixed-size choices first, the rest as bytes.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // 0 once the input is used up.
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    // One of count choices.
    unsigned choice(unsigned count) { return count == 0 ? 0 : byte() % count; }
    std::vector<uint8_t> bytes(size_t count) {
        size_t n = count < remaining() ? count : remaining();
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    std::vector<uint8_t> rest() { return bytes(remaining()); }
    size_t remaining() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}   // namespace fuzz

#endif
