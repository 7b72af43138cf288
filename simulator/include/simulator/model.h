// The fixed constants of each scanner model the virtual scanner can play:
// its command generation, the resolutions it accepts and the physical size
// of each document source.  The scanner keeps its own copy of these figures
// rather than sharing the driver's, so that a wrong constant on either side
// shows up as a disagreement on the wire.
#ifndef SIMULATOR_MODEL_H
#define SIMULATOR_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

enum class Generation { OptionUnit, Earlier };

// A document source's extent in pixels at the model's base resolution.
struct SourceExtent {
    uint32_t width = 0;
    uint32_t height = 0;
    bool exists() const { return width != 0 && height != 0; }
};

struct ModelConstants {
    std::string name;
    Generation generation = Generation::OptionUnit;
    uint16_t baseResolution = 600;
    std::vector<uint16_t> resolutions;
    SourceExtent flatbed;
    SourceExtent feeder;
    SourceExtent transparency;
};

// The constants of a model by name ("KD-7310" ...); null for an unknown name.
const ModelConstants* findModel(const std::string& name);
// Names of every model, for help texts and errors.
std::vector<std::string> modelNames();

bool acceptsResolution(const ModelConstants& model, uint16_t dpi);

}   // namespace simulator

#endif
