/* Creation, filling and release of the library's global blocks. */
#include "blocks.h"

#include <string.h>

#include "library_state.h"
#include "platform.h"

namespace {

// Takes the handle by reference and zeroes it even when the lock fails, so a repeated call returns
// at once.
void releaseBlock(HGLOBAL& block) {
    if (block == 0) return;
    // A block that can no longer be locked is not ours to free any more.
    if (GlobalLock(block) != NULL) {
        // The lock served only as a test of the handle; it is undone before the block is freed.
        GlobalUnlock(block);
        GlobalFree(block);
    }
    block = 0;
}

}   // namespace

bool copyInfoImage() {
    BYTE* info = static_cast<BYTE*>(GlobalLock(library.infoBlock));
    if (info == NULL) return false;
    memcpy(info, library.infoImage, ScannerInfoSize);
    GlobalUnlock(library.infoBlock);
    return true;
}

bool resetParamBlocks() {
    BYTE* defaults = static_cast<BYTE*>(GlobalLock(library.defaultParamsBlock));
    if (defaults == NULL) return false;
    // Both blocks are locked before either is written, so a failed lock leaves the contents of
    // both as they were.
    BYTE* current = static_cast<BYTE*>(GlobalLock(library.currentParamsBlock));
    if (current == NULL) {
        GlobalUnlock(library.defaultParamsBlock);
        return false;
    }
    memcpy(defaults, library.defaultParamsImage, ScanParamsSize);
    memcpy(current, library.defaultParamsImage, ScanParamsSize);
    GlobalUnlock(library.currentParamsBlock);
    GlobalUnlock(library.defaultParamsBlock);
    return true;
}

bool ensureBlocks() {
    if (library.infoBlock == 0) {
        library.infoBlock = GlobalAlloc(GMEM_MOVEABLE, ScannerInfoSize);
        if (library.infoBlock == 0) return false;
        if (!copyInfoImage()) return false;
    }
    // With both blocks present their contents stay untouched, so repeated calls keep the current
    // parameters.
    if (library.defaultParamsBlock != 0 && library.currentParamsBlock != 0) return true;
    if (library.defaultParamsBlock == 0) {
        library.defaultParamsBlock = GlobalAlloc(GMEM_MOVEABLE, ScanParamsSize);
        if (library.defaultParamsBlock == 0) return false;
    }
    // If this allocation fails, the default block stays in the library state; the next call then
    // allocates only the current one and fills both.
    if (library.currentParamsBlock == 0) {
        library.currentParamsBlock = GlobalAlloc(GMEM_MOVEABLE, ScanParamsSize);
        if (library.currentParamsBlock == 0) return false;
    }
    // Both are reset, also when only one of them was missing.
    return resetParamBlocks();
}

// Every handle is 0 afterwards, so a later ensureBlocks creates and fills the three working blocks
// anew; the preview is not re-created there.
void releaseBlocks() {
    releaseBlock(library.infoBlock);
    releaseBlock(library.defaultParamsBlock);
    releaseBlock(library.currentParamsBlock);
    releaseBlock(library.retainedPreview);
}
