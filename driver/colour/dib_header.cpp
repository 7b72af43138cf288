/*
 * Tells a 12-byte core header from the longer information header by the size field, because the
 * bit count lies at a different offset in each and their table entries differ in size.
 */
#include "dib_header.h"

#include "core/byte_access.h"

namespace {

enum { CoreHeaderSize = 12, CoreBitCountOffset = 10 };

DWORD entriesForBitCount(WORD bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;   // more than 8 bits: no table
    }
}

}   // namespace

DWORD dibColourCount(const BYTE* header) {
    if (getDword(header, BiSizeOffset) == CoreHeaderSize)
        return entriesForBitCount(getWord(header, CoreBitCountOffset));
    DWORD used = getDword(header, BiClrUsedOffset);
    if (used != 0) return used;
    return entriesForBitCount(getWord(header, BiBitCountOffset));
}

DWORD dibColourTableBytes(const BYTE* header) {
    DWORD count = dibColourCount(header);
    // Core entries take three bytes, others four: 256 entries make 768 or 1024 bytes.
    return getDword(header, BiSizeOffset) == CoreHeaderSize ? count * 3 : count * 4;
}
