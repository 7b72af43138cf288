/*
 * A scan file written out as PNG, row by row: the rows are read from the
 * bottom-up file in small groups from the end, so memory stays bounded
 * whatever the page size.  Palette types keep their indices (a PNG palette
 * of the file's colour table, at the file's bit depth); full colour becomes
 * 8-bit RGB.
 */
#ifndef HOST_PNG_EXPORT_H
#define HOST_PNG_EXPORT_H

#include <string>

namespace host {

// False with a reason; a partly written destination is removed.
bool exportPng(const std::string& scanFile, const std::string& destination, std::string& error);

}  // namespace host

#endif
