/* Settings for the web page, both ways. */
#include "web_settings.h"

#include <cstdlib>

#include "failure.h"
#include "image_types.h"
#include "param_check.h"
#include "web_text.h"

namespace serve {

using namespace host;

namespace {

constexpr unsigned FeederRunPages = 99;
constexpr unsigned PreviewResolution = 50, PreviewZoom = 50, TransparencyPreviewZoom = 80;

bool optionUnitGeneration(const Bytes& info) { return hasOptionUnits(info); }

// Names come out in the order of the codes given, and a code without a name is left out, so the
// list may be shorter than allowed.
std::string namesJson(const std::vector<CodeName>& names, const std::vector<unsigned>& allowed) {
    std::vector<std::string> items;
    for (unsigned code : allowed)
        if (const char* name = nameOf(names, code)) items.push_back(jsonString(name));
    return jsonArray(items);
}

// The order here is the order in which the choices reach the page. Models with option units offer
// four more.
std::vector<unsigned> halftonesOf(const Bytes& info) {
    if (optionUnitGeneration(info)) return {0x00, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0, 0x01};
    return {0x00, 0x10, 0x20, 0x01};
}

// Keeps the defaults in the JSON filled with a usable name when the scanner reports a code the
// table does not hold.
const char* nameOr(const std::vector<CodeName>& names, unsigned code, const char* fallback) {
    const char* name = nameOf(names, code);
    return name ? name : fallback;
}

std::string sizeJson(unsigned w, unsigned h) { return "[" + std::to_string(w) + "," + std::to_string(h) + "]"; }

// An absent field counts as success and leaves value alone, so the caller must set its default
// first. A refused field leaves value alone too.
bool readInt(const std::map<std::string, std::string>& form, const char* name, long low, long high, long& value,
             std::string& error) {
    auto it = form.find(name);
    if (it == form.end()) return true;
    char* end = nullptr;
    // The end pointer catches trailing text such as "5px", and the empty test is needed because
    // strtol stops at once on "" and *end is then 0 as well. A number too large for long is
    // clamped by strtol and then fails the range test.
    const long number = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end || number < low || number > high)
        return host::fail(error, std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                                     std::to_string(high) + ", not '" + it->second + "'");
    value = number;
    return true;
}

// Same contract as readInt: absent keeps the caller's code, unknown fails and names the field.
bool readName(const std::map<std::string, std::string>& form, const char* name, const std::vector<CodeName>& names,
              unsigned& code, std::string& error) {
    auto it = form.find(name);
    if (it == form.end()) return true;
    const CodeName* found = findByName(names, it->second);
    if (!found) return host::fail(error, "unknown " + std::string(name) + " '" + it->second + "'");
    code = found->code;
    return true;
}

// Every field formToJob() reads must be listed here, since it refuses all others before reading
// anything. A new setting therefore needs an entry here too.
const std::vector<std::string>& knownFields() {
    static const std::vector<std::string> fields = {
        "type",       "resolution", "zoom",    "left",  "top",        "width",    "height",    "source",
        "brightness", "halftone",   "dropout", "gamma", "correction", "sequence", "sharpness", "mode"};
    return fields;
}

}   // namespace

// Describes the model and its present units so that the page can build its form. The names come
// from the same tables readName() searches, so the page can send a choice back just as it received
// it.
std::string settingsJson(const Bytes& info, const Bytes& d, const ScannerState& state) {
    const bool units = optionUnitGeneration(info);
    // The flatbed is listed unconditionally; the other sources depend on what is installed now.
    std::vector<std::string> types, resolutions, sources = {"\"flatbed\""};
    for (const CodeName& type : dataTypeNames()) types.push_back(jsonString(type.name));
    for (unsigned r : resolutionsOf(info)) resolutions.push_back(std::to_string(r));
    if (state.feederInstalled) sources.push_back("\"feeder\"");
    if (state.transparencyInstalled) sources.push_back("\"transparency\"");
    std::string json = "{";
    json += "\"model\":" + jsonString(modelNameOf(info));
    json += ",\"generation\":" + jsonString(units ? "option-unit" : "earlier");
    json += ",\"base\":" + std::to_string(baseResolutionOf(info));
    json += ",\"minArea\":" + sizeJson(wordAt(info, info::MinAreaWidth), wordAt(info, info::MinAreaHeight));
    json += ",\"outputLimit\":" + sizeJson(wordAt(info, info::OutputWidthLimit), wordAt(info, info::OutputHeightLimit));
    json += ",\"areas\":{\"flatbed\":" +
            sizeJson(wordAt(info, info::FlatbedMaxWidth), wordAt(info, info::FlatbedMaxHeight));
    // An area is given only for an installed unit, so the keys of "areas" match the entries of
    // "sources".
    if (state.feederInstalled)
        json += ",\"feeder\":" + sizeJson(wordAt(info, info::FeederMaxWidth), wordAt(info, info::FeederMaxHeight));
    if (state.transparencyInstalled)
        json += ",\"transparency\":" +
                sizeJson(wordAt(info, info::TransparencyMaxWidth), wordAt(info, info::TransparencyMaxHeight));
    json += "},\"sources\":" + jsonArray(sources);
    json += ",\"types\":" + jsonArray(types);
    json += ",\"resolutions\":" + jsonArray(resolutions);
    json += ",\"zoom\":" + sizeJson(wordAt(info, info::ZoomMin), wordAt(info, info::ZoomMax));
    json += ",\"brightness\":[-3,3]";
    json += ",\"halftones\":" + namesJson(halftoneNames(), halftonesOf(info));
    json += ",\"dropouts\":" + namesJson(dropoutNames(), {0x00, 0x10, 0x20, 0x30});
    json += ",\"gammas\":" + namesJson(gammaNames(), {0x01, 0x02, 0x00, 0x10, 0x20});
    json += ",\"corrections\":" + namesJson(colourCorrectionNames(), {0x80, 0x10, 0x20, 0x40});
    json += ",\"sequences\":[\"line\",\"page\"]";
    // For the earlier generation both keys are present but null, which tells the page that the
    // choice does not exist there.
    json += units ? ",\"sharpness\":[-2,2],\"modes\":[\"normal\",\"fast\"]" : ",\"sharpness\":null,\"modes\":null";
    json += ",\"defaults\":{\"type\":" + jsonString(nameOr(dataTypeNames(), wordAt(d, params::DataType), "full"));
    // The X value stands for both axes here and for the zoom below, as formToJob() writes one
    // number to both.
    json += ",\"resolution\":" + std::to_string(wordAt(d, params::ResolutionX));
    json += ",\"zoom\":" + std::to_string(wordAt(d, params::ZoomX));
    // The byte is read as signed: 0xFD is -3.
    json += ",\"brightness\":" + std::to_string(signedByteAt(d, params::Brightness));
    json += ",\"halftone\":" + jsonString(nameOr(halftoneNames(), byteAt(d, params::Halftone), "a"));
    json += ",\"dropout\":" + jsonString(nameOr(dropoutNames(), byteAt(d, params::Dropout), "none"));
    json += ",\"gamma\":" + jsonString(nameOr(gammaNames(), byteAt(d, params::Gamma), "crt-b"));
    json +=
        ",\"correction\":" + jsonString(nameOr(colourCorrectionNames(), byteAt(d, params::ColourCorrection), "crt"));
    // Only 1 means page; any other value is shown as line. formToJob() reads the default by the
    // same test.
    json += ",\"sequence\":" + jsonString(byteAt(d, params::ColourSequence) == 1 ? "page" : "line");
    json += ",\"sharpness\":" + std::to_string(signedByteAt(d, params::Sharpness));
    json += ",\"mode\":" + jsonString(byteAt(d, params::ScanMode) == 1 ? "fast" : "normal");
    json += "}}";
    return json;
}

// Lays the form over a copy of the scanner's defaults, so parameters the form does not cover keep
// their default value. On failure job may already have its source changed, so the caller must not
// use it.
bool formToJob(const std::map<std::string, std::string>& form, const Bytes& info, const Bytes& defaults,
               JobSettings& job, std::string& error) {
    // Unknown names are refused before anything is read, so a misspelt setting is reported instead
    // of silently scanning with the default.
    for (const auto& field : form) {
        bool known = false;
        for (const std::string& name : knownFields()) known = known || field.first == name;
        if (!known) return host::fail(error, "unknown setting '" + field.first + "'");
    }
    Bytes p = defaults;
    unsigned type = wordAt(p, params::DataType), halftone = byteAt(p, params::Halftone),
             dropout = byteAt(p, params::Dropout);
    unsigned gamma = byteAt(p, params::Gamma), correction = byteAt(p, params::ColourCorrection);
    long resolution = wordAt(p, params::ResolutionX), zoom = wordAt(p, params::ZoomX);
    // The -1 marks a width or height the form did not give. It cannot come from the form, because
    // readInt() accepts nothing below 0 for these two.
    long brightness = 0, sharpness = 0, left = 0, top = 0, width = -1, height = -1;
    // The chain stops at the first bad field, and error names that one. The ranges only make sure
    // that a value fits its word or signed byte; they are wider than what settingsJson() offers,
    // and the model's own limits are not applied here.
    if (!readName(form, "type", dataTypeNames(), type, error) ||
        !readName(form, "halftone", halftoneNames(), halftone, error) ||
        !readName(form, "dropout", dropoutNames(), dropout, error) ||
        !readName(form, "gamma", gammaNames(), gamma, error) ||
        !readName(form, "correction", colourCorrectionNames(), correction, error) ||
        !readInt(form, "resolution", 1, 0xFFFF, resolution, error) || !readInt(form, "zoom", 1, 0xFFFF, zoom, error) ||
        !readInt(form, "brightness", -128, 127, brightness, error) ||
        !readInt(form, "sharpness", -128, 127, sharpness, error) || !readInt(form, "left", 0, 0xFFFF, left, error) ||
        !readInt(form, "top", 0, 0xFFFF, top, error) || !readInt(form, "width", 0, 0xFFFF, width, error) ||
        !readInt(form, "height", 0, 0xFFFF, height, error))
        return false;
    const std::string source = form.count("source") ? form.at("source") : "flatbed";
    if (source == "flatbed")
        job.source = Source::Platen;
    else if (source == "feeder")
        job.source = Source::Feeder;
    else if (source == "transparency")
        job.source = Source::Transparency;
    else
        return host::fail(error, "unknown source '" + source + "'");
    const std::string sequence =
        form.count("sequence") ? form.at("sequence") : (byteAt(p, params::ColourSequence) == 1 ? "page" : "line");
    if (sequence != "line" && sequence != "page") return host::fail(error, "unknown sequence '" + sequence + "'");
    const std::string mode =
        form.count("mode") ? form.at("mode") : (byteAt(p, params::ScanMode) == 1 ? "fast" : "normal");
    if (mode != "normal" && mode != "fast") return host::fail(error, "unknown mode '" + mode + "'");

    setWord(p, params::DataType, type);
    setWord(p, params::ResolutionX, static_cast<unsigned>(resolution));
    setWord(p, params::ResolutionY, static_cast<unsigned>(resolution));
    setByte(p, params::ResolutionLinked, 1);
    setWord(p, params::ZoomX, static_cast<unsigned>(zoom));
    setWord(p, params::ZoomY, static_cast<unsigned>(zoom));
    setByte(p, params::ZoomLinked, 1);
    // The mask stores a negative number as one two's complement byte: -3 becomes 0xFD, which
    // signedByteAt() reads back as -3.
    setByte(p, params::Brightness, static_cast<unsigned>(brightness) & 0xFF);
    setByte(p, params::Sharpness, static_cast<unsigned>(sharpness) & 0xFF);
    setByte(p, params::Halftone, halftone);
    setByte(p, params::Dropout, dropout);
    setByte(p, params::Gamma, gamma);
    setByte(p, params::ColourCorrection, correction);
    setByte(p, params::ColourSequence, sequence == "page" ? 1 : 2);
    setByte(p, params::ScanMode, mode == "fast" ? 1 : 0);
    setByte(p, params::UseFeeder, job.source == Source::Feeder ? 1 : 0);
    setByte(p, params::UseTransparencyUnit, job.source == Source::Transparency ? 1 : 0);
    // A feeder job asks for a run of up to 99 pages in one go; the other sources hold a single
    // page.
    setByte(p, params::PageCount, job.source == Source::Feeder ? FeederRunPages : 1);
    // The extent is worked out from p, so the source, resolution and zoom have to be written
    // before this line.
    const Extent extent = sourceExtent(p, info);
    setWord(p, params::AreaLeft, static_cast<unsigned>(left));
    setWord(p, params::AreaTop, static_cast<unsigned>(top));
    // Without a given width the area runs from left to the edge, rounded down to a multiple of 8:
    // an extent of 1003 with left at 100 leaves 903, which becomes 896. A left beyond the edge
    // gives 0 instead of wrapping around. A width from the form is taken as it is.
    setWord(p, params::AreaWidth,
            width >= 0 ? static_cast<unsigned>(width) : (extent.width > left ? extent.width - left : 0) / 8 * 8);
    // Works like the width but without rounding.
    setWord(p, params::AreaHeight,
            height >= 0 ? static_cast<unsigned>(height) : (extent.height > top ? extent.height - top : 0));
    job.params = p;
    job.format = PageFormat::ScanFile;
    return true;
}

// Settings for one quick colour picture of the source's whole area; everything not set here stays
// as in the defaults.
Bytes previewParams(const Bytes& info, const Bytes& defaults, Source source) {
    Bytes p = defaults;
    const unsigned zoom = source == Source::Transparency ? TransparencyPreviewZoom : PreviewZoom;
    setWord(p, params::DataType, host::output::ImageType::FullColour);
    setWord(p, params::ResolutionX, PreviewResolution);
    setWord(p, params::ResolutionY, PreviewResolution);
    setWord(p, params::ZoomX, zoom);
    setWord(p, params::ZoomY, zoom);
    setByte(p, params::UseFeeder, source == Source::Feeder ? 1 : 0);
    setByte(p, params::UseTransparencyUnit, source == Source::Transparency ? 1 : 0);
    setByte(p, params::PageCount, 1);
    // Asked for only after source, resolution and zoom are in p, as in formToJob(), since the
    // extent is taken from them.
    const Extent extent = sourceExtent(p, info);
    setWord(p, params::AreaLeft, 0);
    setWord(p, params::AreaTop, 0);
    // Rounded down to a multiple of 8 like the default width of a scan: 1003 becomes 1000, so up
    // to seven pixels at the edge are left out.
    setWord(p, params::AreaWidth, extent.width / 8 * 8);
    setWord(p, params::AreaHeight, extent.height);
    return p;
}

}   // namespace serve
