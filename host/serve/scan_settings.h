/*
 * An eSCL ScanSettings document turned into a job: first read (anything
 * malformed is the client's mistake, a 400; elements with no meaning
 * here are passed by), then mapped onto a ScanParams
 * block for the model (anything the model cannot do is a 409 with the
 * reason).  The block is then installed, which lets the driver itself
 * have the last word on every field.
 */
#ifndef HOST_SERVE_SCAN_SETTINGS_H
#define HOST_SERVE_SCAN_SETTINGS_H

#include <string>
#include <vector>

#include "scanner_backend.h"

namespace serve {

// Lengths count three-hundredths of an inch, eSCL's unit.
struct EsclScanRequest {
    Source source = Source::Platen;
    std::string colorMode = "RGB24";
    unsigned xResolution = 0, yResolution = 0;   // 0: not given
    bool hasRegion = false;
    unsigned xOffset = 0, yOffset = 0, width = 0, height = 0;
    std::string documentFormat;   // "" when not given
    bool brightnessGiven = false;
    int brightness = 0;
    bool duplex = false;
    std::vector<std::string> ignored;   // elements with no meaning here, as the client named them
};

constexpr unsigned EsclUnitsPerInch = 300;

bool readScanSettings(const std::string& xml, EsclScanRequest& request, std::string& error);

// False with the refusal when the model (or the attached units) cannot do it.
bool buildJobSettings(const EsclScanRequest& request, const Bytes& info, const Bytes& defaults,
                      const ScannerState& state, JobSettings& job, std::string& refusal);

// eSCL colour modes and the driver's image types.
struct ColorModeName {
    const char* name;
    unsigned dataType;
};
const ColorModeName* colorModes(size_t& count);

}   // namespace serve

#endif
