/*
 * The constant images a model keeps in its static data: the 256-byte
 * information block and the 64-byte default parameter block, laid out byte
 * for byte from the model's profile.
 */
#include "scanner_info.h"

#include <string.h>

#include "models/model_profile.h"
#include "scan_params.h"

namespace {

// The same eight codes that paramsAcceptable takes; a type added only here would be offered to the
// host and then refused.
const WORD offeredDataTypes[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108};
const BYTE codes38[] = {0x11, 0x01, 0x01, 0x08, 0x01};

// Blanks go in first and the name over them, so a 5-character name keeps 11 blanks behind it and
// anything past 16 characters is cut. The name's own terminator is not copied, hence the separate
// zero.
void putModelName(BYTE* image, const char* name) {
    memset(image + ModelNameOffset, ' ', 16);
    size_t length = strlen(name);
    memcpy(image + ModelNameOffset, name, length < 16 ? length : 16);
    image[0x12] = 0;
}

}   // namespace

// Clearing comes first, so gaps between fields and unused table slots reach the host as zero.
void buildInfoImage(const ModelProfile& profile, BYTE image[ScannerInfoSize]) {
    const bool optionUnits = hasOptionUnits(profile);
    memset(image, 0, ScannerInfoSize);
    putByte(image, HostCode00Offset, 1);
    putByte(image, HostCode01Offset, profile.hostCode01);
    putModelName(image, profile.moduleName);
    putByte(image, HostCode13Offset, 2);
    putByte(image, OptionUnitsSupportedOffset, optionUnits ? (OptionUnitFeeder | OptionUnitTransparency) : 0);
    // Only a starting value: GETSCANNERINFO overwrites it with the scanner's answer on models with
    // option units.
    putByte(image, OptionUnitsInstalledOffset, 0);
    memcpy(image + HostCodes38Offset, codes38, sizeof codes38);
    putWord(image, MinAreaWidthOffset, 8);
    putWord(image, MinAreaHeightOffset, 1);
    putWord(image, FlatbedMaxWidthOffset, profile.flatbed.width);
    putWord(image, FlatbedMaxHeightOffset, profile.flatbed.height);
    putWord(image, FeederMaxWidthOffset, profile.feeder.width);
    putWord(image, FeederMaxHeightOffset, profile.feeder.height);
    putWord(image, TransparencyMaxWidthOffset, profile.transparency.width);
    putWord(image, TransparencyMaxHeightOffset, profile.transparency.height);
    putWord(image, OutputWidthLimitOffset, profile.outputWidthLimit);
    putWord(image, OutputHeightLimitOffset, NoOutputLimit);
    putByte(image, HostCode51Offset, 2);
    putByte(image, ResolutionCountOffset, profile.resolutionCount);
    // Entry i lands at 0x53 + 2i, so a profile may list at most 32 resolutions; a 33rd would fall
    // on 0x93.
    for (unsigned i = 0; i < profile.resolutionCount; ++i)
        putWord(image, ResolutionsOffset + 2 * i, profile.resolutions[i]);
    putByte(image, HostCode93Offset, 0x12);
    putByte(image, HostCode94Offset, 1);
    // paramsAcceptable has the same 50 and 200 as literals and does not read these words, so both
    // places must change together.
    putWord(image, ZoomMinOffset, 50);
    putWord(image, ZoomMaxOffset, 200);
    putByte(image, DataTypeCountOffset, 8);
    for (unsigned i = 0; i < 8; ++i) putWord(image, DataTypesOffset + 2 * i, offeredDataTypes[i]);
    putByte(image, HostCodeC2Offset, 2);
    putByte(image, HostCodeC3Offset, 1);
    putByte(image, HalftoneCountOffset, profile.halftoneCount);
    putByte(image, HostCodeC5Offset, profile.hostCodeC5);
    // This count and the next three match the number of codes paramsAcceptable lists for each
    // setting, for example seven for brightness.
    putByte(image, BrightnessLevelsOffset, 7);
    putByte(image, GammaCountOffset, 5);
    putByte(image, ColourCorrectionCountOffset, 4);
    putByte(image, SharpnessLevelsOffset, optionUnits ? 5 : 0);
    putByte(image, ScanModeCountOffset, optionUnits ? 2 : 0);
}

// To be accepted by paramsAcceptable, this block needs a profile that offers 100 dpi and a default
// area width that is a multiple of 8.
void buildDefaultParamsImage(const ModelProfile& profile, BYTE image[ScanParamsSize]) {
    memset(image, 0, ScanParamsSize);
    putWord(image, DataTypeOffset, DataTypeFullColour);
    putByte(image, UnitOffset, 0);
    putByte(image, ResolutionLinkedOffset, 1);
    putWord(image, ResolutionXOffset, 100);
    putWord(image, ResolutionYOffset, 100);
    putByte(image, ZoomLinkedOffset, 1);
    putWord(image, ZoomXOffset, 100);
    putWord(image, ZoomYOffset, 100);
    putWord(image, AreaLeftOffset, 0);
    putWord(image, AreaTopOffset, 0);
    putWord(image, AreaWidthOffset, profile.defaultArea.width);
    putWord(image, AreaHeightOffset, profile.defaultArea.height);
    putByte(image, DropoutOffset, 0x00);
    // The default type is colour, so downloadSettings sends this byte as the colour mode and
    // leaves the dropout byte out.
    putByte(image, ColourSequenceOffset, LineSequential);
    putByte(image, HalftoneOffset, 0x00);
    putByte(image, BrightnessOffset, 0);
    putByte(image, GammaOffset, 0x02);
    putByte(image, ColourCorrectionOffset, 0x80);
    putByte(image, SharpnessOffset, 0);
    putByte(image, ScanModeOffset, 0);
    putByte(image, UseFeederOffset, 0);
    putByte(image, UseTransparencyUnitOffset, 0);
    putByte(image, PageCountOffset, 1);
}
