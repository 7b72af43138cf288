/*
 * The 64-byte scan parameter block exchanged with the host and copied into
 * every scan file: field offsets and the image type codes.
 */
#ifndef DRIVER_CORE_SCAN_PARAMS_H
#define DRIVER_CORE_SCAN_PARAMS_H

#include "byte_access.h"

enum { ScanParamsSize = 64 };

enum ScanParamsOffset {
    DataTypeOffset = 0x00,
    UnitOffset = 0x02,
    ResolutionLinkedOffset = 0x03,
    ResolutionXOffset = 0x04,
    ResolutionYOffset = 0x06,
    ZoomLinkedOffset = 0x08,
    ZoomXOffset = 0x09, /* a word at an odd offset */
    ZoomYOffset = 0x0b,
    AreaLeftOffset = 0x0d,
    AreaTopOffset = 0x0f,
    AreaWidthOffset = 0x11,
    AreaHeightOffset = 0x13,
    SpareByteOffset = 0x15,
    DropoutOffset = 0x16,
    ColourSequenceOffset = 0x17,
    HalftoneOffset = 0x18,
    BrightnessOffset = 0x19,
    GammaOffset = 0x1a,
    ColourCorrectionOffset = 0x1b,
    SharpnessOffset = 0x1c,
    ScanModeOffset = 0x1d,
    UseFeederOffset = 0x1e,
    UseTransparencyUnitOffset = 0x1f,
    PageCountOffset = 0x20,
    ReservedTailOffset = 0x21
};

/* DataType: the high byte marks colour, the low nibble is the bits per
   component the scanner delivers. */
enum DataType {
    DataTypeMonochrome = 0x0001,
    DataTypeGrey4 = 0x0002,
    DataTypeGrey16 = 0x0004,
    DataTypeGrey256 = 0x0008,
    DataTypeColour8 = 0x0101,
    DataTypeColour64 = 0x0102,
    DataTypeColour256 = 0x0104,
    DataTypeFullColour = 0x0108
};

enum ColourSequence { PageSequential = 1, LineSequential = 2 };

static inline int isColourType(WORD dataType) { return (dataType & 0xFF00) != 0; }
static inline unsigned componentBitsOf(WORD dataType) { return dataType & 0x0F; }

#endif
