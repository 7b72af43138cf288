/*
 * Small routines on bitmap information headers shared by the scan file, the
 * colour passes and the preview: how many colour-table entries a header
 * has, and how many bytes they take.
 */
#ifndef DRIVER_COLOUR_DIB_HEADER_H
#define DRIVER_COLOUR_DIB_HEADER_H

#include "platform/types.h"

enum BitmapInfoOffset {
    BiSizeOffset = 0,
    BiWidthOffset = 4,
    BiHeightOffset = 8,
    BiPlanesOffset = 12,
    BiBitCountOffset = 14,
    BiCompressionOffset = 16,
    BiSizeImageOffset = 20,
    BiXPelsPerMeterOffset = 24,
    BiYPelsPerMeterOffset = 28,
    BiClrUsedOffset = 32,
    BiClrImportantOffset = 36,
    BitmapInfoHeaderSize = 40
};

DWORD dibColourCount(const BYTE* header);
DWORD dibColourTableBytes(const BYTE* header);

#endif
