/*
 * A scripted scanner for the image transfer: it acknowledges the start of
 * the transfer and then sends its chunks (blocks or lines, header and
 * data) one per answer, or several in a row where the scanner goes on by
 * itself (after an end flag).  What the driver writes is recorded.
 */
#ifndef TESTS_DRIVER_SCRIPTED_TRANSFER_H
#define TESTS_DRIVER_SCRIPTED_TRANSFER_H

#include <vector>

#include "fake_device.h"

struct TransferChunk {
    std::vector<BYTE> bytes;
    bool awaitsAnswer;   // false: the next chunk follows without an answer
};

inline std::vector<BYTE> blockBytes(BYTE status, WORD lineBytes, const std::vector<std::vector<BYTE>>& lines) {
    std::vector<BYTE> out = {0x02,
                             status,
                             static_cast<BYTE>(lineBytes),
                             static_cast<BYTE>(lineBytes >> 8),
                             static_cast<BYTE>(lines.size()),
                             static_cast<BYTE>(lines.size() >> 8)};
    for (const auto& line : lines) out.insert(out.end(), line.begin(), line.end());
    return out;
}

inline std::vector<BYTE> lineBytesWithHeader(BYTE status, const std::vector<BYTE>& line) {
    std::vector<BYTE> out = {0x02, status, static_cast<BYTE>(line.size()), static_cast<BYTE>(line.size() >> 8)};
    out.insert(out.end(), line.begin(), line.end());
    return out;
}

class ScriptedTransfer {
public:
    std::vector<TransferChunk> chunks;
    BYTE cancelReply = 0x06;
    int linesPerBlock = -1;      // the block size the driver asked for
    std::vector<BYTE> answers;   // every single byte written after the start

    bool install() {
        device_.onWrite = [this](FakeDevice& d, const BYTE* bytes, WORD count) { onWrite(d, bytes, count); };
        return device_.install();
    }
    FakeDevice& device() { return device_; }

private:
    void queueChunks(FakeDevice& d) {
        while (next_ < chunks.size()) {
            const TransferChunk& chunk = chunks[next_++];
            d.replies.insert(d.replies.end(), chunk.bytes.begin(), chunk.bytes.end());
            if (chunk.awaitsAnswer) break;
        }
    }

    void onWrite(FakeDevice& d, const BYTE* bytes, WORD count) {
        if (count == 2 && bytes[0] == 0x1B && bytes[1] == 'd') {
            d.replies.push_back(0x06);
            expectSize_ = true;
        } else if (count == 2 && bytes[0] == 0x1B && bytes[1] == 'G') {
            queueChunks(d);
        } else if (count == 1 && expectSize_) {
            linesPerBlock = bytes[0];
            expectSize_ = false;
            d.replies.push_back(0x06);
        } else if (count == 1) {
            answers.push_back(bytes[0]);
            if (bytes[0] == 0x06) queueChunks(d);
            if (bytes[0] == 0x18) d.replies.push_back(cancelReply);
        }
    }

    FakeDevice device_;
    size_t next_ = 0;
    bool expectSize_ = false;
};

#endif
