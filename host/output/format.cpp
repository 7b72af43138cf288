/* Format names, extensions and what each format can hold. */
#include "format.h"

#include <cctype>

#include "image_types.h"

namespace host::output {

namespace {

// One table of names serves both lookups, by format name and by file extension, ignoring case.
// Going back, extensionOf and nameOf give the one preferred spelling of each format. The lookups
// set the caller's format only on a match, and formatRefusal answers with an empty string when a
// page type is acceptable.
struct FormatName {
    const char* name;
    Format format;
    bool isExtension;   // also taken as a file extension
};

// Several spellings may share a format. The flag keeps "scan" a name only, so "page.scan" is not
// recognised by its extension.
constexpr FormatName Names[] = {
    {"scan", Format::Scan, false}, {"bmp", Format::Bmp, true},   {"pnm", Format::Pnm, true},
    {"pbm", Format::Pnm, true},    {"pgm", Format::Pnm, true},   {"ppm", Format::Pnm, true},
    {"png", Format::Png, true},    {"tiff", Format::Tiff, true}, {"tif", Format::Tiff, true},
    {"jpeg", Format::Jpeg, true},  {"jpg", Format::Jpeg, true},  {"pdf", Format::Pdf, true},
};

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}   // namespace

bool formatFromName(const std::string& name, Format& format) {
    const std::string wanted = lower(name);
    for (const FormatName& entry : Names)
        if (wanted == entry.name) return format = entry.format, true;
    return false;
}

bool formatFromExtension(const std::string& path, Format& format) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "out.d/page" has no extension, while
    // "out.d/page.TIF" gives "tif". A path ending in a dot gives an empty extension, which matches
    // no entry.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = lower(path.substr(dot + 1));
    for (const FormatName& entry : Names)
        if (entry.isExtension && extension == entry.name) return format = entry.format, true;
    return false;
}

const char* extensionOf(Format format) {
    switch (format) {
    case Format::Scan: return ".bmp";   // a scan file is a bitmap file any viewer opens
    case Format::Bmp: return ".bmp";
    case Format::Pnm: return ".pnm";
    case Format::Png: return ".png";
    case Format::Tiff: return ".tif";
    case Format::Jpeg: return ".jpg";
    case Format::Pdf: return ".pdf";
    }
    return "";
}

const char* nameOf(Format format) {
    switch (format) {
    case Format::Scan: return "scan";
    case Format::Bmp: return "bmp";
    case Format::Pnm: return "pnm";
    case Format::Png: return "png";
    case Format::Tiff: return "tiff";
    case Format::Jpeg: return "jpeg";
    case Format::Pdf: return "pdf";
    }
    return "";
}

bool formatHoldsManyPages(Format format) { return format == Format::Tiff || format == Format::Pdf; }

std::string formatRefusal(Format format, uint16_t dataType) {
    if (format != Format::Jpeg) return "";
    if (dataType == ImageType::Mono)
        return "JPEG cannot hold a monochrome page; scan in grey or full colour, or choose PNG, TIFF or PDF";
    // Any colour type but full colour is a palette: 0x0102 has a bit in the high byte and is
    // refused, 0x0108 is let through, and grey 0x0008 has no colour bit at all.
    if ((dataType & ImageType::ColourBits) != 0 && dataType != ImageType::FullColour)
        return "JPEG cannot hold a palette page (8, 64 or 256 colours); scan in full colour or grey, or choose "
               "PNG, TIFF or PDF";
    return "";
}

}   // namespace host::output
