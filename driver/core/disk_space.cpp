/*
 * File-size estimate and free-space check.  The free space is asked of the
 * file system that holds the path (the old driver asked for the drive
 * named by the path's first letter); the DOS figures it answers are
 * multiplied in 64 bits and capped at 0xFFFFFFFF, so that more than 4 GiB
 * free never wraps around to a small number.
 */
#include "disk_space.h"

#include "models/model_profile.h"
#include "platform.h"
#include "scan_params.h"

namespace {

struct TypeSizes {
    DWORD bitsPerPixel;
    DWORD tableSlots;
};

TypeSizes sizesFor(WORD dataType) {
    switch (dataType) {
    case DataTypeMonochrome: return {1, 2};
    case DataTypeGrey4:
    case DataTypeGrey16:
    case DataTypeColour8: return {4, 16};
    case DataTypeGrey256:
    case DataTypeColour64: return {8, 256};
    case DataTypeColour256: return {hasOptionUnits(modelProfile) ? 8u : 12u, 256};
    case DataTypeFullColour: return {24, 0};
    default: return {0, 0};
    }
}

// The figures of the last query that succeeded; a failed query leaves them.
DosFreeSpace lastFreeSpace = {0, 0, 0, 0};

}   // namespace

DWORD estimateFileSize(const BYTE* p) {
    const WORD dataType = getWord(p, DataTypeOffset);
    const DWORD width = getWord(p, AreaWidthOffset);
    const DWORD height = getWord(p, AreaHeightOffset);
    const TypeSizes sizes = sizesFor(dataType);
    DWORD estimate = 4 * sizes.tableSlots + sizes.bitsPerPixel * width / 8 * height + 118;
    const bool pageSequentialColour = isColourType(dataType) && getByte(p, ColourSequenceOffset) == PageSequential;
    if (dataType == DataTypeColour256 || pageSequentialColour)
        estimate += 3 * (componentBitsOf(dataType) * width / 8) * height;
    return estimate;
}

bool checkDiskSpace(LPCSTR path, DWORD needed) {
    DosFreeSpace space;
    if (DosGetFreeSpace(path, &space)) lastFreeSpace = space;
    uint64_t freeBytes =
        (uint64_t)lastFreeSpace.availableClusters * lastFreeSpace.sectorsPerCluster * lastFreeSpace.bytesPerSector;
    if (freeBytes > 0xFFFFFFFFull) freeBytes = 0xFFFFFFFFull;
    return (DWORD)freeBytes > needed;
}
