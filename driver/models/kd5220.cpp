/* The KD-5220 model. */
#include "model_profile.h"

// The default area is the flatbed brought down from 400 to 100 dpi: 3424 / 4 = 856, 4640 / 4 =
// 1160.
const ModelProfile modelProfile = {
    "KD-5220",
    "KD-5220.DLL Ver1.11J",
    EarlierGeneration,
    1,
    1,
    {3424, 4640},
    {0, 0},
    {0, 0},
    4096,
    {856, 1160},
    400,
    16,
    {50, 72, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400},
    4,
    {214, 290},
    {208, 290},
    false,
};
