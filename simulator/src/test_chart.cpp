// The built-in test chart.  Its regions, in inches from the top-left corner:
//   0.5 .. 1.5 down:  eight 1-inch colour patches from 0.25 across: red,
//                     green, blue, cyan, magenta, yellow, black, grey 128;
//   2.0 .. 3.0 down:  sixteen 0.5-inch grey steps from 0.25 across, levels
//                     0, 17, ..., 255 (black to white);
//   3.5 .. 4.5 down:  from 0.25 to 4.25 across, vertical black lines 0.02 in
//                     wide every 0.1 in; from 4.5 to 8.25 across, horizontal
//                     black lines 0.02 in high every 0.1 in;
//   5.0 .. 6.0 down:  a grey ramp from black at 0.25 to white at 8.25 across;
// white everywhere else.  Being a function of position, the chart is sharp at
// every resolution.
#include "simulator/document.h"

namespace simulator {

namespace {

constexpr uint64_t inches(double value) { return uint64_t(value * PositionUnitsPerInch); }

bool within(uint64_t v, uint64_t from, uint64_t to) { return v >= from && v < to; }

Rgb grey(uint8_t level) { return Rgb{level, level, level}; }

Rgb patchColour(uint64_t index) {
    static const Rgb patches[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255}, {0, 255, 255},
                                   {255, 0, 255}, {255, 255, 0}, {0, 0, 0},   {128, 128, 128}};
    return patches[index];
}

}  // namespace

Rgb testChartColour(uint64_t x, uint64_t y) {
    const uint64_t left = inches(0.25);
    if (within(y, inches(0.5), inches(1.5)) && within(x, left, left + inches(8)))
        return patchColour((x - left) / inches(1));
    if (within(y, inches(2.0), inches(3.0)) && within(x, left, left + inches(8)))
        return grey(uint8_t(((x - left) / inches(0.5)) * 17));
    if (within(y, inches(3.5), inches(4.5))) {
        if (within(x, left, inches(4.25)))
            return (x - left) % inches(0.1) < inches(0.02) ? grey(0) : grey(255);
        if (within(x, inches(4.5), inches(8.25)))
            return (y - inches(3.5)) % inches(0.1) < inches(0.02) ? grey(0) : grey(255);
    }
    if (within(y, inches(5.0), inches(6.0)) && within(x, left, inches(8.25)))
        return grey(uint8_t((x - left) * 255 / inches(8)));
    return grey(255);
}

}  // namespace simulator
