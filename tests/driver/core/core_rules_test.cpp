/*
 * The internal rules GETIMAGE applies before a page: the file-size
 * estimate, the free-space check and the page counter.  Built against the
 * library's objects with one model profile per generation.
 */
#include <gtest/gtest.h>

#include "core/disk_space.h"
#include "core/library_state.h"
#include "core/local_buffers.h"
#include "core/page_counter.h"
#include "models/model_profile.h"
#include "platform_testing.h"

namespace {

// Starts from the library's own default block, so fields not set here keep valid values. Words are
// stored low byte first, and they are written bytewise because width and height sit at odd
// offsets. Sequence 1 is page-sequential; 2, the default, is line-sequential.
std::vector<BYTE> params(WORD dataType, WORD width, WORD height, BYTE sequence = 2) {
    std::vector<BYTE> p(library.defaultParamsImage, library.defaultParamsImage + 64);
    p[0] = dataType & 0xFF;
    p[1] = dataType >> 8;
    p[0x11] = width & 0xFF;
    p[0x12] = width >> 8;
    p[0x13] = height & 0xFF;
    p[0x14] = height >> 8;
    p[0x17] = sequence;
    return p;
}

TEST(EstimateFileSize, CountsTableRowsAndTheColourPassesRoom) {
    const bool optionUnits = hasOptionUnits(modelProfile);
    // Each sum is colour table, rows, a fixed 118 bytes and, where a colour pass runs, room for
    // three raw planes. At 848 pixels a row takes 106 bytes with 1 bit, 424 with 4 and 848 with 8.
    // Type 0x0101 adds 3 * 106 per row when page-sequential. Type 0x0104 needs the extra room in
    // line sequence too, since 256 colours have a pass there as well, and without option units its
    // rows count 1272 bytes.
    struct Row {
        WORD dataType;
        BYTE sequence;
        DWORD expected;
    } rows[] = {
        {0x0001, 2, 8 + 106 * 1169 + 118},
        {0x0002, 2, 64 + 424 * 1169 + 118},
        {0x0004, 1, 64 + 424 * 1169 + 118},   // grey is never page-sequential colour
        {0x0008, 2, 1024 + 848 * 1169 + 118},
        {0x0101, 2, 64 + 424 * 1169 + 118},
        {0x0101, 1, 64 + 424 * 1169 + 118 + 3 * 106 * 1169},
        {0x0102, 1, 1024 + 848 * 1169 + 118 + 3 * 212 * 1169},
        {0x0104, 2,
         optionUnits ? 1024u + 848u * 1169 + 118 + 3u * 424 * 1169 : 1024u + 1272u * 1169 + 118 + 3u * 424 * 1169},
        {0x0108, 2, 2544 * 1169 + 118},
        {0x0108, 1, 2544 * 1169 + 118 + 3 * 848 * 1169},
    };
    for (const Row& r : rows)
        EXPECT_EQ(estimateFileSize(params(r.dataType, 848, 1169, r.sequence).data()), r.expected)
            << std::hex << r.dataType << " sequence " << int(r.sequence);
}

TEST(EstimateFileSize, RowsAreNotRoundedToFourBytes) {
    // Eight pixels of one bit fill one byte, so three rows add 3 bytes and the sum is 129. Rows
    // padded to four bytes would give 138.
    EXPECT_EQ(estimateFileSize(params(0x0001, 8, 3).data()), 8u + 1 * 3 + 118);
}

TEST(CheckDiskSpace, NeedsStrictlyMoreThanTheEstimate) {
    // The free space is the product of the three numbers, 8 * 1000 * 512. An estimate equal to it
    // is refused, and one byte less passes.
    PlatformSetFreeSpace(TRUE, 8, 1000, 512);   // 4,096,000 bytes
    EXPECT_FALSE(checkDiskSpace("/tmp/page.bmp", 4096000));
    EXPECT_TRUE(checkDiskSpace("/tmp/page.bmp", 4095999));
    // The simulated disk is switched off again, because the setting would otherwise reach the
    // tests that follow.
    PlatformSetFreeSpace(FALSE, 0, 0, 0);
}

TEST(CheckDiskSpace, MoreThanFourGibibytesFreeDoesNotWrap) {
    PlatformSetFreeSpace(TRUE, 32768, 0xFFFF, 512);   // about 1 TiB
    // The free space is held at 0xFFFFFFFF when it is larger, so the greatest estimate that can
    // still pass is one below that.
    EXPECT_TRUE(checkDiskSpace("/tmp/page.bmp", 0xFFFFFFFE));
    EXPECT_FALSE(checkDiskSpace("/tmp/page.bmp", 0xFFFFFFFF)) << "capped at 0xFFFFFFFF, which is not more";
    PlatformSetFreeSpace(TRUE, 1, 0x0100, 0x4000);   // exactly 4 GiB: would wrap to 0 in 32 bits
    EXPECT_TRUE(checkDiskSpace("/tmp/page.bmp", 1000));
    PlatformSetFreeSpace(FALSE, 0, 0, 0);
}

TEST(CheckDiskSpace, AsksTheFileSystemThatHoldsThePath) {
    EXPECT_TRUE(checkDiskSpace("/tmp/not-created-yet.bmp", 1000));
    // No capped value can exceed 0xFFFFFFFF, so this answer does not depend on how full the real
    // disk is. The line above does need more than 1000 free bytes in /tmp.
    EXPECT_FALSE(checkDiskSpace("/tmp/not-created-yet.bmp", 0xFFFFFFFF));
}

TEST(PageCounter, RunsFromPageOneAndStaysBeyondTheCountUntilANewRun) {
    library.pageCounter = 0;
    EXPECT_TRUE(countPage(1, 3)) << "a first call with nextPage 1 scans as page 1";
    EXPECT_EQ(library.pageCounter, 1);
    // A first argument of 0 starts a new run and sets the counter back to 1, whatever it was. The
    // two calls after it count pages 2 and 3, the last that are allowed.
    EXPECT_TRUE(countPage(0, 3));
    EXPECT_TRUE(countPage(1, 3));
    EXPECT_TRUE(countPage(1, 3));
    EXPECT_EQ(library.pageCounter, 3);
    // These calls move the counter to 4 and 5 and are refused because it is past 3. Since it keeps
    // moving, a further call cannot slip back into the run.
    EXPECT_FALSE(countPage(1, 3));
    EXPECT_FALSE(countPage(1, 3));
    EXPECT_EQ(library.pageCounter, 5) << "the counter moves on failing calls too";
    EXPECT_TRUE(countPage(0, 3));
    EXPECT_EQ(library.pageCounter, 1);
}

}   // namespace

TEST(LargestLocalBlock, FindsTheLargestGridSizeOfAFragmentedHeap) {
    HINSTANCE heap = PlatformStartHost(4096);
    // Fill a heap of 40 KB with 4 KB blocks and free every other one: 20 KB
    // free, but no piece of it larger than one block.
    PlatformSetLocalCeiling(heap, 40960);
    std::vector<HLOCAL> blocks;
    // Allocates until the heap refuses, so the number of blocks follows from the heap's own
    // overhead and is not fixed here.
    for (HLOCAL block; (block = LocalAlloc(LHND, 4000)) != 0;) blocks.push_back(block);
    for (size_t i = 0; i < blocks.size(); i += 2) LocalFree(blocks[i]);
    UINT largestFree = PlatformLocalLargestFree(heap);
    ASSERT_LT(largestFree, PlatformLocalFreeTotal(heap));
    // The probe sizes run down from 0xFFF0 in steps of 256. If the largest free piece were 4000
    // bytes, the result would be 3824, because the next size up, 4080, no longer fits.
    UINT expected = 0xFFF0;
    while (expected > largestFree) expected -= 256;
    EXPECT_EQ(largestLocalBlock(), expected) << "the largest size on the 256-byte grid that fits";
    // Blocks 0, 2, 4 and so on were freed, which leaves size / 2 of them, rounded down. One more
    // would mean that the probe kept its block.
    EXPECT_EQ(PlatformLiveLocalBlocks(heap), blocks.size() / 2) << "the probe gives its block back";
    UINT size = 0;
    HLOCAL buffer = allocateLocalBuffer(expected, &size);
    EXPECT_EQ(buffer, 0) << "sizes are tried only while larger than the need";
    // A need of 1000 does not return a 1000-byte buffer: the search starts from the top of the
    // grid and takes the first size that fits, reported through size.
    buffer = allocateLocalBuffer(1000, &size);
    EXPECT_NE(buffer, 0);
    EXPECT_EQ(size, expected);
    LocalFree(buffer);
    for (size_t i = 1; i < blocks.size(); i += 2) LocalFree(blocks[i]);
    PlatformSetLocalCeiling(heap, 0);
}
