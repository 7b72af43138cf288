/*
 * Saving a kept page, or all of them, in the host tool's formats, chosen by the file name's
 * extension: the driver's scan file as it is (.scan), a plain bitmap made by
 * HDRTRIM (.bmp), or a document written by host/output (PNM, PNG, TIFF,
 * JPEG, PDF), through the same writers and placement as a scan job's pages:
 * the file appears only when it is complete (written beside its place and
 * renamed there), and a device or FIFO is written into, never replaced.
 */
#ifndef HOST_GUI_SAVE_PAGE_H
#define HOST_GUI_SAVE_PAGE_H

#include <functional>
#include <string>
#include <vector>

#include "platform.h"

namespace host {
namespace gui {

// False with a reason in English.  A PDF gets a text layer read in
// textLanguages ("eng+jpn") unless that is empty; reading(percent) is called
// while the text is read.
bool savePage(const std::string& scanFile, const std::string& destination, std::string& error,
              const std::string& textLanguages = "", const std::function<void(unsigned)>& reading = nullptr);
// Every page, in order, into one document (a format that holds many pages:
// .pdf, .tif); false with a reason, and nothing is placed.
bool savePages(const std::vector<std::string>& scanFiles, const std::string& destination, std::string& error,
               const std::string& textLanguages = "", const std::function<void(unsigned)>& reading = nullptr);

// The text languages of a searchable PDF as the Save As window offers it.
constexpr const char* SearchableLanguages = "eng+jpn";

// The Save As window: a file name to type, whether a PDF is to be
// searchable (its English and Japanese text read), OK or Return saves,
// Cancel or Escape does not.  Runs modally over the owner; false when
// cancelled.  `label` (when given) says which names it takes.
bool askFileName(HWND owner, HINSTANCE instance, std::string& name, bool& searchable, const char* label = nullptr);

}   // namespace gui
}   // namespace host

#endif
