/*
 * Ties a heap-allocated record to each dialog window through a pointer in the window's extra
 * bytes, and picks the control-id table that fits the model. Changes made through setupStateOf
 * last only between createSetupState and destroySetupState.
 */
#include "setup_state.h"

#include <new>

#include "core/window_pointer.h"
#include "models/model_profile.h"

WORD recomputeKey[4];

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

// Call once per record: the stored pointer is overwritten without freeing an earlier one. False
// means no memory, and the window is left untouched.
bool createSetupState(HWND dialog) {
    SetupState* state = new (std::nothrow) SetupState{};
    if (state == nullptr) return false;
    putWindowPointer(dialog, SetupStateOffset, state);
    return true;
}

void destroySetupState(HWND dialog) {
    delete static_cast<SetupState*>(windowPointer(dialog, SetupStateOffset));
    putWindowPointer(dialog, SetupStateOffset, nullptr);
}

bool hasSetupState(HWND dialog) { return windowPointer(dialog, SetupStateOffset) != nullptr; }

SetupState& setupStateOf(HWND dialog) {
    SetupState* state = static_cast<SetupState*>(windowPointer(dialog, SetupStateOffset));
    static SetupState blank;
    if (state != nullptr) return *state;
    // The blank is shared by all windows, so it is cleared on each such call.
    blank = SetupState{};
    return blank;
}
