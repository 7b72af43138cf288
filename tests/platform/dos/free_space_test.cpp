/*
 * Compares the reported free space with statvfs on the real disk, then with a fixed answer that
 * replaces it until switched off.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "platform_testing.h"

TEST(FreeSpace, FiguresMultiplyToTheFreeSpaceInWholeClusters) {
    DosFreeSpace space{};
    ASSERT_TRUE(DosGetFreeSpace("/tmp/not-created-yet.dib", &space)) << "a file still to be made: its directory counts";
    struct statvfs figures;
    ASSERT_EQ(statvfs("/tmp", &figures), 0);
    uint64_t actual = static_cast<uint64_t>(figures.f_bavail) * figures.f_frsize;
    uint64_t cluster = static_cast<uint64_t>(space.sectorsPerCluster) * space.bytesPerSector;
    uint64_t reported = space.availableClusters * cluster;
    EXPECT_EQ(space.bytesPerSector, 512);
    EXPECT_LE(reported, actual + cluster * 4) << "the disk may change a little meanwhile";
    // From 65535 clusters up the report may fall short of the disk, so only the upper bound is
    // checked there.
    if (actual / cluster < 0xFFFF) {
        EXPECT_GE(reported + cluster * 4, actual);
    }
}

TEST(FreeSpace, AFixedAnswerForTests) {
    // The figures stand for 8 * 512 = 4096 bytes a cluster, 409600 bytes free in all.
    PlatformSetFreeSpace(TRUE, 8, 100, 512);
    DosFreeSpace space{};
    ASSERT_TRUE(DosGetFreeSpace("/anything", &space));
    EXPECT_EQ(space.sectorsPerCluster, 8);
    EXPECT_EQ(space.availableClusters, 100);
    EXPECT_EQ(space.bytesPerSector, 512);
    PlatformSetFreeSpace(FALSE, 0, 0, 0);
    EXPECT_FALSE(DosGetFreeSpace("", &space));
}
