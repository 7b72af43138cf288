// A bounded record of what passed over the link, one line per protocol unit:
//   "> 1B 43  ESC C"                       bytes from the driver
//   "< 06  ACK"                            bytes from the scanner
//   "< 02 20 1A 00 03 00 +78 data  block"  a header in full, its data counted
//   "# link closed ..."                    a note of the scanner's
// Once the limit is reached the oldest lines give way.
#ifndef SIMULATOR_TRANSCRIPT_H
#define SIMULATOR_TRANSCRIPT_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace simulator {

class Transcript {
public:
    explicit Transcript(size_t limit = 4096) : limit_(limit) {}

    bool enabled() const { return limit_ != 0 || bool(sink_); }
    void fromDriver(const uint8_t* bytes, size_t count, const std::string& note = "");
    void fromScanner(const uint8_t* bytes, size_t count, size_t dataBytes = 0, const std::string& note = "");
    void note(const std::string& text);

    // Every line also goes to the sink as it is made (kdscan-sim's file).
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    void clear();

    std::vector<std::string> lines() const { return {lines_.begin(), lines_.end()}; }
    std::string text() const;
    size_t dropped() const { return dropped_; }

private:
    void add(std::string line);

    size_t limit_;
    size_t dropped_ = 0;
    std::deque<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

// "1B 43": the bytes in upper-case hex, separated by blanks.
std::string hexBytes(const uint8_t* bytes, size_t count);

}   // namespace simulator

#endif
