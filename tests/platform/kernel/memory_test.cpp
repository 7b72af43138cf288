/*
 * Checks the global and local heaps through their handles: a block is allocated, locked to get an
 * address, unlocked and freed, and a stale or locked handle is refused. Platform calls supply what
 * the ordinary ones don't tell, such as held locks, and switch on moving, a heap ceiling or
 * injected failures. Those switches outlast a call, so the tests turn moving and the ceiling off
 * again. The fixture compares the live block counts before and after each test.
 */
#include <string.h>

#include <vector>

#include "kernel_fixture.h"

using MemoryTest = KernelTest;

TEST_F(MemoryTest, GlobalBlocksAreZeroFilledAndCountLocks) {
    // The flags do not ask for zeroed memory, yet the loop below expects zeros.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(block, 0);
    EXPECT_EQ(GlobalSize(block), 100u);
    BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 100; i++) ASSERT_EQ(bytes[i], 0);
    EXPECT_NE(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2);
    EXPECT_EQ(PlatformHeldGlobalLocks(), 2u);
    // GlobalFree returns the handle on failure and 0 on success, so getting the block back means
    // it is still allocated.
    EXPECT_EQ(GlobalFree(block), block) << "a locked block is not freed";
    EXPECT_TRUE(GlobalUnlock(block));
    // FALSE here means that the count has reached 0, not that the call failed: two locks give
    // TRUE, then FALSE.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "no lock left to release";
    EXPECT_EQ(GlobalFree(block), 0);
}

TEST_F(MemoryTest, StaleAndUnknownHandlesAreRefused) {
    HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(block), 0);
    HGLOBAL reused = GlobalAlloc(GHND, 8);
    EXPECT_NE(reused, block) << "a freed handle's value is not handed out again at once";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    // The old handle must not reach the new block, so freeing it fails and hands it back.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalLock(0xFFFF), nullptr);
    GlobalFree(reused);
}

TEST_F(MemoryTest, MovingModeMovesUnlockedBlocksAndKeepsTheirBytes) {
    PlatformSetGlobalMoving(TRUE);
    HGLOBAL block = GlobalAlloc(GHND, 32);
    BYTE* first = static_cast<BYTE*>(GlobalLock(block));
    // Thirteen bytes are the twelve characters and the closing zero, which the string comparison
    // after the move relies on.
    memcpy(first, "moving block", 13);
    GlobalUnlock(block);
    HGLOBAL other = GlobalAlloc(GHND, 32);   // keeps the allocator from handing the old address back
    char* second = static_cast<char*>(GlobalLock(block));
    EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_STREQ(second, "moving block");
    // The new address must lead back to the same handle, so the lookup has to follow the move.
    EXPECT_EQ(GlobalHandle(second), block);
    GlobalUnlock(block);
    PlatformSetGlobalMoving(FALSE);
    GlobalFree(block);
    GlobalFree(other);
}

TEST_F(MemoryTest, AllocationFailuresAreInjectedAfterSkippedCalls) {
    // Skip one call, then fail one: the first allocation succeeds, the second returns 0 and the
    // third succeeds again. All three are counted.
    PlatformInjectFault(FAULT_GLOBAL_ALLOC, 1, 1);
    HGLOBAL first = GlobalAlloc(GHND, 4);
    EXPECT_NE(first, 0);
    EXPECT_EQ(GlobalAlloc(GHND, 4), 0);
    HGLOBAL third = GlobalAlloc(GHND, 4);
    EXPECT_NE(third, 0);
    EXPECT_EQ(PlatformFaultCalls(FAULT_GLOBAL_ALLOC), 3);
    PlatformInjectFault(FAULT_GLOBAL_LOCK, 0, 1);
    // A lock that fails must not raise the lock count, or the block could not be freed below.
    EXPECT_EQ(GlobalLock(first), nullptr);
    EXPECT_EQ(PlatformHeldGlobalLocks(), 0u);
    GlobalFree(first);
    GlobalFree(third);
}

TEST_F(MemoryTest, LocalHeapFragmentsSoTheLargestBlockIsBelowTheFreeTotal) {
    // A fixed ceiling makes the figures independent of the heap's past.
    HINSTANCE segment = host_;
    UINT ceiling = 12288;
    PlatformSetLocalCeiling(segment, ceiling);
    std::vector<HLOCAL> blocks;
    // Fills the heap until an allocation fails. The number of blocks depends on what the heap
    // already holds, so only a minimum of six is required.
    for (HLOCAL block; (block = LocalAlloc(LHND, 1020)) != 0;) blocks.push_back(block);
    ASSERT_GE(blocks.size(), 6u);
    EXPECT_EQ(LocalAlloc(LHND, 1020), 0) << "the heap stops at its ceiling";
    // Free every other block: lots of free space, none of it in one piece.
    for (size_t i = 0; i < blocks.size(); i += 2) EXPECT_EQ(LocalFree(blocks[i]), 0);
    UINT total = PlatformLocalFreeTotal(segment);
    UINT largest = PlatformLocalLargestFree(segment);
    EXPECT_GE(total, 3u * 1024u);
    EXPECT_LT(largest, total);
    // LocalCompact(0) reports the largest free block, so it must agree with the platform's own
    // figure.
    EXPECT_EQ(LocalCompact(0), largest);
    HLOCAL exact = LocalAlloc(LHND, largest);
    EXPECT_NE(exact, 0) << "the largest free block can be had";
    if (exact != 0) LocalFree(exact);
    EXPECT_EQ(LocalAlloc(LHND, largest + 4), 0) << "and nothing larger";
    for (size_t i = 1; i < blocks.size(); i += 2) LocalFree(blocks[i]);
    // The host segment is shared by later tests, so the ceiling of 12288 must not stay in force.
    PlatformSetLocalCeiling(segment, 0);
}

TEST_F(MemoryTest, LocalBlocksAreZeroFilledLockedAndFreed) {
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, 64);
    ASSERT_NE(block, 0);
    BYTE* bytes = static_cast<BYTE*>(LocalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; i++) ASSERT_EQ(bytes[i], 0);
    memset(bytes, 0x5A, 64);
    EXPECT_EQ(LocalSize(block), 64u);
    EXPECT_EQ(PlatformHeldLocalLocks(host_), 1u);
    EXPECT_EQ(LocalFree(block), block) << "locked";
    LocalUnlock(block);
    EXPECT_EQ(LocalFree(block), 0);
    // The freed handle gives no address, although the same handle worked a moment ago.
    EXPECT_EQ(LocalLock(block), nullptr) << "stale";
    PlatformInjectFault(FAULT_LOCAL_ALLOC, 0, 1);
    EXPECT_EQ(LocalAlloc(LHND, 8), 0);
}

TEST_F(MemoryTest, LocalInitRefusesAnEmptyHeap) {
    // Start and end are both 0, which leaves no room for a heap, so the allocation in that segment
    // must fail too.
    EXPECT_FALSE(LocalInit(0x7777, 0, 0));
    EXPECT_EQ(LocalAllocIn(0x7777, LHND, 4), 0) << "no heap was made";
}
