/* ScanSettings: reading and mapping onto a ScanParams block. */
#include "scan_settings.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "failure.h"
#include "format.h"
#include "image_types.h"
#include "param_check.h"
#include "xml_input.h"

namespace serve {

using namespace host;

namespace {

constexpr unsigned MaxLength = 100000;    // 333 inches: far beyond any source
constexpr unsigned FeederRunPages = 99;   // the block's largest page count: until the feeder is empty

// Used both for the list given out by colorModes() and for the lookup in buildJobSettings(). The
// lookup takes a data type of 0 as "not found", so no entry may have that value.
const ColorModeName ColorModeTable[] = {
    {"BlackAndWhite1", host::output::ImageType::Mono},
    {"Grayscale8", host::output::ImageType::Grey256},
    {"RGB24", host::output::ImageType::FullColour},
};

// eSCL's own ScanSettings elements that this scanner has no use for: read
// and passed by without a word, unlike elements of no known meaning.
bool knownUnused(const std::string& name) {
    static const std::set<std::string> names = {"Version",
                                                "Intent",
                                                "ContentType",
                                                "ColorSpace",
                                                "CcdChannel",
                                                "BinaryRendering",
                                                "CompressionFactor",
                                                "FeedDirection",
                                                "Contrast",
                                                "Gamma",
                                                "Highlight",
                                                "Shadow",
                                                "NoiseRemoval",
                                                "Threshold",
                                                "Sharpen",
                                                "BlankPageDetection",
                                                "BlankPageDetectionAndRemoval",
                                                "ScanRegionsExt"};
    return names.count(name) != 0;
}

std::string textOf(const pugi::xml_node& node) {
    // White space around the text is dropped, as indented XML often has it; text of nothing but
    // white space becomes "".
    std::string text = node.text().get();
    size_t first = text.find_first_not_of(" \t\r\n"), last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Accepts plain decimal digits from 0 up to the limit; on failure value is left as it was.
bool readNumber(const pugi::xml_node& node, unsigned limit, unsigned& value, std::string& error) {
    const std::string text = textOf(node);
    char* end = nullptr;
    // The first character must be a digit because strtoul would also take a sign and turn "-1"
    // into a huge number. When the call is skipped, end stays null and the test below refuses the
    // text.
    unsigned long number =
        text.empty() || !isdigit(static_cast<unsigned char>(text[0])) ? 0 : std::strtoul(text.c_str(), &end, 10);
    // A character left over, as in "12a", is refused through *end. A number too large for strtoul
    // comes back as its largest value, which is above the limits used here.
    if (text.empty() || !end || *end || number > limit)
        return error =
                   localName(node) + " must be a whole number up to " + std::to_string(limit) + ", not '" + text + "'",
               false;
    value = static_cast<unsigned>(number);
    return true;
}

// Unlike readNumber() this takes a sign. The range is that of one signed byte, because
// buildJobSettings() stores the value in a single byte of the block.
bool readSigned(const pugi::xml_node& node, int& value, std::string& error) {
    const std::string text = textOf(node);
    char* end = nullptr;
    long number = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    // For text such as "abc" strtol converts nothing and leaves end at the start, so *end is not
    // zero and the text is refused.
    if (text.empty() || !end || *end || number < -128 || number > 127)
        return host::fail(error, localName(node) + " must be a small whole number, not '" + text + "'");
    value = static_cast<int>(number);
    return true;
}

// Values go straight into the request as they are read, so after a false return it may be partly
// filled and should not be used.
bool readRegion(const pugi::xml_node& regions, EsclScanRequest& request, std::string& error) {
    int count = 0;
    for (pugi::xml_node region = regions.first_child(); region; region = region.next_sibling()) {
        if (region.type() != pugi::node_element) continue;
        if (localName(region) != "ScanRegion") {
            request.ignored.push_back(region.name());
            continue;
        }
        if (++count > 1) return host::fail(error, "only one ScanRegion is accepted");
        // These record that the elements were present, whatever their values. The offsets have no
        // such flag: one left out keeps the value the request already had.
        bool width = false, height = false;
        for (pugi::xml_node field = region.first_child(); field; field = field.next_sibling()) {
            if (field.type() != pugi::node_element) continue;
            const std::string name = localName(field);
            if (name == "XOffset") {
                if (!readNumber(field, MaxLength, request.xOffset, error)) return false;
            } else if (name == "YOffset") {
                if (!readNumber(field, MaxLength, request.yOffset, error)) return false;
            } else if (name == "Width") {
                if (!readNumber(field, MaxLength, request.width, error)) return false;
                width = true;
            } else if (name == "Height") {
                if (!readNumber(field, MaxLength, request.height, error)) return false;
                height = true;
            } else if (name == "ContentRegionUnits") {
                std::string units = textOf(field);
                // A namespace prefix in the value is cut off, so "escl:ThreeHundredthsOfInches"
                // and the bare name both pass. Other units are refused because toPixels() converts
                // from this one alone.
                size_t colon = units.find(':');
                if ((colon == std::string::npos ? units : units.substr(colon + 1)) != "ThreeHundredthsOfInches")
                    return host::fail(error,
                                      "ContentRegionUnits must be escl:ThreeHundredthsOfInches, not '" + units + "'");
            } else {
                request.ignored.push_back(field.name());
            }
        }
        if (!width || !height) return host::fail(error, "a ScanRegion needs its Width and Height");
    }
    // A ScanRegions element without a ScanRegion is no error; it leaves hasRegion false, and
    // buildJobSettings() then takes the whole source.
    request.hasRegion = count == 1;
    return true;
}

// The comparison is exact, so an empty or differently cased name is refused as unknown.
bool readSource(const std::string& text, Source& source, std::string& error) {
    if (text == "Platen")
        source = Source::Platen;
    else if (text == "Feeder")
        source = Source::Feeder;
    else if (text == "Transparency")
        source = Source::Transparency;
    else if (text == "Camera")
        return host::fail(error, "this scanner has no camera");
    else
        return host::fail(error, "unknown InputSource '" + text + "'");
    return true;
}

// Three-hundredths of an inch to output pixels at a resolution (zoom 100 %).
unsigned toPixels(unsigned length, unsigned resolution) {
    // Rounds down: 2550 units at 200 dpi are 2550 * 200 / 300 = 1700 pixels. The product needs 64
    // bits, as MaxLength times a resolution of 65535 is more than 32 bits hold.
    return static_cast<unsigned>(static_cast<uint64_t>(length) * resolution / EsclUnitsPerInch);
}

// What is left of an extent after start, cut to limit, where 0xFFFF stands for no limit: 5000 from
// 0 with a limit of 4000 gives 4000. A start at or past the extent gives 0 instead of wrapping
// below zero.
unsigned cappedExtent(unsigned extent, unsigned start, unsigned limit) {
    unsigned rest = extent > start ? extent - start : 0;
    return limit != 0xFFFF && limit < rest ? limit : rest;
}

// Asks first whether the model supports the unit at all (bit 0 the feeder, bit 1 the transparency
// unit) and then whether one is attached, so that the refusal names the right cause. The platen
// passes without a test.
bool sourceAvailable(Source source, const Bytes& info, const ScannerState& state, std::string& refusal) {
    const std::string model = modelNameOf(info);
    const unsigned supported = byteAt(info, info::OptionUnitsSupported);
    if (source == Source::Feeder) {
        if (!(supported & 1)) return host::fail(refusal, "the " + model + " has no document feeder");
        if (!state.feederInstalled) return host::fail(refusal, "no document feeder is attached to the scanner");
    } else if (source == Source::Transparency) {
        if (!(supported & 2)) return host::fail(refusal, "the " + model + " has no transparency unit");
        if (!state.transparencyInstalled) return host::fail(refusal, "no transparency unit is attached to the scanner");
    }
    return true;
}

// The capabilities offer each of the model's resolutions as an equal X and Y pair, and nothing else.
bool resolutionOffered(const Bytes& info, unsigned rx, unsigned ry) {
    if (rx != ry) return false;
    for (unsigned dpi : resolutionsOf(info))
        if (dpi == rx) return true;
    return false;
}

}   // namespace

// The pointer is to the static table: it stays valid for the whole run and is not the caller's to
// free.
const ColorModeName* colorModes(size_t& count) {
    count = sizeof ColorModeTable / sizeof ColorModeTable[0];
    return ColorModeTable;
}

// Elements may come in any order, and where a simple one is repeated the last one counts. This
// checks form alone; whether the scanner can do what is asked is left to buildJobSettings(). After
// a false return the request may be partly filled.
bool readScanSettings(const std::string& xml, EsclScanRequest& request, std::string& error) {
    pugi::xml_document document;
    if (!parseClientXml(xml, document, error)) return false;
    pugi::xml_node root = document.document_element();
    if (localName(root) != "ScanSettings")
        return host::fail(error, "the document is not ScanSettings but " + localName(root));
    // Both names are held until the loop ends because either element may come first.
    std::string format, formatExt;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const std::string name = localName(node);
        if (name == "ScanRegions") {
            if (!readRegion(node, request, error)) return false;
        } else if (name == "InputSource") {
            if (!readSource(textOf(node), request.source, error)) return false;
        } else if (name == "ColorMode")
            request.colorMode = textOf(node);
        else if (name == "XResolution") {
            if (!readNumber(node, 0xFFFF, request.xResolution, error)) return false;
        } else if (name == "YResolution") {
            if (!readNumber(node, 0xFFFF, request.yResolution, error)) return false;
        } else if (name == "DocumentFormat")
            format = textOf(node);
        else if (name == "DocumentFormatExt")
            formatExt = textOf(node);
        else if (name == "Brightness") {
            if (!readSigned(node, request.brightness, error)) return false;
            // Noted separately so that a brightness of 0 sent by the client differs from none
            // sent, which keeps the default block's value.
            request.brightnessGiven = true;
        } else if (name == "Duplex") {
            const std::string value = textOf(node);
            if (value != "true" && value != "false" && value != "1" && value != "0")
                return host::fail(error, "Duplex must be true or false, not '" + value + "'");
            request.duplex = value == "true" || value == "1";
        } else if (!knownUnused(name)) {
            // Clients add elements of their own, in eSCL's namespace or a vendor's;
            // none of them changes what is scanned here.
            request.ignored.push_back(node.name());
        }
    }
    // The extended element names the format exactly where both are given.
    request.documentFormat = formatExt.empty() ? format : formatExt;
    return true;
}

// Goes from the cheap refusals to the parameter block. The format and source are written into job
// before the last checks, but the params at the very end, so job is for use after a true return.
bool buildJobSettings(const EsclScanRequest& request, const Bytes& info, const Bytes& defaults,
                      const ScannerState& state, JobSettings& job, std::string& refusal) {
    if (request.duplex) return host::fail(refusal, "the scanner cannot scan both sides (Duplex)");
    if (!sourceAvailable(request.source, info, state, refusal)) return false;
    // Stays 0 when no name in the table matches, which is the refusal below.
    unsigned dataType = 0;
    for (const ColorModeName& mode : ColorModeTable)
        if (request.colorMode == mode.name) dataType = mode.dataType;
    if (!dataType)
        return host::fail(refusal, "the scanner offers BlackAndWhite1, Grayscale8 and RGB24, not " + request.colorMode);
    // PDF is the choice for a request that names no format; a named one must be known.
    job.format = PageFormat::Pdf;
    if (!request.documentFormat.empty() && !formatFromMediaType(request.documentFormat, job.format))
        return refusal =
                   "the scanner delivers application/pdf, image/jpeg and image/png, not " + request.documentFormat,
               false;
    // A format and a colour mode may each be offered and still not go together. The answer is the
    // refusal text itself, and an empty one means that the pair is accepted.
    refusal = host::output::formatRefusal(outputFormatOf(job.format), static_cast<uint16_t>(dataType));
    if (!refusal.empty()) return false;
    job.source = request.source;

    // Work is done on a copy of the defaults, so settings that the request does not speak of keep
    // their default values.
    Bytes p = defaults;
    setWord(p, params::DataType, dataType);
    // One resolution given stands for both: Y = 300 alone gives 300 x 300, and so does X = 300
    // alone. With neither, the default block's X is used for both.
    const unsigned rx = request.xResolution   ? request.xResolution
                        : request.yResolution ? request.yResolution
                                              : wordAt(p, params::ResolutionX);
    const unsigned ry = request.yResolution ? request.yResolution : rx;
    if (!resolutionOffered(info, rx, ry))
        return host::fail(refusal, "the scanner offers the resolutions of its capabilities with X equal to Y, not " +
                                       std::to_string(rx) + " x " + std::to_string(ry) + " dpi");
    setWord(p, params::ResolutionX, rx);
    setWord(p, params::ResolutionY, ry);
    setByte(p, params::ResolutionLinked, rx == ry ? 1 : 0);
    // toPixels() assumes a zoom of 100 %, so a different zoom left in the defaults would make the
    // region the wrong size.
    setWord(p, params::ZoomX, 100);
    setWord(p, params::ZoomY, 100);
    setByte(p, params::ZoomLinked, 1);
    setByte(p, params::UseFeeder, request.source == Source::Feeder ? 1 : 0);
    setByte(p, params::UseTransparencyUnit, request.source == Source::Transparency ? 1 : 0);
    setByte(p, params::PageCount, request.source == Source::Feeder ? FeederRunPages : 1);
    // The mask stores a negative value as its two's complement byte: -10 becomes 246.
    if (request.brightnessGiven) setByte(p, params::Brightness, static_cast<unsigned>(request.brightness) & 0xFF);

    unsigned left = 0, top = 0, width = 0, height = 0;
    if (request.hasRegion) {
        left = toPixels(request.xOffset, rx);
        top = toPixels(request.yOffset, ry);
        width = toPixels(request.width, rx);
        height = toPixels(request.height, ry);
    } else {
        // The block passed here already has its resolution, zoom and source set, so this call must
        // stay below those lines. Both sides are then cut to the model's output limits.
        const Extent extent = sourceExtent(p, info);
        width = cappedExtent(extent.width, 0, wordAt(info, info::OutputWidthLimit));
        height = cappedExtent(extent.height, 0, wordAt(info, info::OutputHeightLimit));
    }
    // The area fields are 16-bit words, so larger values are refused before they are stored. For
    // example, 100000 units at 300 dpi are 100000 pixels, which readNumber() allows but a word
    // cannot hold.
    if (left > 0xFFFF || top > 0xFFFF || width > 0xFFFF || height > 0xFFFF)
        return host::fail(refusal,
                          "the scan region is larger than the " + modelNameOf(info) + " can scan at this resolution");
    setWord(p, params::AreaLeft, left);
    setWord(p, params::AreaTop, top);
    // Rounds down to a multiple of eight: 2550 pixels, 8.5 inches at 300 dpi, become 2544.
    setWord(p, params::AreaWidth, width / 8 * 8);   // the driver takes whole bytes of eight pixels
    setWord(p, params::AreaHeight, height);
    job.params = p;
    return true;
}

}   // namespace serve
