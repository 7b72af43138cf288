/*
 * Global memory: moveable blocks behind 16-bit handles, zero-filled, with
 * lock counts.  In moving mode a block moves whenever its lock count drops
 * to 0 and its old bytes are poisoned and released, so a pointer kept past
 * an unlock is caught.
 */
#include <stdlib.h>
#include <string.h>

#include <map>

#include "faults.h"
#include "handle_table.h"
#include "platform/kernel.h"

namespace {

// The old platform's largest block in enhanced mode: 16 MB less 64 KB.
constexpr DWORD LargestGlobalBlock = 0x00FF0000;
constexpr BYTE PoisonByte = 0xDD;

struct GlobalBlock {
    BYTE* data = nullptr;
    DWORD size = 0;
    UINT flags = 0;
    UINT lockCount = 0;
};

struct GlobalHeap {
    platform::HandleTable<GlobalBlock, 12> blocks;
    bool moving = false;
};

GlobalHeap& heap() {
    static GlobalHeap instance;
    return instance;
}

// At least one byte, so that a block of size 0 still has an address of its own.
BYTE* allocateBytes(DWORD size) { return static_cast<BYTE*>(calloc(size == 0 ? 1 : size, 1)); }

void releaseBytes(BYTE* data, DWORD size) {
    if (data == nullptr) return;
    memset(data, PoisonByte, size == 0 ? 1 : size);
    free(data);
}

// Moving mode: the block goes to a new address; the old one is poisoned.
void moveBlock(GlobalBlock& block) {
    BYTE* moved = static_cast<BYTE*>(malloc(block.size == 0 ? 1 : block.size));
    if (moved == nullptr) return;
    memcpy(moved, block.data, block.size == 0 ? 1 : block.size);
    releaseBytes(block.data, block.size);
    block.data = moved;
}

}   // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (platform::injectedFailure(FAULT_GLOBAL_ALLOC)) return 0;
    if (bytes > LargestGlobalBlock) return 0;
    GlobalBlock block;
    block.data = allocateBytes(bytes);
    if (block.data == nullptr) return 0;
    block.size = bytes;
    block.flags = flags & ~GMEM_LOCKCOUNT;
    HGLOBAL handle = heap().blocks.add(block);
    if (handle == 0) releaseBytes(block.data, bytes);
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    GlobalBlock* block = heap().blocks.find(mem);
    if (block == nullptr) return 0;
    if (flags & GMEM_MODIFY) {
        block->flags =
            (block->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) | (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
        return mem;
    }
    if (bytes > LargestGlobalBlock || platform::injectedFailure(FAULT_GLOBAL_ALLOC)) return 0;
    // A locked block may not move: it can only stay where it is, which a
    // different size cannot promise.
    if (block->lockCount > 0 && bytes != block->size) return 0;
    BYTE* data = allocateBytes(bytes);
    if (data == nullptr) return 0;
    memcpy(data, block->data, bytes < block->size ? bytes : block->size);
    releaseBytes(block->data, block->size);
    block->data = data;
    block->size = bytes;
    return mem;
}

void FAR* GlobalLock(HGLOBAL mem) {
    GlobalBlock* block = heap().blocks.find(mem);
    if (block == nullptr) return NULL;
    if (platform::injectedFailure(FAULT_GLOBAL_LOCK)) return NULL;
    if (block->lockCount < GMEM_LOCKCOUNT) block->lockCount++;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    GlobalBlock* block = heap().blocks.find(mem);
    if (block == nullptr || block->lockCount == 0) return FALSE;
    block->lockCount--;
    if (block->lockCount == 0 && heap().moving) moveBlock(*block);
    return block->lockCount > 0;
}

// A locked block is not freed, as on the old platform.
HGLOBAL GlobalFree(HGLOBAL mem) {
    GlobalBlock* block = heap().blocks.find(mem);
    if (block == nullptr || block->lockCount > 0) return mem;
    releaseBytes(block->data, block->size);
    heap().blocks.remove(mem);
    return 0;
}

DWORD GlobalSize(HGLOBAL mem) {
    GlobalBlock* block = heap().blocks.find(mem);
    return block == nullptr ? 0 : block->size;
}

UINT GlobalFlags(HGLOBAL mem) {
    GlobalBlock* block = heap().blocks.find(mem);
    return block == nullptr ? 0 : static_cast<UINT>((block->flags & ~GMEM_LOCKCOUNT) | block->lockCount);
}

HGLOBAL GlobalHandle(const void FAR* pointer) {
    HGLOBAL found = 0;
    heap().blocks.forEach([&](uint16_t handle, GlobalBlock& block) {
        if (block.data == pointer && block.lockCount > 0) found = handle;
    });
    return found;
}

DWORD PlatformLiveGlobalBlocks(void) { return heap().blocks.live(); }

DWORD PlatformHeldGlobalLocks(void) {
    DWORD locks = 0;
    heap().blocks.forEach([&](uint16_t, GlobalBlock& block) { locks += block.lockCount; });
    return locks;
}

void PlatformSetGlobalMoving(BOOL enable) { heap().moving = enable != FALSE; }
}
