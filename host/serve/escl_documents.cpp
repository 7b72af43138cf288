/* Writing the eSCL documents with pugixml. */
#include "escl_documents.h"

#include <pugixml.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "scan_settings.h"

namespace serve {

using namespace host;

namespace {

constexpr const char* ScanNamespace = "http://schemas.hp.com/imaging/escl/2011/05/03";
constexpr const char* PwgNamespace = "http://www.pwg.org/schemas/2010/12/sm";
// The transparency unit has no element of its own in eSCL; it is offered
// under this scanner's own namespace so that ordinary clients pass it by.
constexpr const char* KdNamespace = "urn:kdscan:escl";

// Returns the new element's handle, so calls can be nested: add(add(a, "b"), "c") puts c inside b
// inside a. An empty text still produces the element, only without content; a missing serial
// number, for example, leaves an empty pwg:SerialNumber rather than none.
pugi::xml_node add(pugi::xml_node parent, const char* name, const std::string& text = "") {
    pugi::xml_node node = parent.append_child(name);
    if (!text.empty()) node.text().set(text.c_str());
    return node;
}

// Both prefixes are declared on the top element, so everything added below it can use scan: and
// pwg: names. The kd prefix is not among them: a caller that writes a kd: element has to declare
// it on the returned node itself.
pugi::xml_node root(pugi::xml_document& document, const char* name) {
    pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node top = document.append_child(name);
    top.append_attribute("xmlns:scan") = ScanNamespace;
    top.append_attribute("xmlns:pwg") = PwgNamespace;
    return top;
}

// Saves through a string stream with two-space indentation. The document already holds the
// declaration node made by root, so pugixml does not put a second one in front.
std::string text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Base-resolution pixels to three-hundredths of an inch, down (a maximum) or up (a minimum).
unsigned toEsclUnits(unsigned pixels, unsigned base, bool roundUp) {
    // A block with no base resolution would otherwise divide by zero; the size then reads as 0.
    if (base == 0) return 0;
    // Multiplying before dividing keeps the fraction until the last step. With 300 units to the
    // inch, 101 pixels at a base of 1200 are 30300 / 1200 = 25.25 units: 25 when rounding down,
    // and (30300 + 1199) / 1200 = 26 when rounding up.
    return (pixels * EsclUnitsPerInch + (roundUp ? base - 1 : 0)) / base;
}

// The formats a colour mode's pages can be written in.
std::vector<PageFormat> formatsFor(unsigned dataType) {
    // An empty refusal means the writer accepts the page. The formats are tried in one fixed
    // order, which matters to addSettingProfiles: it compares these vectors whole, and the same
    // formats in another order would count as a different set.
    std::vector<PageFormat> formats;
    for (PageFormat format : {PageFormat::Pdf, PageFormat::Jpeg, PageFormat::Png})
        if (host::output::formatRefusal(outputFormatOf(format), static_cast<uint16_t>(dataType)).empty())
            formats.push_back(format);
    return formats;
}

// A client may combine any mode, format and resolution found in one profile, so the caller must
// pass only modes that can all be written in each format of formatList.
void addProfile(pugi::xml_node profiles, const std::vector<const char*>& modeNames,
                const std::vector<PageFormat>& formatList, const Bytes& info) {
    pugi::xml_node profile = add(profiles, "scan:SettingProfile");
    pugi::xml_node modes = add(profile, "scan:ColorModes");
    for (const char* name : modeNames) add(modes, "scan:ColorMode", name);
    pugi::xml_node formats = add(profile, "scan:DocumentFormats");
    // Each media type goes out under both element names, so a client that reads only one of them
    // still finds it.
    for (PageFormat format : formatList) {
        add(formats, "pwg:DocumentFormat", mediaTypeOf(format));
        add(formats, "scan:DocumentFormatExt", mediaTypeOf(format));
    }
    pugi::xml_node discrete = add(add(profile, "scan:SupportedResolutions"), "scan:DiscreteResolutions");
    // X and Y always carry the same value: the discrete list offers square resolutions only.
    for (unsigned dpi : resolutionsOf(info)) {
        pugi::xml_node resolution = add(discrete, "scan:DiscreteResolution");
        add(resolution, "scan:XResolution", std::to_string(dpi));
        add(resolution, "scan:YResolution", std::to_string(dpi));
    }
    add(add(profile, "scan:ColorSpaces"), "scan:ColorSpace", "sRGB");
}

// One profile per set of formats, so that every mode and format a profile
// lists together can be scanned: a one-bit page has no JPEG (the writers
// refuse it), so BlackAndWhite1 stands in a profile of its own without it.
void addSettingProfiles(pugi::xml_node caps, const Bytes& info) {
    pugi::xml_node profiles = add(caps, "scan:SettingProfiles");
    // Each entry pairs a format set with the modes that share it, in the order the sets first turn
    // up. Three modes with the sets {Pdf, Png}, {Pdf, Jpeg, Png} and {Pdf, Jpeg, Png} end as two
    // entries, the second holding two modes.
    std::vector<std::pair<std::vector<PageFormat>, std::vector<const char*>>> groups;
    size_t count = 0;
    // This call also sets count, so it has to come before the loop.
    const ColorModeName* table = colorModes(count);
    for (size_t i = 0; i < count; ++i) {
        const std::vector<PageFormat> formats = formatsFor(table[i].dataType);
        // A mode that no writer accepts is left out; it would otherwise get a profile without
        // formats.
        if (formats.empty()) continue;
        auto group = groups.begin();
        while (group != groups.end() && group->first != formats) ++group;
        // Inserting can move the vector's storage, so the iterator is taken again from insert's
        // result before it is used below.
        if (group == groups.end()) group = groups.insert(groups.end(), {formats, {}});
        group->second.push_back(table[i].name);
    }
    for (const auto& group : groups) addProfile(profiles, group.second, group.first, info);
}

// Shared by the three sources, which differ only in the element name and the maximum size. The
// minimum area, profiles, intents and resolutions come out the same for each.
void addInputCaps(pugi::xml_node parent, const char* name, const Bytes& info, Source source) {
    const unsigned base = baseResolutionOf(info);
    const SourceSize size = sourceSizeOf(info, source);
    pugi::xml_node caps = add(parent, name);
    // Minimums are rounded up and maximums (in sourceSizeOf) down, so the stated range never
    // reaches past what the information block allows.
    add(caps, "scan:MinWidth", std::to_string(toEsclUnits(wordAt(info, info::MinAreaWidth), base, true)));
    add(caps, "scan:MaxWidth", std::to_string(size.width));
    add(caps, "scan:MinHeight", std::to_string(toEsclUnits(wordAt(info, info::MinAreaHeight), base, true)));
    add(caps, "scan:MaxHeight", std::to_string(size.height));
    add(caps, "scan:MaxScanRegions", "1");
    addSettingProfiles(caps, info);
    pugi::xml_node intents = add(caps, "scan:SupportedIntents");
    for (const char* intent : {"Document", "TextAndGraphic", "Photo", "Preview"}) add(intents, "scan:Intent", intent);
    add(caps, "scan:MaxOpticalXResolution", std::to_string(base));
    add(caps, "scan:MaxOpticalYResolution", std::to_string(base));
    for (const char* margin :
         {"scan:RiskyLeftMargin", "scan:RiskyRightMargin", "scan:RiskyTopMargin", "scan:RiskyBottomMargin"})
        add(caps, margin, "0");
}

}   // namespace

// Starts from the flatbed's extents and replaces them for the other two sources, so any other
// value of source gets the flatbed's size. A base resolution of 0 makes both extents 0.
SourceSize sourceSizeOf(const Bytes& info, Source source) {
    const unsigned base = baseResolutionOf(info);
    unsigned w = wordAt(info, info::FlatbedMaxWidth), h = wordAt(info, info::FlatbedMaxHeight);
    // The comma joins both assignments into one statement, so the if governs width and height
    // together.
    if (source == Source::Feeder) w = wordAt(info, info::FeederMaxWidth), h = wordAt(info, info::FeederMaxHeight);
    if (source == Source::Transparency)
        w = wordAt(info, info::TransparencyMaxWidth), h = wordAt(info, info::TransparencyMaxHeight);
    return {toEsclUnits(w, base, false), toEsclUnits(h, base, false)};
}

// The feeder and transparency sections depend on the state passed in, not on the information
// block, so the document changes when a unit is attached or removed.
std::string capabilitiesDocument(const Bytes& info, const ScannerIdentity& identity, const ScannerState& state) {
    pugi::xml_document document;
    pugi::xml_node top = root(document, "scan:ScannerCapabilities");
    add(top, "pwg:Version", EsclVersion);
    add(top, "pwg:MakeAndModel", identity.makeAndModel);
    add(top, "pwg:SerialNumber", identity.serialNumber);
    add(top, "scan:UUID", identity.uuid);
    add(top, "scan:AdminURI", identity.adminUrl);
    addInputCaps(add(top, "scan:Platen"), "scan:PlatenInputCaps", info, Source::Platen);
    if (state.feederInstalled) {
        pugi::xml_node adf = add(top, "scan:Adf");
        addInputCaps(adf, "scan:AdfSimplexInputCaps", info, Source::Feeder);
        add(adf, "scan:FeederCapacity", "50");
        add(add(adf, "scan:AdfOptions"), "scan:AdfOption", "DetectPaperLoaded");
    }
    if (state.transparencyInstalled) {
        // The kd prefix is declared only when a kd: element follows. Adding the attribute after
        // other children is fine, since attributes are kept apart from child elements.
        top.append_attribute("xmlns:kd") = KdNamespace;
        // The wrapper is a kd: element, but the capabilities inside keep the platen's element name
        // and layout, with the transparency unit's own extents.
        addInputCaps(add(top, "kd:Transparency"), "scan:PlatenInputCaps", info, Source::Transparency);
    }
    pugi::xml_node brightness = add(top, "scan:BrightnessSupport");
    add(brightness, "scan:Min", "-3");
    add(brightness, "scan:Max", "3");
    add(brightness, "scan:Normal", "0");
    add(brightness, "scan:Step", "1");
    return text(document);
}

// Processing outranks a fault: while a job runs the state is Processing and the fault text is held
// back, even when fault is not empty.
std::string statusDocument(bool processing, const std::string& fault, const ScannerState& state,
                           const std::vector<JobSummary>& jobs) {
    pugi::xml_document document;
    pugi::xml_node top = root(document, "scan:ScannerStatus");
    add(top, "pwg:Version", EsclVersion);
    // A page the scanner failed stops it until a job is tried again (a jam shows in AdfState alone,
    // since the document table still works).
    add(top, "pwg:State", processing ? "Processing" : fault.empty() ? "Idle" : "Stopped");
    // The same condition as the Stopped state above, so a reason and message never accompany Idle
    // or Processing.
    if (!processing && !fault.empty()) {
        add(add(top, "pwg:StateReasons"), "pwg:StateReason", "ErrorsDetected");
        top.append_attribute("xmlns:kd") = KdNamespace;
        add(top, "kd:StateMessage", fault);
    }
    // Without a feeder the element is left out altogether. A jam is tested before emptiness, so a
    // feeder that is both jammed and empty reports the jam.
    if (state.feederInstalled)
        add(top, "scan:AdfState",
            state.feederJammed  ? "ScannerAdfJam"
            : state.feederEmpty ? "ScannerAdfEmpty"
                                : "ScannerAdfLoaded");
    // Written even when there are no jobs, as an empty list; entries keep the order of the jobs
    // passed in.
    pugi::xml_node list = add(top, "scan:Jobs");
    for (const JobSummary& job : jobs) {
        pugi::xml_node entry = add(list, "scan:JobInfo");
        add(entry, "pwg:JobUri", job.uri);
        add(entry, "pwg:JobUuid", job.uuid);
        add(entry, "scan:Age", std::to_string(job.ageSeconds));
        add(entry, "pwg:ImagesCompleted", std::to_string(job.imagesCompleted));
        add(entry, "pwg:ImagesToTransfer", std::to_string(job.imagesToTransfer));
        add(entry, "pwg:JobState", job.state);
        pugi::xml_node reasons = add(entry, "pwg:JobStateReasons");
        for (const std::string& reason : job.reasons) add(reasons, "pwg:JobStateReason", reason);
    }
    return text(document);
}

// Width, height and line length come from the page as scanned, not from what the job requested.
std::string imageInfoDocument(const JobSummary& job, const ScannedPage& page) {
    pugi::xml_document document;
    pugi::xml_node top = root(document, "scan:ScanImageInfo");
    add(top, "pwg:JobUri", job.uri);
    add(top, "pwg:JobUuid", job.uuid);
    add(top, "scan:ActualWidth", std::to_string(page.width));
    add(top, "scan:ActualHeight", std::to_string(page.height));
    add(top, "scan:ActualBytesPerLine", std::to_string(page.bytesPerLine));
    return text(document);
}

}   // namespace serve
