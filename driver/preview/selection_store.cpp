// The selections of the live preview controls, one each (selection_store.h).
#include "selection_store.h"

#include <map>

namespace {

// The platform offers no window properties and the class's 8 extra bytes
// hold the picture's word and too little beside it, so the selections are
// kept here, one per live control, keyed by its handle.
std::map<HWND, ImageSelection> selections;

}   // namespace

ImageSelection* imageSelectionOf(HWND control) {
    auto found = selections.find(control);
    return found == selections.end() ? nullptr : &found->second;
}

void keepImageSelection(HWND control) { selections[control] = ImageSelection{}; }

void dropImageSelection(HWND control) { selections.erase(control); }
