/* The KD-5210 model. */
#include "model_profile.h"

// The count 19 must match the list. The fixed 4096-pixel output limit is narrower than the
// 5104-pixel flatbed.
const ModelProfile modelProfile = {
    "KD-5210",
    "KD-5210.DLL Ver1.11J",
    EarlierGeneration,
    1,
    1,
    {5104, 7016},
    {0, 0},
    {0, 0},
    4096,
    {848, 1169},
    600,
    19,
    {50, 72, 75, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400, 480, 600},
    4,
    {212, 292},
    {208, 292},
    false,
};
