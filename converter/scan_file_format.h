/*
 * The front of a scan file as the converter needs it: the 14-byte file
 * header and the 40-byte information header, read through little-endian
 * accessors at their offsets, and the rule that decides whether the sizes
 * they declare describe a file the converter can copy safely.
 *
 * Nothing here touches a file or the platform: the converter module and the
 * host's convert command judge the same bytes by the same rule.
 */
#ifndef CONVERTER_SCAN_FILE_FORMAT_H
#define CONVERTER_SCAN_FILE_FORMAT_H

#include <stdint.h>

namespace scanfile {

constexpr uint32_t FileHeaderBytes = 14;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t HeaderBytes = FileHeaderBytes + InfoHeaderBytes;   // 54
constexpr uint32_t ParamsBlockBytes = 64;                              // the ScanParams copy

// Field offsets from the start of the file.
constexpr uint32_t BfTypeOffset = 0;
constexpr uint32_t BfSizeOffset = 2;
constexpr uint32_t BfOffBitsOffset = 10;
constexpr uint32_t BiSizeOffset = 14;
constexpr uint32_t BiHeightOffset = 22;
constexpr uint32_t BiBitCountOffset = 28;
constexpr uint32_t BiSizeImageOffset = 34;
constexpr uint32_t BiClrUsedOffset = 46;

constexpr uint16_t BitmapSignature = 0x4D42;   // "BM"
constexpr uint32_t RowsPerChunk = 50;

uint16_t getWord(const uint8_t* bytes, uint32_t offset);
uint32_t getDword(const uint8_t* bytes, uint32_t offset);
void putDword(uint8_t* bytes, uint32_t offset, uint32_t value);

// Colour-table entries for a bit count when biClrUsed is 0; -1 for a bit
// count a scan file never has.
int32_t tableEntriesForBitCount(uint16_t bitCount);

enum class Verdict {
    Copyable,
    UnknownBitCount,      // not 1, 4, 8 or 24 and no used-colour count
    NoRows,               // biHeight zero or negative
    RowsNotWhole,         // biSizeImage not a multiple of biHeight
    SizeOverflow,         // a size or product does not fit the 32-bit counts
    EmptyTotal,           // bfSize - 64 is zero or negative as a signed value
    SizesDisagree,        // bfSize is not headers + table + block + image
    Truncated,            // the file is shorter than its headers declare
};

// What the copy needs, all checked to fit the signed 32-bit counts of the
// huge reads and writes.
struct Layout {
    uint32_t tableBytes;      // T
    uint32_t rowBytes;
    int32_t height;
    uint32_t fullChunks;      // biHeight / 50
    uint32_t restRows;        // biHeight % 50
    uint32_t chunkBytes;      // rowBytes * 50, the size of the one row buffer
    int32_t total;            // the output's bfSize
};

// Judges the 54 header bytes of a file of fileLength bytes.  Every refusal is
// decided before a division by the height or a size product is formed in 32
// bits, so the caller may use the layout without further checks.
Verdict judgeScanFile(const uint8_t headers[HeaderBytes], uint64_t fileLength, Layout* layout);

// The marks a scan file writer always leaves that the copy itself does not
// depend on: the signature, a 40-byte information header, and pixel data
// starting right after the parameter block.  The host checks them to tell
// the user that a file is not a scan file at all.
bool hasScanFileMarks(const uint8_t headers[HeaderBytes], const Layout& layout);

const char* verdictText(Verdict verdict);

}  // namespace scanfile

#endif
