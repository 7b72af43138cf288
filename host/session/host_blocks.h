/*
 * The host's own reading of the driver's two blocks: the parameter block
 * and the information block, field by field at their offsets, as any host
 * application reads them.
 */
#ifndef HOST_HOST_BLOCKS_H
#define HOST_HOST_BLOCKS_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using Bytes = std::vector<uint8_t>;

// Gives access to the two blocks as plain bytes at fixed offsets, with no struct laid over them.
// The readers and writers go through at(), so an offset past the end throws std::out_of_range
// instead of touching other memory. The offsets in params and info are meant for these functions,
// and the tables of CodeName give the codes found there their names.
inline unsigned byteAt(const Bytes& b, unsigned offset) { return b.at(offset); }
// Low byte first whatever the machine's own order: 2C 01 reads as 300.
inline unsigned wordAt(const Bytes& b, unsigned offset) { return b.at(offset) | (b.at(offset + 1) << 8); }
// The cast to int8_t carries the sign, so 0xFE reads as -2.
inline int signedByteAt(const Bytes& b, unsigned offset) { return static_cast<int8_t>(b.at(offset)); }
// Keeps the low eight bits only: 300 would be stored as 44, so the caller must check the range.
inline void setByte(Bytes& b, unsigned offset, unsigned v) { b.at(offset) = v & 0xFF; }
inline void setWord(Bytes& b, unsigned offset, unsigned v) {
    b.at(offset) = v & 0xFF;
    b.at(offset + 1) = (v >> 8) & 0xFF;
}

namespace params {
enum : unsigned {
    DataType = 0x00,
    Unit = 0x02,
    ResolutionLinked = 0x03,
    ResolutionX = 0x04,
    ResolutionY = 0x06,
    ZoomLinked = 0x08,
    ZoomX = 0x09,
    ZoomY = 0x0b,
    AreaLeft = 0x0d,
    AreaTop = 0x0f,
    AreaWidth = 0x11,
    AreaHeight = 0x13,
    SpareByte = 0x15,
    Dropout = 0x16,
    ColourSequence = 0x17,
    Halftone = 0x18,
    Brightness = 0x19,
    Gamma = 0x1a,
    ColourCorrection = 0x1b,
    Sharpness = 0x1c,
    ScanMode = 0x1d,
    UseFeeder = 0x1e,
    UseTransparencyUnit = 0x1f,
    PageCount = 0x20,
    Size = 64
};
}

namespace info {
enum : unsigned {
    ModelName = 0x02,
    OptionUnitsSupported = 0x14,
    OptionUnitsInstalled = 0x15,
    MinAreaWidth = 0x3d,
    MinAreaHeight = 0x3f,
    FlatbedMaxWidth = 0x41,
    FlatbedMaxHeight = 0x43,
    FeederMaxWidth = 0x45,
    FeederMaxHeight = 0x47,
    TransparencyMaxWidth = 0x49,
    TransparencyMaxHeight = 0x4b,
    OutputWidthLimit = 0x4d,
    OutputHeightLimit = 0x4f,
    ResolutionCount = 0x52,
    Resolutions = 0x53,
    ZoomMin = 0x95,
    ZoomMax = 0x97,
    DataTypeCount = 0xa1,
    DataTypes = 0xa2,
    HalftoneCount = 0xc4,
    BrightnessLevels = 0xc6,
    GammaCount = 0xc7,
    ColourCorrectionCount = 0xc8,
    SharpnessLevels = 0xc9,
    ScanModeCount = 0xca,
    Size = 256
};
}

// Where a page is scanned from, as ScanSession::open and the fronts count it.
enum ScanSource : int { SourceTable = 0, SourceFeeder = 1, SourceTransparency = 2 };

// The bits of the information block's OptionUnitsSupported and OptionUnitsInstalled bytes.
namespace optionUnit {
enum : unsigned { Feeder = 0x01, Transparency = 0x02 };
}
// The bit of the unit a source needs; 0 for the document table.
inline unsigned optionUnitOf(int source) {
    if (source == SourceFeeder) return optionUnit::Feeder;
    return source == SourceTransparency ? static_cast<unsigned>(optionUnit::Transparency) : 0u;
}

// Values of the parameter block's ColourSequence and ScanMode bytes.
namespace colourSequence {
enum : unsigned { Page = 1, Line = 2 };
}
namespace scanMode {
enum : unsigned { Normal = 0, Fast = 1 };
}

std::string modelNameOf(const Bytes& info);
std::vector<unsigned> resolutionsOf(const Bytes& info);
unsigned baseResolutionOf(const Bytes& info);

// Names of codes as the command line spells them.
struct CodeName {
    // Wide enough for the word codes of the data types and the byte codes of the other tables.
    unsigned code;
    const char* name;
    const char* description;
};
const std::vector<CodeName>& dataTypeNames();   // "full", "256", ..., "mono"
const std::vector<CodeName>& halftoneNames();
const std::vector<CodeName>& dropoutNames();
const std::vector<CodeName>& gammaNames();
const std::vector<CodeName>& colourCorrectionNames();
const char* nameOf(const std::vector<CodeName>& names, unsigned code);   // nullptr when unknown
const CodeName* findByName(const std::vector<CodeName>& names, const std::string& name);

// Readable tables, one field a line.
std::string describeInfo(const Bytes& info, const std::string& description);
std::string describeParams(const Bytes& params);

}   // namespace host

#endif
