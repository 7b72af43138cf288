/* The formats the server delivers, by their media types. */
#include "scanner_backend.h"

namespace serve {

// Translates a PageFormat to its media type and back, and to the format of the output library. The
// way back compares with mediaTypeOf, so both directions agree.
const char* mediaTypeOf(PageFormat format) {
    switch (format) {
    case PageFormat::Pdf: return "application/pdf";
    case PageFormat::Jpeg: return "image/jpeg";
    case PageFormat::Png: return "image/png";
    case PageFormat::ScanFile: return "application/octet-stream";
    }
    return "application/octet-stream";
}

bool formatFromMediaType(const std::string& type, PageFormat& format) {
    // ScanFile is left out, so application/octet-stream is not accepted. The match is exact, and
    // format stays unchanged when nothing fits.
    for (PageFormat candidate : {PageFormat::Pdf, PageFormat::Jpeg, PageFormat::Png})
        if (type == mediaTypeOf(candidate)) return format = candidate, true;
    return false;
}

host::output::Format outputFormatOf(PageFormat format) {
    switch (format) {
    case PageFormat::Pdf: return host::output::Format::Pdf;
    case PageFormat::Jpeg: return host::output::Format::Jpeg;
    case PageFormat::Png: return host::output::Format::Png;
    case PageFormat::ScanFile: return host::output::Format::Scan;
    }
    return host::output::Format::Pdf;
}

}   // namespace serve
