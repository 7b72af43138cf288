/*
 * The buffer-sizing rule shared by reception, the colour passes and the
 * prescan.
 */
#include "local_buffers.h"

UINT largestLocalBlock() {
    for (DWORD size = LargestBufferSize; size > 0; size -= BufferSizeStep) {
        HLOCAL probe = LocalAlloc(LHND, static_cast<UINT>(size));
        if (probe != 0) {
            LocalFree(probe);
            return static_cast<UINT>(size);
        }
        // Sizes are unsigned and the grid ends at 240 (65520 less 255 steps of 256); another
        // subtraction would wrap around to a huge size instead of ending the loop.
        if (size < BufferSizeStep) break;
    }
    return 0;
}

HLOCAL allocateLocalBuffer(UINT need, UINT* size) {
    *size = 0;
    // The bound is strict: for a need of 1000 the last size tried is 1008, and a need of 65520
    // gets no attempt at all.
    for (DWORD tried = LargestBufferSize; tried > need; tried -= BufferSizeStep) {
        HLOCAL block = LocalAlloc(LHND, static_cast<UINT>(tried));
        if (block != 0) {
            *size = static_cast<UINT>(tried);
            return block;
        }
        if (tried < BufferSizeStep) break;
    }
    return 0;
}

HGLOBAL allocateGlobalBuffer(UINT need, UINT* size) {
    *size = 0;
    for (DWORD tried = LargestBufferSize; tried > need; tried -= BufferSizeStep) {
        HGLOBAL block = GlobalAlloc(GHND, tried);
        if (block != 0) {
            *size = static_cast<UINT>(tried);
            return block;
        }
        if (tried < BufferSizeStep) break;
    }
    return 0;
}
