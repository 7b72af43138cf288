/*
 * Little-endian access to byte-packed blocks (parameter and information
 * blocks, file and wire headers) at explicit offsets: the layouts are
 * contracts, so no packed struct is ever laid over the bytes.
 */
#ifndef DRIVER_CORE_BYTE_ACCESS_H
#define DRIVER_CORE_BYTE_ACCESS_H

#include "platform/types.h"

static inline BYTE getByte(const BYTE* block, unsigned offset) { return block[offset]; }
static inline void putByte(BYTE* block, unsigned offset, BYTE value) { block[offset] = value; }

static inline WORD getWord(const BYTE* block, unsigned offset) {
    return (WORD)(block[offset] | (block[offset + 1] << 8));
}
static inline void putWord(BYTE* block, unsigned offset, WORD value) {
    block[offset] = (BYTE)(value & 0xFF);
    block[offset + 1] = (BYTE)(value >> 8);
}

static inline DWORD getDword(const BYTE* block, unsigned offset) {
    return (DWORD)block[offset] | ((DWORD)block[offset + 1] << 8) | ((DWORD)block[offset + 2] << 16) |
           ((DWORD)block[offset + 3] << 24);
}
static inline void putDword(BYTE* block, unsigned offset, DWORD value) {
    putWord(block, offset, (WORD)(value & 0xFFFF));
    putWord(block, offset + 2, (WORD)(value >> 16));
}

static inline signed char getSignedByte(const BYTE* block, unsigned offset) { return (signed char)block[offset]; }

#endif
