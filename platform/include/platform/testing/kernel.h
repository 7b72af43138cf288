/* Test support for the kernel and DOS services. */
#ifndef PLATFORM_TESTING_KERNEL_H
#define PLATFORM_TESTING_KERNEL_H

#include "../types.h"

PLATFORM_BEGIN_DECLS

typedef enum PlatformFault {
    FAULT_GLOBAL_ALLOC,
    FAULT_GLOBAL_LOCK,
    FAULT_LOCAL_ALLOC,
    FAULT_LOCAL_LOCK,
    FAULT_FILE_OPEN,       /* OpenFile and _lopen/_lcreat, any mode (not OF_DELETE) */
    FAULT_FILE_CREATE,     /* OpenFile with OF_CREATE and _lcreat only */
    FAULT_FILE_READ,       /* the read fails (HFILE_ERROR) */
    FAULT_FILE_READ_SHORT, /* the read moves half the bytes asked (rounded down) */
    FAULT_FILE_WRITE,
    FAULT_FILE_WRITE_SHORT,
    FAULT_FILE_SEEK,
    FAULT_FILE_SET_LENGTH, /* a write of 0 bytes, or DosSetFileLength */
    FAULT_FILE_DELETE,
    FAULT_FILE_CLOSE, /* the close reports failure; the handle is released all the same */
    FAULT_COUNT
} PlatformFault;

/* The next `skip` calls of that kind succeed, then `count` calls fail
   (count -1: every later call).  Faults reset with PlatformClearFaults. */
void PlatformInjectFault(PlatformFault fault, int skip, int count);
void PlatformClearFaults(void);
/* How many calls of that kind were made since the last PlatformClearFaults. */
long PlatformFaultCalls(PlatformFault fault);

/* A fixed answer for DosGetFreeSpace (enable FALSE: ask the file system again). */
void PlatformSetFreeSpace(BOOL enable, WORD sectorsPerCluster, WORD availableClusters, WORD bytesPerSector);

/* Counts of what is live, for leak checks. */
DWORD PlatformLiveGlobalBlocks(void);
DWORD PlatformHeldGlobalLocks(void);         /* sum of lock counts */
DWORD PlatformLiveLocalBlocks(WORD segment); /* 0 as segment: all heaps */
DWORD PlatformHeldLocalLocks(WORD segment);
DWORD PlatformOpenDosHandles(void); /* files and devices */
DWORD PlatformOpenDevices(void);
DWORD PlatformLoadedModules(void); /* not counting the host */

/* Moving mode: every global block whose lock count drops to 0 moves to a new
   address and its old bytes are poisoned and released, so code that keeps a
   pointer after unlocking is caught (under the address sanitizer at once). */
void PlatformSetGlobalMoving(BOOL enable);

/* Lower (or restore, with 0) the ceiling to which a module's local heap may grow. */
void PlatformSetLocalCeiling(WORD segment, UINT bytes);
/* Free total and largest free block of a heap as it stands, growth included. */
UINT PlatformLocalFreeTotal(WORD segment);
UINT PlatformLocalLargestFree(WORD segment);

PLATFORM_END_DECLS

#endif
