/*
 * The host's own reader of the published scan file format: a bitmap file
 * whose colour table is followed by the 64-byte parameter block the page
 * was scanned with, its rows stored bottom-up.  The reader checks the
 * headers against each other and against the file's length when it opens,
 * then hands out the rows top row first in the pixel kind of page_image.h,
 * reading the file backwards a few rows at a time.
 */
#ifndef HOST_OUTPUT_SCAN_FILE_READER_H
#define HOST_OUTPUT_SCAN_FILE_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "page_image.h"

namespace host::output {

class ScanFileReader {
public:
    ScanFileReader() = default;
    ~ScanFileReader();
    ScanFileReader(const ScanFileReader&) = delete;
    ScanFileReader& operator=(const ScanFileReader&) = delete;
    ScanFileReader(ScanFileReader&& other) noexcept;
    ScanFileReader& operator=(ScanFileReader&& other) noexcept;

    // Opens a scan file and checks its layout; error says why, in English.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    const PageInfo& info() const { return info_; }
    // The next row, top row first, in order.  Past the last row it returns
    // false and leaves error empty; on a read failure or a pixel the colour
    // table does not hold it returns false with the reason.
    bool nextRow(std::vector<uint8_t>& row, std::string& error);
    uint32_t rowsRead() const { return rowsRead_; }

private:
    void close();
    bool fillBuffer(std::string& error);
    bool convertRow(const uint8_t* fileRow, std::vector<uint8_t>& row, std::string& error) const;

    int fd_ = -1;
    std::string path_;
    PageInfo info_;
    uint16_t bitCount_ = 0;
    uint64_t pixelOffset_ = 0;
    uint64_t fileRowBytes_ = 0;
    bool invertMono_ = false;           // entry 0 of a monochrome table is the dark one
    std::vector<uint8_t> greyLevels_;   // table index to grey level (Grey8)
    std::vector<uint8_t> buffer_;   // file rows topRow_ .. topRow_ + bufferedRows_ - 1 (top-down numbers), bottom-up
    uint32_t bufferTop_ = 0, bufferedRows_ = 0;
    uint32_t rowsRead_ = 0;
};

}   // namespace host::output

#endif
