/*
 * Working buffers sized by trying: from 0xFFF0 bytes down in steps of 256
 * until an allocation succeeds, in the library's local heap or in global
 * memory.
 */
#ifndef DRIVER_CORE_LOCAL_BUFFERS_H
#define DRIVER_CORE_LOCAL_BUFFERS_H

#include "platform.h"

constexpr UINT LargestBufferSize = 0xFFF0;
constexpr UINT BufferSizeStep = 256;

// The largest moveable, zero-filled local block obtainable on the size grid
// (allocated and freed at once); 0 if none.
UINT largestLocalBlock();

// A moveable, zero-filled local block of the largest grid size that can be
// had while sizes stay larger than `need`; 0 when none.  *size is its size.
HLOCAL allocateLocalBuffer(UINT need, UINT* size);
// The same in global memory.
HGLOBAL allocateGlobalBuffer(UINT need, UINT* size);

#endif
