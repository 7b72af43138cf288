/* The twenty static colours: the sixteen VGA colours and four of the old platform's own. */
#include "default_palette.h"

namespace platform {
namespace gdi {

std::vector<PALETTEENTRY> defaultPaletteEntries() {
    static const BYTE colours[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    std::vector<PALETTEENTRY> entries;
    for (const auto& c : colours) entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return entries;
}

}   // namespace gdi
}   // namespace platform
