/*
 * Editing a kept page's scan file: a quarter turn either way, or a crop to
 * a rectangle of its pixels.  The edit writes a new scan file of the same
 * image type, colour table and parameter copy (its resolution, zoom and
 * area size made to fit the new picture), so every writer reads the edited
 * page as it reads a scanned one.  The pixels are moved losslessly, in
 * bands, from a mapping of the source, so a page of any size costs a fixed
 * buffer.
 */
#ifndef HOST_SERVE_SCAN_FILE_EDIT_H
#define HOST_SERVE_SCAN_FILE_EDIT_H

#include <cstdint>
#include <string>

namespace serve {

struct ScanFileEdit {
    enum class Kind { TurnRight, TurnLeft, Crop } kind = Kind::TurnRight;
    // Crop only: the rectangle kept, in the page's pixels, top-left origin.
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

// Writes the edited page to destination (created here, never replacing a
// file); false with why, and no destination left behind.
bool editScanFile(const std::string& source, const std::string& destination, const ScanFileEdit& edit,
                  std::string& error);

}   // namespace serve

#endif
