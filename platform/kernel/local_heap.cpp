/*
 * Local heaps, one per module data segment.  A heap is a 64 KB arena of
 * which the first `limit` bytes are in use as heap; it starts at the size
 * LocalInit gives and grows on demand up to its ceiling (64 KB less the
 * module's reserve).  Blocks never move, so free space fragments: the
 * largest obtainable block can be smaller than the free total, as the
 * drivers' buffer probes expect.
 *
 * Each block costs its size rounded up to 8 bytes plus an 8-byte header, so
 * that every block is aligned for the host's pointers; first fit, adjacent
 * free runs merge.
 */
#include "local_heap.h"

#include <string.h>

#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "faults.h"
#include "handle_table.h"
#include "platform/kernel.h"
#include "platform/testing/kernel.h"

namespace {

constexpr DWORD SegmentBytes = 0x10000;
constexpr UINT BlockHeader = 8;

UINT blockCost(UINT bytes) { return ((bytes + 7u) & ~7u) + BlockHeader; }

struct LocalHeap {
    std::vector<BYTE> arena = std::vector<BYTE>(SegmentBytes);
    DWORD limit = 0;   // bytes of the arena in use as heap
    DWORD ceiling = SegmentBytes;
    DWORD lowered = 0;   // a test's lower ceiling, 0 for none
    // Runs of the heap: offset -> (length, free)
    struct Run {
        DWORD length;
        bool free;
    };
    std::map<DWORD, Run> runs;

    DWORD effectiveCeiling() const { return lowered != 0 && lowered < ceiling ? lowered : ceiling; }
    DWORD usedEnd() const {
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (!it->second.free) return it->first + it->second.length;
        return 0;
    }
};

struct LocalBlock {
    WORD segment = 0;
    DWORD offset = 0;   // of the block's bytes (after its header)
    UINT size = 0;
    UINT flags = 0;
    UINT lockCount = 0;
};

struct LocalState {
    std::map<WORD, std::unique_ptr<LocalHeap>> heaps;
    std::map<WORD, WORD> reserves;
    platform::HandleTable<LocalBlock, 12> blocks;
};

LocalState& state() {
    static LocalState instance;
    return instance;
}

LocalHeap* heapOf(WORD segment) {
    auto it = state().heaps.find(segment);
    return it == state().heaps.end() ? nullptr : it->second.get();
}

// A block of this heap, or nullptr for a handle of another heap.
LocalBlock* blockOf(WORD segment, HLOCAL mem) {
    LocalBlock* block = state().blocks.find(mem);
    return block != nullptr && block->segment == segment ? block : nullptr;
}

void mergeFreeRuns(LocalHeap& heap) {
    for (auto it = heap.runs.begin(); it != heap.runs.end();) {
        auto next = std::next(it);
        if (next == heap.runs.end()) break;
        if (it->second.free && next->second.free) {
            it->second.length += next->second.length;
            heap.runs.erase(next);
        } else {
            it = next;
        }
    }
}

// Grows the heap so that its end offers `cost` bytes, within the ceiling.
bool growFor(LocalHeap& heap, DWORD cost) {
    DWORD tailFree = 0;
    if (!heap.runs.empty()) {
        auto last = std::prev(heap.runs.end());
        if (last->second.free) tailFree = last->second.length;
    }
    DWORD needed = heap.limit - tailFree + cost;
    if (needed > heap.effectiveCeiling()) return false;
    DWORD added = needed - heap.limit;
    heap.runs[heap.limit] = LocalHeap::Run{added, true};
    heap.limit = needed;
    mergeFreeRuns(heap);
    return true;
}

// First fit; the offset of the run taken, or -1.
long takeRun(LocalHeap& heap, DWORD cost) {
    for (auto& [offset, run] : heap.runs) {
        if (!run.free || run.length < cost) continue;
        DWORD start = offset;
        DWORD rest = run.length - cost;
        run.length = cost;
        run.free = false;
        if (rest > 0) heap.runs[start + cost] = LocalHeap::Run{rest, true};
        return static_cast<long>(start);
    }
    return -1;
}

void giveBackRun(LocalHeap& heap, DWORD offset) {
    auto it = heap.runs.find(offset);
    if (it == heap.runs.end()) return;
    it->second.free = true;
    mergeFreeRuns(heap);
}

// Growth counts as free: it extends a free run at the end of the heap, or
// stands alone when the heap ends with a used block.
DWORD largestFreeRun(const LocalHeap& heap, DWORD* total) {
    const DWORD ceiling = heap.effectiveCeiling();
    const DWORD growth = ceiling > heap.limit ? ceiling - heap.limit : 0;
    DWORD largest = growth, sum = growth;
    for (const auto& [offset, run] : heap.runs) {
        if (!run.free) continue;
        sum += run.length;
        DWORD reach = run.length + (offset + run.length == heap.limit ? growth : 0);
        if (reach > largest) largest = reach;
    }
    if (total != nullptr) *total = sum;
    return largest;
}

void dropBlocksOf(WORD segment);

UINT payloadOf(DWORD run) { return run > BlockHeader ? static_cast<UINT>(run - BlockHeader) & ~7u : 0; }

}   // namespace

namespace platform {

void setLocalReserve(WORD segment, WORD reserve) { state().reserves[segment] = reserve; }

void destroyLocalHeap(WORD segment) {
    dropBlocksOf(segment);
    state().heaps.erase(segment);
    state().reserves.erase(segment);
}

}   // namespace platform

namespace {

void dropBlocksOf(WORD segment) {
    LocalState& s = state();
    for (uint16_t handle : s.blocks.handles()) {
        LocalBlock* block = s.blocks.find(handle);
        if (block != nullptr && block->segment == segment) s.blocks.remove(handle);
    }
}

}   // namespace

extern "C" {

BOOL LocalInit(WORD segment, UINT start, UINT end) {
    if (segment == 0 || end <= start) return FALSE;
    auto heap = std::make_unique<LocalHeap>();
    auto reserve = state().reserves.find(segment);
    heap->ceiling = SegmentBytes - (reserve == state().reserves.end() ? 0 : reserve->second);
    DWORD size = end - start;
    if (size > heap->ceiling) return FALSE;
    heap->limit = size;
    heap->runs[0] = LocalHeap::Run{size, true};
    dropBlocksOf(segment);
    state().heaps[segment] = std::move(heap);
    return TRUE;
}

HLOCAL LocalAllocIn(WORD segment, UINT flags, UINT bytes) {
    LocalHeap* heap = heapOf(segment);
    if (heap == nullptr || platform::injectedFailure(FAULT_LOCAL_ALLOC)) return 0;
    DWORD cost = blockCost(bytes);
    long offset = takeRun(*heap, cost);
    if (offset < 0 && growFor(*heap, cost)) offset = takeRun(*heap, cost);
    if (offset < 0) return 0;
    LocalBlock block;
    block.segment = segment;
    block.offset = static_cast<DWORD>(offset) + BlockHeader;
    block.size = bytes;
    block.flags = flags & ~LMEM_LOCKCOUNT;
    HLOCAL handle = state().blocks.add(block);
    if (handle == 0) {
        giveBackRun(*heap, static_cast<DWORD>(offset));
        return 0;
    }
    // Blocks are handed out zero-filled, whatever the flags say.
    memset(heap->arena.data() + block.offset, 0, bytes);
    return handle;
}

HLOCAL LocalReAllocIn(WORD segment, HLOCAL mem, UINT bytes, UINT flags) {
    LocalHeap* heap = heapOf(segment);
    LocalBlock* block = blockOf(segment, mem);
    if (heap == nullptr || block == nullptr) return 0;
    if (flags & LMEM_MODIFY) return mem;
    if (block->lockCount > 0 && blockCost(bytes) > blockCost(block->size)) return 0;
    HLOCAL fresh = LocalAllocIn(segment, block->flags, bytes);
    if (fresh == 0) return 0;
    LocalBlock* moved = state().blocks.find(fresh);
    block = blockOf(segment, mem);
    memcpy(heap->arena.data() + moved->offset, heap->arena.data() + block->offset,
           bytes < block->size ? bytes : block->size);
    // Keep the caller's handle: swap the places and free the old one.
    std::swap(moved->offset, block->offset);
    std::swap(moved->size, block->size);
    moved->lockCount = 0;
    LocalFreeIn(segment, fresh);
    return mem;
}

void NEAR* LocalLockIn(WORD segment, HLOCAL mem) {
    LocalHeap* heap = heapOf(segment);
    LocalBlock* block = blockOf(segment, mem);
    if (heap == nullptr || block == nullptr) return NULL;
    if (platform::injectedFailure(FAULT_LOCAL_LOCK)) return NULL;
    if (block->lockCount < LMEM_LOCKCOUNT) block->lockCount++;
    return heap->arena.data() + block->offset;
}

BOOL LocalUnlockIn(WORD segment, HLOCAL mem) {
    LocalBlock* block = blockOf(segment, mem);
    if (block == nullptr || block->lockCount == 0) return FALSE;
    block->lockCount--;
    return block->lockCount > 0;
}

HLOCAL LocalFreeIn(WORD segment, HLOCAL mem) {
    LocalHeap* heap = heapOf(segment);
    LocalBlock* block = blockOf(segment, mem);
    if (heap == nullptr || block == nullptr || block->lockCount > 0) return mem;
    giveBackRun(*heap, block->offset - BlockHeader);
    state().blocks.remove(mem);
    return 0;
}

UINT LocalSizeIn(WORD segment, HLOCAL mem) {
    LocalBlock* block = blockOf(segment, mem);
    return block == nullptr ? 0 : block->size;
}

UINT LocalFlagsIn(WORD segment, HLOCAL mem) {
    LocalBlock* block = blockOf(segment, mem);
    return block == nullptr ? 0 : static_cast<UINT>(block->flags | block->lockCount);
}

UINT LocalCompactIn(WORD segment, UINT minFree) {
    LocalHeap* heap = heapOf(segment);
    return heap == nullptr ? 0 : payloadOf(largestFreeRun(*heap, nullptr));
}

void UnlockSegmentIn(WORD segment) { (void)segment; }

DWORD PlatformLiveLocalBlocks(WORD segment) {
    DWORD count = 0;
    state().blocks.forEach([&](uint16_t, LocalBlock& block) {
        if (segment == 0 || block.segment == segment) count++;
    });
    return count;
}

DWORD PlatformHeldLocalLocks(WORD segment) {
    DWORD locks = 0;
    state().blocks.forEach([&](uint16_t, LocalBlock& block) {
        if (segment == 0 || block.segment == segment) locks += block.lockCount;
    });
    return locks;
}

void PlatformSetLocalCeiling(WORD segment, UINT bytes) {
    LocalHeap* heap = heapOf(segment);
    if (heap == nullptr) return;
    heap->lowered = bytes;
    // A heap already larger than the new ceiling gives back its free tail;
    // after merging, that tail is the last run and starts where use ends.
    DWORD keep = heap->usedEnd() > heap->effectiveCeiling() ? heap->usedEnd() : heap->effectiveCeiling();
    if (keep >= heap->limit) return;
    auto last = std::prev(heap->runs.end());
    if (!last->second.free) return;
    if (last->first >= keep)
        heap->runs.erase(last);
    else
        last->second.length = keep - last->first;
    heap->limit = keep;
}

UINT PlatformLocalFreeTotal(WORD segment) {
    LocalHeap* heap = heapOf(segment);
    if (heap == nullptr) return 0;
    DWORD total = 0;
    largestFreeRun(*heap, &total);
    return total > 0xFFFF ? 0xFFFF : static_cast<UINT>(total);
}

UINT PlatformLocalLargestFree(WORD segment) {
    LocalHeap* heap = heapOf(segment);
    return heap == nullptr ? 0 : payloadOf(largestFreeRun(*heap, nullptr));
}
}
