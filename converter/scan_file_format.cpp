/*
 * Reading the scan file's headers and judging whether the sizes they declare
 * can be copied.  All size arithmetic is done in 64 bits and compared against
 * the 32-bit limits, so no product wraps before it is checked.
 */
#include "scan_file_format.h"

namespace scanfile {

namespace {

constexpr uint64_t SignedCountLimit = 0x7FFFFFFF;   // _hread/_hwrite take a signed 32-bit count
constexpr uint64_t UnsignedLimit = 0xFFFFFFFF;

int32_t getSignedDword(const uint8_t* bytes, uint32_t offset) {
    return static_cast<int32_t>(getDword(bytes, offset));
}

// The colour count of the table the driver wrote: biClrUsed when set, the
// bit count's full table otherwise.
int64_t colourCount(const uint8_t* headers) {
    uint32_t used = getDword(headers, BiClrUsedOffset);
    if (used != 0) return used;
    return tableEntriesForBitCount(getWord(headers, BiBitCountOffset));
}

}  // namespace

uint16_t getWord(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t getDword(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint32_t>(getWord(bytes, offset)) |
           (static_cast<uint32_t>(getWord(bytes, offset + 2)) << 16);
}

void putDword(uint8_t* bytes, uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

int32_t tableEntriesForBitCount(uint16_t bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 0;
    default: return -1;
    }
}

Verdict judgeScanFile(const uint8_t headers[HeaderBytes], uint64_t fileLength, Layout* layout) {
    int64_t entries = colourCount(headers);
    if (entries < 0) return Verdict::UnknownBitCount;

    int32_t height = getSignedDword(headers, BiHeightOffset);
    if (height <= 0) return Verdict::NoRows;

    uint32_t imageBytes = getDword(headers, BiSizeImageOffset);
    if (imageBytes % static_cast<uint32_t>(height) != 0) return Verdict::RowsNotWhole;

    uint64_t tableBytes = 4 * static_cast<uint64_t>(entries);
    uint64_t rowBytes = imageBytes / static_cast<uint32_t>(height);
    uint64_t chunkBytes = rowBytes * RowsPerChunk;
    uint64_t parts = HeaderBytes + tableBytes + ParamsBlockBytes + imageBytes;
    if (tableBytes > SignedCountLimit || chunkBytes > SignedCountLimit || parts > UnsignedLimit)
        return Verdict::SizeOverflow;

    // bfSize - 64 taken as the signed 32-bit value the percentages divide by.
    uint32_t fileSize = getDword(headers, BfSizeOffset);
    uint64_t total = static_cast<uint32_t>(fileSize - ParamsBlockBytes);
    if (total == 0 || total > SignedCountLimit) return Verdict::EmptyTotal;

    // Only a file whose parts add up to bfSize yields an output whose length
    // is its own bfSize, and keeps every percentage within 0..100.
    if (parts != fileSize) return Verdict::SizesDisagree;
    if (parts > fileLength) return Verdict::Truncated;

    layout->tableBytes = static_cast<uint32_t>(tableBytes);
    layout->rowBytes = static_cast<uint32_t>(rowBytes);
    layout->height = height;
    layout->fullChunks = static_cast<uint32_t>(height) / RowsPerChunk;
    layout->restRows = static_cast<uint32_t>(height) % RowsPerChunk;
    layout->chunkBytes = static_cast<uint32_t>(chunkBytes);
    layout->total = static_cast<int32_t>(total);
    return Verdict::Copyable;
}

bool hasScanFileMarks(const uint8_t headers[HeaderBytes], const Layout& layout) {
    return getWord(headers, BfTypeOffset) == BitmapSignature &&
           getDword(headers, BiSizeOffset) == InfoHeaderBytes &&
           getDword(headers, BfOffBitsOffset) == HeaderBytes + layout.tableBytes + ParamsBlockBytes;
}

const char* verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Copyable: return "a scan file";
    case Verdict::UnknownBitCount: return "its bit count has no colour table size";
    case Verdict::NoRows: return "its height is zero or negative";
    case Verdict::RowsNotWhole: return "its image size is not a whole number of rows";
    case Verdict::SizeOverflow: return "its sizes do not fit in 32 bits";
    case Verdict::EmptyTotal: return "its file size leaves nothing to convert";
    case Verdict::SizesDisagree: return "its file size does not match its headers";
    case Verdict::Truncated: return "it is shorter than its headers declare";
    }
    return "it is not a scan file";
}

}  // namespace scanfile
