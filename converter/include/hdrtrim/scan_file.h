/*
 * HDRTRIM's public header: what a host needs to know of scan files and of
 * FILECONVERT without linking the converter.  The byte layout of the front
 * of a scan file (the 14-byte file header, the 40-byte information header,
 * the 64-byte parameter copy), the rule by which the converter judges the
 * sizes a file declares, whether two paths name one file, and the ids of the
 * messages FILECONVERT sends to the host's window.
 *
 * Inline and free of the platform: the converter module and a host judge the
 * same bytes by the same rule.  All size arithmetic is done in 64 bits and
 * compared against the 32-bit limits, so no product wraps before it is
 * checked.
 */
#ifndef HDRTRIM_SCAN_FILE_H
#define HDRTRIM_SCAN_FILE_H

#include <stdint.h>
#include <sys/stat.h>

namespace scanfile {

constexpr uint32_t FileHeaderBytes = 14;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t HeaderBytes = FileHeaderBytes + InfoHeaderBytes;   // 54
constexpr uint32_t ParamsBlockBytes = 64;                             // the ScanParams copy

// Field offsets from the start of the file.
constexpr uint32_t BfTypeOffset = 0;
constexpr uint32_t BfSizeOffset = 2;
constexpr uint32_t BfOffBitsOffset = 10;
constexpr uint32_t BiSizeOffset = 14;
constexpr uint32_t BiWidthOffset = 18;
constexpr uint32_t BiHeightOffset = 22;
constexpr uint32_t BiPlanesOffset = 26;
constexpr uint32_t BiBitCountOffset = 28;
constexpr uint32_t BiCompressionOffset = 30;
constexpr uint32_t BiSizeImageOffset = 34;
constexpr uint32_t BiXPelsPerMeterOffset = 38;
constexpr uint32_t BiYPelsPerMeterOffset = 42;
constexpr uint32_t BiClrUsedOffset = 46;

// FILECONVERT's messages to the host window, both WM_COMMAND: the progress
// command carries the percent done in lParam; the done command comes once,
// when the whole destination has been written and closed.
constexpr uint16_t ConvertProgressCommand = 201;
constexpr uint16_t ConvertDoneCommand = 0;

constexpr uint16_t BitmapSignature = 0x4D42;   // "BM"
constexpr uint32_t RowsPerChunk = 50;

constexpr uint64_t SignedCountLimit = 0x7FFFFFFF;   // _hread/_hwrite take a signed 32-bit count
constexpr uint64_t UnsignedLimit = 0xFFFFFFFF;

inline uint16_t getWord(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t getDword(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint32_t>(getWord(bytes, offset)) | (static_cast<uint32_t>(getWord(bytes, offset + 2)) << 16);
}

inline void putWord(uint8_t* bytes, uint32_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void putDword(uint8_t* bytes, uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Colour-table entries for a bit count when biClrUsed is 0; -1 for a bit
// count a scan file never has.
inline int32_t tableEntriesForBitCount(uint16_t bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 0;
    default: return -1;
    }
}

// The colour count of the table the driver wrote: biClrUsed when set, the
// bit count's full table otherwise (4 entries for 4-level grey, 8 for 8
// colours, 64 for 64 colours).
inline int64_t colourCount(const uint8_t* headers) {
    uint32_t used = getDword(headers, BiClrUsedOffset);
    if (used != 0) return used;
    return tableEntriesForBitCount(getWord(headers, BiBitCountOffset));
}

enum class Verdict {
    Copyable,
    UnknownBitCount,   // not 1, 4, 8 or 24 and no used-colour count
    NoRows,            // biHeight zero or negative
    RowsNotWhole,      // biSizeImage not a multiple of biHeight
    SizeOverflow,      // a size or product does not fit the 32-bit counts
    EmptyTotal,        // bfSize - 64 is zero or negative as a signed value
    SizesDisagree,     // bfSize is not headers + table + block + image
    Truncated,         // the file is shorter than its headers declare
};

// What the copy needs, all within the signed 32-bit counts of the huge reads
// and writes.
struct Layout {
    uint32_t tableBytes;   // T
    uint32_t rowBytes;
    uint32_t fullChunks;   // biHeight / 50
    uint32_t restRows;     // biHeight % 50
    uint32_t chunkBytes;   // rowBytes * 50, the size of the one row buffer
    int32_t total;         // the output's bfSize, the divisor of the percentages
};

// Judges the 54 header bytes of a file of fileLength bytes.  Every refusal is
// decided before a division by the height or a 32-bit size product is
// formed, so the caller may use the layout without further checks.
inline Verdict judgeScanFile(const uint8_t* headers, uint64_t fileLength, Layout* layout) {
    int64_t entries = colourCount(headers);
    if (entries < 0) return Verdict::UnknownBitCount;

    int32_t height = static_cast<int32_t>(getDword(headers, BiHeightOffset));
    if (height <= 0) return Verdict::NoRows;

    uint32_t imageBytes = getDword(headers, BiSizeImageOffset);
    uint32_t rows = static_cast<uint32_t>(height);
    if (imageBytes % rows != 0) return Verdict::RowsNotWhole;

    uint64_t tableBytes = 4 * static_cast<uint64_t>(entries);
    uint64_t rowBytes = imageBytes / rows;
    uint64_t chunkBytes = rowBytes * RowsPerChunk;
    uint64_t parts = HeaderBytes + tableBytes + ParamsBlockBytes + imageBytes;
    if (tableBytes > SignedCountLimit || chunkBytes > SignedCountLimit || parts > UnsignedLimit)
        return Verdict::SizeOverflow;

    // bfSize - 64 in unsigned 32 bits, then taken as a signed value.
    uint32_t fileSize = getDword(headers, BfSizeOffset);
    uint64_t total = static_cast<uint32_t>(fileSize - ParamsBlockBytes);
    if (total == 0 || total > SignedCountLimit) return Verdict::EmptyTotal;

    // Only a file whose parts add up to bfSize gives an output as long as its
    // own bfSize, and keeps every percentage within 0..100.
    if (parts != fileSize) return Verdict::SizesDisagree;
    if (parts > fileLength) return Verdict::Truncated;

    layout->tableBytes = static_cast<uint32_t>(tableBytes);
    layout->rowBytes = static_cast<uint32_t>(rowBytes);
    layout->fullChunks = rows / RowsPerChunk;
    layout->restRows = rows % RowsPerChunk;
    layout->chunkBytes = static_cast<uint32_t>(chunkBytes);
    layout->total = static_cast<int32_t>(total);
    return Verdict::Copyable;
}

// The marks a scan file writer always leaves that the copy itself does not
// depend on: the signature, a 40-byte information header, and pixel data
// right after the parameter block.  The host checks them to tell the user
// that a file is not a scan file at all.
inline bool hasScanFileMarks(const uint8_t* headers, const Layout& layout) {
    return getWord(headers, BfTypeOffset) == BitmapSignature && getDword(headers, BiSizeOffset) == InfoHeaderBytes &&
           getDword(headers, BfOffBitsOffset) == HeaderBytes + layout.tableBytes + ParamsBlockBytes;
}

inline const char* verdictText(Verdict verdict) {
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

// Whether two paths lead to one file.  Names that differ (another case on a
// case-sensitive system, a relative path, a symbolic or hard link) can still
// name the file being converted; creating the destination would then
// truncate the source.  So the file itself is compared, by device and inode;
// stat follows symbolic links, so a link to the source counts as the source.
// True when both paths exist and are the same file; a destination that does
// not exist yet cannot be the source.
inline bool isSameExistingFile(const char* source, const char* destination) {
    struct stat sourceInfo;
    struct stat destinationInfo;
    if (stat(source, &sourceInfo) != 0 || stat(destination, &destinationInfo) != 0) return false;
    return sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino;
}

}   // namespace scanfile

#endif
