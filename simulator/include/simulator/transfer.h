// The image transfer of one page: cuts the scan passes into the units the
// scanner sends, each with its header.
//   option-unit generation: blocks of up to blockLines lines behind a 6-byte
//     header (0x02, status, bytes per line, line count; status bit 0x20 ends
//     the page, or in page-sequential colour a colour plane);
//   earlier generation: single lines behind a 4-byte header (0x02, status,
//     byte count).  Status bits 0x0C carry the line's colour (0x04 green,
//     0x08 red, 0x0C blue, 0 for grey) and 0x20 marks the last line of the
//     page or plane, so that the last line of a line-sequential colour page
//     carries 0x2C.
// Line-sequential colour sends each row's green, red and blue lines in turn,
// and a block carries whole rows: blockLines rounded down to a multiple of
// three, at least one row.  Page-sequential colour makes three passes, all
// green lines first.
#ifndef SIMULATOR_TRANSFER_H
#define SIMULATOR_TRANSFER_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "simulator/faults.h"
#include "simulator/model.h"
#include "simulator/scan_pass.h"
#include "simulator/settings.h"

namespace simulator {

constexpr uint8_t LeadByte = 0x02;
constexpr uint8_t EndFlag = 0x20;

struct TransferUnit {
    std::vector<uint8_t> header;
    std::vector<uint8_t> data;
    uint32_t lineBytes = 0;   // bytes of each line in data, as the header announces
    bool endsPlane = false;   // the scanner goes on without waiting for an answer
    bool endsPage = false;
};

class ImageTransfer {
public:
    ImageTransfer(Generation generation, const ScanSettings& settings, std::shared_ptr<const Document> document,
                  const Faults& faults);

    bool finished() const { return linesSent_ >= totalLines_; }
    uint32_t totalLines() const { return totalLines_; }
    TransferUnit next();
    // Why the document's file stopped giving rows; empty while it reads.
    // A unit made after that is not to be sent.
    std::string documentError() const { return pass_ ? pass_->documentError() : std::string(); }

private:
    struct Line {
        std::vector<uint8_t> bytes;
        uint8_t plane;
        bool last;   // of the page, or of its plane in page-sequential colour
    };
    ScanPass& currentPass();
    Line nextLine();
    bool appendRow(std::vector<uint8_t>& data);
    TransferUnit nextBlock();
    TransferUnit nextSingleLine();

    Generation generation_;
    ScanSettings settings_;
    std::shared_ptr<const Document> document_;
    Faults faults_;
    std::unique_ptr<ScanPass> pass_;
    unsigned passPlane_ = 0;
    std::deque<Line> queued_;
    uint32_t totalLines_;
    uint32_t linesSent_ = 0;
};

}   // namespace simulator

#endif
