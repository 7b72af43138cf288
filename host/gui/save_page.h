/*
 * Saving the last page in the host tool's formats, chosen by the file name's
 * extension: the driver's scan file as it is (.scan), the plain bitmap
 * FILECONVERT made (.bmp), or a document written by host/output (PNM, PNG,
 * TIFF, JPEG, PDF) from the scan file.  The file appears only when it is
 * complete: it is written beside its place and renamed there.
 */
#ifndef HOST_GUI_SAVE_PAGE_H
#define HOST_GUI_SAVE_PAGE_H

#include <string>

#include "platform.h"

namespace host {
namespace gui {

// False with a reason in English.
bool savePage(const std::string& scanFile, const std::string& bitmapFile, const std::string& destination,
              std::string& error);

// The Save As window: a file name to type, OK or Return saves, Cancel or
// Escape does not.  Runs modally over the owner; false when cancelled.
bool askFileName(HWND owner, HINSTANCE instance, std::string& name);

}  // namespace gui
}  // namespace host

#endif
