/*
 * The 256-byte scanner information block reported to the host: offsets of
 * the fields the driver reads or writes, and the builder of a model's image.
 */
#ifndef DRIVER_CORE_SCANNER_INFO_H
#define DRIVER_CORE_SCANNER_INFO_H

#include "byte_access.h"

struct ModelProfile;

enum { ScannerInfoSize = 256 };

/* The HostCode bytes are codes for the host, fixed per model: the driver
   stores and reports them and never reads them. */
enum ScannerInfoOffset {
    HostCode00Offset = 0x00,
    HostCode01Offset = 0x01,
    ModelNameOffset = 0x02, /* 16 characters, blank-padded, zero at 0x12 */
    HostCode13Offset = 0x13,
    OptionUnitsSupportedOffset = 0x14,
    OptionUnitsInstalledOffset = 0x15,
    HostCodes38Offset = 0x38,
    MinAreaWidthOffset = 0x3d,
    MinAreaHeightOffset = 0x3f,
    FlatbedMaxWidthOffset = 0x41,
    FlatbedMaxHeightOffset = 0x43,
    FeederMaxWidthOffset = 0x45,
    FeederMaxHeightOffset = 0x47,
    TransparencyMaxWidthOffset = 0x49,
    TransparencyMaxHeightOffset = 0x4b,
    OutputWidthLimitOffset = 0x4d,
    OutputHeightLimitOffset = 0x4f,
    HostCode51Offset = 0x51,
    ResolutionCountOffset = 0x52,
    ResolutionsOffset = 0x53, /* 32 words */
    HostCode93Offset = 0x93,
    HostCode94Offset = 0x94,
    ZoomMinOffset = 0x95,
    ZoomMaxOffset = 0x97,
    DataTypeCountOffset = 0xa1,
    DataTypesOffset = 0xa2, /* 16 words */
    HostCodeC2Offset = 0xc2,
    HostCodeC3Offset = 0xc3,
    HalftoneCountOffset = 0xc4,
    HostCodeC5Offset = 0xc5,
    BrightnessLevelsOffset = 0xc6,
    GammaCountOffset = 0xc7,
    ColourCorrectionCountOffset = 0xc8,
    SharpnessLevelsOffset = 0xc9,
    ScanModeCountOffset = 0xca
};

enum { OptionUnitFeeder = 0x01, OptionUnitTransparency = 0x02 };
enum { NoOutputLimit = 0xFFFF };

/* The model's information image and default parameter image, as the library
   holds them in its static data. */
void buildInfoImage(const ModelProfile& profile, BYTE image[ScannerInfoSize]);
void buildDefaultParamsImage(const ModelProfile& profile, BYTE image[64]);

#endif
