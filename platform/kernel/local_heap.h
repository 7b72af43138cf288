/*
 * The kernel's view of the local heaps: the loader needs to set a module's
 * reserve before its start routine runs and to drop the heap at unload.
 */
#ifndef PLATFORM_KERNEL_LOCAL_HEAP_H
#define PLATFORM_KERNEL_LOCAL_HEAP_H

#include "platform/types.h"

namespace platform {

// The reserve a module declares: its heap may grow to 64 KB less this.
void setLocalReserve(WORD segment, WORD reserve);
// Drops the heap of a segment and every block in it.
void destroyLocalHeap(WORD segment);

}   // namespace platform

#endif
