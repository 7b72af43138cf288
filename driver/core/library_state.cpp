/* The library's state, with the model's images filled in at load time. */
#include "library_state.h"

#include "models/model_profile.h"

namespace {

LibraryState initialState() {
    LibraryState state = {};
    buildInfoImage(modelProfile, state.infoImage);
    buildDefaultParamsImage(modelProfile, state.defaultParamsImage);
    return state;
}

}   // namespace

LibraryState library = initialState();
