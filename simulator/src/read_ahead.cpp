// The ring between the decoding thread and the scan.  The decoder fills
// slots in row order and stops at the end of the picture, at the first
// failure, or when the reader is dropped; the scan takes slots in the same
// order and gives each back at its next call.
#include "read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace simulator {

namespace {

// Enough rows to keep both sides busy, few enough to keep memory flat.  A
// full ring is refilled once half of it is free, and each side wakes the
// other only when that one waits, so that the two meet seldom.
constexpr unsigned RingRows = 64;
constexpr unsigned RefillAt = RingRows / 2;
// A scan that has caught up with the decoder waits for this many rows at
// once rather than for each.
constexpr unsigned WakeAfterRows = 16;

class ReadAheadRows : public ImageRows {
public:
    explicit ReadAheadRows(std::unique_ptr<ImageRows> inner) : inner_(std::move(inner)) {
        width_ = inner_->width();
        height_ = inner_->height();
        dpiX_ = inner_->dpiX();
        dpiY_ = inner_->dpiY();
        order_ = inner_->pixelOrder();
        compressed_ = inner_->compressed();
        rowBytes_ = size_t(width_) * 3;
        ring_.resize(RingRows * rowBytes_);
        decoder_ = std::thread([this] { decodeAll(); });
    }

    ~ReadAheadRows() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        decoder_.join();
    }

protected:
    const uint8_t* decodeRow() override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (holding_) {
            holding_ = false;
            ++taken_;
            if (decoderWaits_ && decoded_ - taken_ <= RefillAt) changed_.notify_all();
        }
        if (decoded_ == taken_ && !finished_) {
            scanWantsUpTo_ = std::min<uint64_t>(taken_ + WakeAfterRows, height_);
            scanWaits_ = true;
            changed_.wait(lock, [this] { return decoded_ >= scanWantsUpTo_ || finished_; });
            scanWaits_ = false;
        }
        if (decoded_ == taken_) return fail(innerError_.empty() ? "the picture ended early" : innerError_), nullptr;
        holding_ = true;
        return &ring_[(taken_ % RingRows) * rowBytes_];
    }

private:
    void decodeAll() {
        for (uint32_t row = 0; row < height_; ++row) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (decoded_ - taken_ == RingRows && !stop_) {
                    decoderWaits_ = true;
                    changed_.wait(lock, [this] { return decoded_ - taken_ <= RefillAt || stop_; });
                    decoderWaits_ = false;
                }
                if (stop_) break;
            }
            // the slot is the decoder's alone until decoded_ moves past it
            const uint8_t* pixels = inner_->nextPixels();
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pixels) {
                innerError_ = inner_->error();
                break;
            }
            std::memcpy(&ring_[(decoded_ % RingRows) * rowBytes_], pixels, rowBytes_);
            ++decoded_;
            if (scanWaits_ && decoded_ >= scanWantsUpTo_) changed_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    std::unique_ptr<ImageRows> inner_;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // rows decoded into the ring, and rows the scan has given back
    uint64_t decoded_ = 0, taken_ = 0;
    // the scan holds the slot of row taken_ until its next call
    bool holding_ = false;
    bool scanWaits_ = false, decoderWaits_ = false;
    // the row count a waiting scan is woken at
    uint64_t scanWantsUpTo_ = 0;
    bool finished_ = false, stop_ = false;
    std::string innerError_;
    std::thread decoder_;
};

}   // namespace

std::unique_ptr<ImageRows> readAhead(std::unique_ptr<ImageRows> rows) {
    if (!rows) return rows;
    return std::make_unique<ReadAheadRows>(std::move(rows));
}

}   // namespace simulator
