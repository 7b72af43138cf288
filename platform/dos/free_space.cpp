/*
 * Free disk space as DOS reports it (function 36h), for the file system
 * that holds a path: bytes per sector 512, and the smallest power-of-two
 * cluster that lets the free space fit in 16-bit cluster counts, so that
 * clusters x sectors x bytes is the free space rounded down to whole
 * clusters (up to 65535 clusters of 16 MB).
 */
#include <string.h>
#include <sys/statvfs.h>

#include <string>

#include "platform/dos.h"
#include "platform/testing/kernel.h"

namespace {

constexpr WORD BytesPerSector = 512;
constexpr uint64_t MaximumClusters = 0xFFFF;
constexpr uint64_t MaximumSectorsPerCluster = 0x8000;

struct FixedAnswer {
    bool enabled = false;
    DosFreeSpace space{};
} fixedAnswer;

// The path itself, or the nearest directory above it that exists (the file
// may not have been created yet).
bool statPath(const char* path, struct statvfs* figures) {
    std::string current = path;
    for (;;) {
        if (statvfs(current.c_str(), figures) == 0) return true;
        size_t slash = current.find_last_of('/');
        if (slash == std::string::npos) return statvfs(".", figures) == 0;
        if (slash == 0) return statvfs("/", figures) == 0;
        current.resize(slash);
    }
}

WORD sectorsPerClusterFor(uint64_t sectors) {
    uint64_t perCluster = 1;
    while (sectors / perCluster > MaximumClusters && perCluster < MaximumSectorsPerCluster) perCluster *= 2;
    return static_cast<WORD>(perCluster);
}

WORD clusterCount(uint64_t bytes, WORD sectorsPerCluster) {
    uint64_t clusters = bytes / (static_cast<uint64_t>(sectorsPerCluster) * BytesPerSector);
    return static_cast<WORD>(clusters > MaximumClusters ? MaximumClusters : clusters);
}

}   // namespace

extern "C" {

BOOL DosGetFreeSpace(LPCSTR path, DosFreeSpace* space) {
    if (space == NULL) return FALSE;
    if (fixedAnswer.enabled) {
        *space = fixedAnswer.space;
        return TRUE;
    }
    struct statvfs figures;
    if (path == NULL || path[0] == '\0' || !statPath(path, &figures)) return FALSE;
    uint64_t available = static_cast<uint64_t>(figures.f_bavail) * figures.f_frsize;
    uint64_t total = static_cast<uint64_t>(figures.f_blocks) * figures.f_frsize;
    space->bytesPerSector = BytesPerSector;
    space->sectorsPerCluster = sectorsPerClusterFor((total > available ? total : available) / BytesPerSector);
    space->availableClusters = clusterCount(available, space->sectorsPerCluster);
    space->totalClusters = clusterCount(total, space->sectorsPerCluster);
    return TRUE;
}

void PlatformSetFreeSpace(BOOL enable, WORD sectorsPerCluster, WORD availableClusters, WORD bytesPerSector) {
    fixedAnswer.enabled = enable != FALSE;
    fixedAnswer.space.sectorsPerCluster = sectorsPerCluster;
    fixedAnswer.space.availableClusters = availableClusters;
    fixedAnswer.space.bytesPerSector = bytesPerSector;
    fixedAnswer.space.totalClusters = availableClusters;
}
}
