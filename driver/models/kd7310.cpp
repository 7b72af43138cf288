/* The KD-7310 model. */
#include "model_profile.h"

// The feeder takes the full flatbed area; the transparency unit covers 3000 / 600 = 5 inches each
// way.
const ModelProfile modelProfile = {
    "KD-7310",
    "KD-7310.DLL Ver1.11J",
    OptionUnitGeneration,
    2,
    1,
    {5104, 7016},
    {5104, 7016},
    {3000, 3000},
    0xFFFF,
    {848, 1169},
    600,
    23,
    {50, 60, 72, 75, 80, 90, 100, 120, 133, 144, 150, 160, 175, 180, 200, 216, 240, 300, 320, 360, 400, 480, 600},
    8,
    {212, 292},
    {208, 292},
    false,
};
