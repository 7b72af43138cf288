#include "setup_state.h"

#include "models/model_profile.h"

SetupState setupState;

namespace {

const SetupControlIds optionUnitIds = {
    150, 151, 152, 153, 154, 155, 101, 102, 104, 106, 156, 157, 158, 159, 160, 161, 162,
    163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 3,   4,
};

const SetupControlIds earlierIds = {
    150, 151, 152, 153, 154, 0,   102, 104, 108, 202, 201, 200, 0,   0,   155, 156, 157,
    158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 170, 172, 173, 174, 171, 0,
};

}   // namespace

const SetupControlIds& setupIds() { return hasOptionUnits(modelProfile) ? optionUnitIds : earlierIds; }
