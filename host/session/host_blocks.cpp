/* Readable descriptions of the driver's information and parameter blocks. */
#include "host_blocks.h"

#include <cstdio>
#include <sstream>

#include "image_types.h"

namespace host {

namespace {

// Turns the raw information and parameter blocks into labelled text, one line per setting. The
// describe functions read fields at fixed offsets, pass codes through the name tables and leave
// padding to line(). The same tables also serve lookups by name. Codes without a table entry still
// appear in the text, as "unknown" or "?".
std::string millimetres(unsigned pixels, unsigned dpi) {
    char text[32];
    snprintf(text, sizeof text, "%.1f", dpi ? pixels * 25.4 / dpi : 0.0);
    return text;
}

// Only a width and height that are both 0 mean the source is absent. With 2550 x 3300 at 300 dpi
// the text reads "2550 x 3300 pixels at 300 dpi (215.9 x 279.4 mm)", as 2550 * 25.4 / 300 = 215.9.
// A dpi of 0 gives 0.0 mm instead of a division by zero.
std::string area(const Bytes& info, unsigned widthOffset, unsigned heightOffset, unsigned dpi) {
    unsigned w = wordAt(info, widthOffset), h = wordAt(info, heightOffset);
    if (w == 0 && h == 0) return "none";
    std::ostringstream out;
    out << w << " x " << h << " pixels at " << dpi << " dpi (" << millimetres(w, dpi) << " x " << millimetres(h, dpi)
        << " mm)";
    return out.str();
}

// 0xFFFF in a limit field means there is no limit; 0 is printed as a real value.
std::string limit(unsigned value) { return value == 0xFFFF ? std::string("none") : std::to_string(value); }

// Bits other than these two are ignored, so a byte with neither set reads "none".
std::string units(unsigned bits) {
    std::string out;
    if (bits & optionUnit::Feeder) out += "feeder";
    if (bits & optionUnit::Transparency) out += out.empty() ? "transparency unit" : ", transparency unit";
    return out.empty() ? "none" : out;
}

void line(std::ostringstream& out, const char* label, const std::string& value) {
    char padded[32];
    // Pads the label to 22 columns so the values line up; a label of 22 characters or more would
    // run straight into its value.
    snprintf(padded, sizeof padded, "%-22s", label);
    out << padded << value << "\n";
}

// Code 0x10 gives "b (halftone B, soft tone, 0x10)" from the halftone table but "red (red, 0x10)"
// from the drop-out table, so the caller must pass the table that belongs to the field.
std::string codeText(const std::vector<CodeName>& names, unsigned code) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%02X", code);
    for (const CodeName& n : names)
        if (n.code == code) return std::string(n.name) + " (" + n.description + ", " + hex + ")";
    return std::string("unknown (") + hex + ")";
}

}   // namespace

std::string modelNameOf(const Bytes& info) {
    // Takes the whole 16-byte field and trims blanks and NULs from its end only, so "KD-7310"
    // followed by nine blanks comes out as "KD-7310". The block must reach to the end of the
    // field.
    std::string name(reinterpret_cast<const char*>(&info.at(info::ModelName)), 16);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    return name;
}

std::vector<unsigned> resolutionsOf(const Bytes& info) {
    std::vector<unsigned> list;
    unsigned count = byteAt(info, info::ResolutionCount);
    // Entries are two-byte words, so entry 3 lies 6 bytes into the table. The cap of 32 bounds the
    // read whatever count the block gives.
    for (unsigned i = 0; i < count && i < 32; ++i) list.push_back(wordAt(info, info::Resolutions + 2 * i));
    return list;
}

// Takes the last entry, not the largest: a list of 100, 200, 300 gives 300, but only because of
// its order. An empty list gives 0.
unsigned baseResolutionOf(const Bytes& info) {
    std::vector<unsigned> list = resolutionsOf(info);
    return list.empty() ? 0 : list.back();
}

// Like the other tables here, a function-local static, so the pointers nameOf and findByName hand
// out stay valid while the program runs.
const std::vector<CodeName>& dataTypeNames() {
    static const std::vector<CodeName> names = {
        {output::ImageType::FullColour, "full", "full colour"},
        {output::ImageType::Colours256, "256", "256 colours"},
        {output::ImageType::Colours64, "64", "64 colours"},
        {output::ImageType::Colours8, "8", "8 colours"},
        {output::ImageType::Grey256, "grey256", "256-level grey"},
        {output::ImageType::Grey16, "grey16", "16-level grey"},
        {output::ImageType::Grey4, "grey4", "4-level grey"},
        {output::ImageType::Mono, "mono", "monochrome"},
    };
    return names;
}

// Zero is a real halftone here; "none" is 0x01. A zeroed byte therefore reads as halftone A.
const std::vector<CodeName>& halftoneNames() {
    static const std::vector<CodeName> names = {
        {0x00, "a", "halftone A, hard tone"},    {0x10, "b", "halftone B, soft tone"},
        {0x20, "c", "halftone C, screen"},       {0x80, "dither-a", "dither A, Bayer"},
        {0x90, "dither-b", "dither B, spiral"},  {0xA0, "dither-c", "dither C, 4x4 dot"},
        {0xB0, "dither-d", "dither D, 8x4 dot"}, {0x01, "none", "none"},
    };
    return names;
}

const std::vector<CodeName>& dropoutNames() {
    static const std::vector<CodeName> names = {
        {0x00, "none", "no drop-out"}, {0x10, "red", "red"}, {0x20, "green", "green"}, {0x30, "blue", "blue"}};
    return names;
}

// The entries are not in code order, which is harmless because lookups compare codes and never
// index by them. Code 0x00 is printer A.
const std::vector<CodeName>& gammaNames() {
    static const std::vector<CodeName> names = {
        {0x01, "crt-a", "CRT A, line art"},
        {0x02, "crt-b", "CRT B, multi-level display"},
        {0x00, "printer-a", "printer A, high density"},
        {0x10, "printer-b", "printer B, low density"},
        {0x20, "printer-c", "printer C, text and pictures"},
    };
    return names;
}

// There is no entry for 0, so a zero byte is described as "unknown (0x00)".
const std::vector<CodeName>& colourCorrectionNames() {
    static const std::vector<CodeName> names = {
        {0x80, "crt", "CRT display"},
        {0x10, "impact", "impact printer"},
        {0x20, "thermal", "thermal-transfer printer"},
        {0x40, "inkjet", "ink-jet printer"},
    };
    return names;
}

// Null means the code is not in the table, so the caller must test the result before using it.
const char* nameOf(const std::vector<CodeName>& names, unsigned code) {
    for (const CodeName& n : names)
        if (n.code == code) return n.name;
    return nullptr;
}

// The match is exact, including case: "CRT-A" does not find "crt-a". The result points into the
// table passed in, which must outlive it.
const CodeName* findByName(const std::vector<CodeName>& names, const std::string& name) {
    for (const CodeName& n : names)
        if (name == n.name) return &n;
    return nullptr;
}

std::string describeInfo(const Bytes& info, const std::string& description) {
    std::ostringstream out;
    // One resolution serves all three areas: their maxima are taken as pixels at the last
    // resolution in the block's list.
    const unsigned base = baseResolutionOf(info);
    line(out, "Model", modelNameOf(info));
    if (!description.empty()) line(out, "Library", description);
    line(out, "Document table", area(info, info::FlatbedMaxWidth, info::FlatbedMaxHeight, base));
    line(out, "Feeder", area(info, info::FeederMaxWidth, info::FeederMaxHeight, base));
    line(out, "Transparency unit", area(info, info::TransparencyMaxWidth, info::TransparencyMaxHeight, base));
    line(out, "Minimum area",
         std::to_string(wordAt(info, info::MinAreaWidth)) + " x " + std::to_string(wordAt(info, info::MinAreaHeight)) +
             " output pixels");
    line(out, "Output limits",
         "width " + limit(wordAt(info, info::OutputWidthLimit)) + ", height " +
             limit(wordAt(info, info::OutputHeightLimit)));
    std::string resolutions;
    for (unsigned r : resolutionsOf(info)) resolutions += (resolutions.empty() ? "" : " ") + std::to_string(r);
    line(out, "Resolutions (dpi)", resolutions);
    line(out, "Zoom",
         std::to_string(wordAt(info, info::ZoomMin)) + "-" + std::to_string(wordAt(info, info::ZoomMax)) + " %");
    std::string types;
    // At most 16 types are read, whatever the count says. A type without a name still prints "?",
    // so the number of words matches the number of entries read.
    for (unsigned i = 0; i < byteAt(info, info::DataTypeCount) && i < 16; ++i) {
        const char* name = nameOf(dataTypeNames(), wordAt(info, info::DataTypes + 2 * i));
        types += (types.empty() ? "" : " ") + std::string(name ? name : "?");
    }
    line(out, "Image types", types);
    line(out, "Option units",
         "supported: " + units(byteAt(info, info::OptionUnitsSupported)) +
             "; installed: " + units(byteAt(info, info::OptionUnitsInstalled)));
    line(out, "Choices",
         "halftone " + std::to_string(byteAt(info, info::HalftoneCount)) + ", brightness " +
             std::to_string(byteAt(info, info::BrightnessLevels)) + ", density correction " +
             std::to_string(byteAt(info, info::GammaCount)) + ", colour correction " +
             std::to_string(byteAt(info, info::ColourCorrectionCount)) + ", sharpness " +
             std::to_string(byteAt(info, info::SharpnessLevels)) + ", scan mode " +
             std::to_string(byteAt(info, info::ScanModeCount)));
    return out.str();
}

std::string describeParams(const Bytes& p) {
    std::ostringstream out;
    static const char* unitNames[] = {"cm", "inch", "dots"};
    unsigned unit = byteAt(p, params::Unit);
    line(out, "Image type", codeText(dataTypeNames(), wordAt(p, params::DataType)));
    // The unit byte indexes unitNames, so 1 prints "inch"; the test keeps 3 and above from reading
    // past the array.
    line(out, "Unit", unit < 3 ? unitNames[unit] : "unknown (" + std::to_string(unit) + ")");
    // Only a linked byte of exactly 1 adds "(linked)"; other values print the two numbers alone,
    // and the zoom line does the same.
    line(out, "Resolution (dpi)",
         std::to_string(wordAt(p, params::ResolutionX)) + " x " + std::to_string(wordAt(p, params::ResolutionY)) +
             (byteAt(p, params::ResolutionLinked) == 1 ? " (linked)" : ""));
    line(out, "Zoom (%)",
         std::to_string(wordAt(p, params::ZoomX)) + " x " + std::to_string(wordAt(p, params::ZoomY)) +
             (byteAt(p, params::ZoomLinked) == 1 ? " (linked)" : ""));
    line(out, "Area (output pixels)",
         "left " + std::to_string(wordAt(p, params::AreaLeft)) + ", top " + std::to_string(wordAt(p, params::AreaTop)) +
             ", " + std::to_string(wordAt(p, params::AreaWidth)) + " x " +
             std::to_string(wordAt(p, params::AreaHeight)));
    unsigned sequence = byteAt(p, params::ColourSequence);
    line(out, "Colour sequence",
         sequence == colourSequence::Line   ? "line"
         : sequence == colourSequence::Page ? "page"
                                            : "unknown (" + std::to_string(sequence) + ")");
    line(out, "Drop-out", codeText(dropoutNames(), byteAt(p, params::Dropout)));
    line(out, "Halftone", codeText(halftoneNames(), byteAt(p, params::Halftone)));
    line(out, "Brightness", std::to_string(signedByteAt(p, params::Brightness)));
    line(out, "Density correction", codeText(gammaNames(), byteAt(p, params::Gamma)));
    line(out, "Colour correction", codeText(colourCorrectionNames(), byteAt(p, params::ColourCorrection)));
    line(out, "Sharpness", std::to_string(signedByteAt(p, params::Sharpness)));
    unsigned mode = byteAt(p, params::ScanMode);
    line(out, "Scan mode",
         mode == scanMode::Fast     ? "high speed"
         : mode == scanMode::Normal ? "normal"
                                    : "unknown (" + std::to_string(mode) + ")");
    // The transparency flag is tested first, so it wins when both flags are set; the document
    // table is what remains when neither is.
    std::string source = byteAt(p, params::UseTransparencyUnit) ? "transparency unit"
                         : byteAt(p, params::UseFeeder)         ? "feeder"
                                                                : "document table";
    line(out, "Source", source);
    line(out, "Pages", std::to_string(byteAt(p, params::PageCount)));
    return out.str();
}

}   // namespace host
