// The bytes the scanner has said and the driver not yet read, kept as the
// pieces they were said in: a block's data joins the queue as it was made,
// without a copy, and reads take from the front across pieces.
#ifndef SIMULATOR_OUTPUT_QUEUE_H
#define SIMULATOR_OUTPUT_QUEUE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace simulator {

class OutputQueue {
public:
    size_t size() const { return bytes_; }
    void append(const uint8_t* bytes, size_t count) {
        if (!count) return;
        // small pieces (answers, headers) join the last one
        if (!pieces_.empty() && pieces_.back().size() < SmallPiece) {
            std::vector<uint8_t>& last = pieces_.back();
            last.insert(last.end(), bytes, bytes + count);
        } else {
            pieces_.emplace_back(bytes, bytes + count);
        }
        bytes_ += count;
    }
    void append(std::vector<uint8_t>&& bytes) {
        if (bytes.empty()) return;
        bytes_ += bytes.size();
        pieces_.push_back(std::move(bytes));
    }
    // Moves up to max bytes from the front to out; the count moved.
    size_t take(uint8_t* out, size_t max) {
        size_t moved = 0;
        while (moved < max && !pieces_.empty()) {
            std::vector<uint8_t>& front = pieces_.front();
            const size_t n = std::min(max - moved, front.size() - head_);
            std::memcpy(out + moved, front.data() + head_, n);
            moved += n;
            head_ += n;
            if (head_ == front.size()) {
                pieces_.pop_front();
                head_ = 0;
            }
        }
        bytes_ -= moved;
        return moved;
    }
    void clear() {
        pieces_.clear();
        head_ = 0;
        bytes_ = 0;
    }

private:
    static constexpr size_t SmallPiece = 256;
    std::deque<std::vector<uint8_t>> pieces_;
    size_t head_ = 0;   // bytes of the front piece already taken
    size_t bytes_ = 0;
};

}   // namespace simulator

#endif
