/*
 * The output formats by name and by file extension, and which image types
 * each can hold.
 */
#ifndef HOST_OUTPUT_FORMAT_H
#define HOST_OUTPUT_FORMAT_H

#include <cstdint>
#include <string>

namespace host::output {

enum class Format { Scan, Bmp, Pnm, Png, Tiff, Jpeg, Pdf };

// "scan","bmp","pnm","png","tiff","jpeg","pdf" (+ "pbm","pgm","ppm","tif","jpg"), any case.
bool formatFromName(const std::string& name, Format& format);
// By the path's extension, the same names with a dot (".scan" is no extension of ours).
bool formatFromExtension(const std::string& path, Format& format);
const char* extensionOf(Format format);     // ".pnm", ".tif", ".jpg", ...
const char* nameOf(Format format);          // "pnm", "tiff", "jpeg", ...
bool formatHoldsManyPages(Format format);   // Tiff, Pdf
// An empty string when the format can take the page, else why not ("JPEG cannot hold a monochrome page; ...").
std::string formatRefusal(Format format, uint16_t dataType);

}   // namespace host::output

#endif
