/* The KD-7320 model. */
#include "model_profile.h"

// At base resolution 800 the transparency area of 4000 pixels is 5 inches; the resolution list
// needs its count of 24.
const ModelProfile modelProfile = {
    "KD-7320",
    "KD-7320.DLL Ver1.11J",
    OptionUnitGeneration,
    1,
    0,
    {6800, 9360},
    {6800, 9360},
    {4000, 4000},
    0xFFFF,
    {848, 1170},
    800,
    24,
    {50, 60, 72, 75, 80, 90, 100, 120, 133, 144, 150, 160, 175, 180, 200, 216, 240, 300, 320, 360, 400, 480, 600, 800},
    8,
    {212, 292},
    {208, 292},
    true,
};
