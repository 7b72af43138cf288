/*
 * The web page's scan settings: what the model offers (as JSON for the
 * page), and a submitted form turned into a ScanParams block.  The page
 * offers every setting of the block, with only the values the model
 * allows; the driver validates the block as for every other way in.
 */
#ifndef HOST_SERVE_WEB_SETTINGS_H
#define HOST_SERVE_WEB_SETTINGS_H

#include <map>
#include <string>

#include "scanner_backend.h"

namespace serve {

// The model's settings and limits as a JSON object.
std::string settingsJson(const Bytes& info, const Bytes& defaults, const ScannerState& state);

// False with why for a form that is not a scan request (a 400); the block
// still goes to the driver, which has the last word (a 409).
bool formToJob(const std::map<std::string, std::string>& form, const Bytes& info, const Bytes& defaults,
               JobSettings& job, std::string& error);

// The block of the preview: the whole source at 50 dpi, zoom 50 % (80 % on the transparency unit).
Bytes previewParams(const Bytes& info, const Bytes& defaults, Source source);

}   // namespace serve

#endif
