// Model table of the virtual scanner.
#include "simulator/model.h"

#include <algorithm>

namespace simulator {

namespace {

// Answers which models exist and which resolutions each takes. models() builds one table at its
// first call and keeps it until the program ends, so the pointer from findModel stays valid and
// callers share the same entry. That entry is what acceptsResolution searches, while modelNames
// gives the names in table order.
std::vector<uint16_t> optionUnitResolutions() {
    return {50,  60,  72,  75,  80,  90,  100, 120, 133, 144, 150, 160,
            175, 180, 200, 216, 240, 300, 320, 360, 400, 480, 600};
}

const std::vector<ModelConstants>& models() {
    static const std::vector<ModelConstants> table = [] {
        std::vector<ModelConstants> t;
        t.push_back({"KD-7310",
                     Generation::OptionUnit,
                     600,
                     optionUnitResolutions(),
                     {5104, 7016},
                     {5104, 7016},
                     {3000, 3000}});
        // A copy extended by 800, the largest value, so the list stays ascending and the KD-7310's
        // is untouched.
        std::vector<uint16_t> with800 = optionUnitResolutions();
        with800.push_back(800);
        t.push_back({"KD-7320", Generation::OptionUnit, 800, with800, {6800, 9360}, {6800, 9360}, {4000, 4000}});
        // Lacks 60, 133, 175 and 216 of the shared list, so it is written out in full.
        t.push_back({"KD-5210",
                     Generation::Earlier,
                     600,
                     {50, 72, 75, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400, 480, 600},
                     {5104, 7016},
                     {},
                     {}});
        t.push_back({"KD-5220",
                     Generation::Earlier,
                     400,
                     {50, 72, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400},
                     {3424, 4640},
                     {},
                     {}});
        return t;
    }();
    return table;
}

}   // namespace

// The name must match exactly, case included; otherwise the result is null.
const ModelConstants* findModel(const std::string& name) {
    for (const ModelConstants& m : models())
        if (m.name == name) return &m;
    return nullptr;
}

std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    for (const ModelConstants& m : models()) names.push_back(m.name);
    return names;
}

// No rounding to a neighbour: 75 passes for the KD-5210 but not for the KD-5220.
bool acceptsResolution(const ModelConstants& model, uint16_t dpi) {
    return std::find(model.resolutions.begin(), model.resolutions.end(), dpi) != model.resolutions.end();
}

}   // namespace simulator
