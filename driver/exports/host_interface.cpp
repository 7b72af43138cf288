/*
 * The calls through which the host learns the model and reads or installs
 * parameter blocks.  The blocks' handles themselves are handed out, not
 * copies: the host reads and writes them through those handles.
 */
#include <string.h>

#include "core/blocks.h"
#include "core/library_state.h"
#include "core/result_codes.h"
#include "core/validation.h"
#include "exports.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"
#include "setup/setup_dialog.h"

namespace {

bool copyIntoCurrent(HGLOBAL source) {
    const BYTE* from = static_cast<const BYTE*>(GlobalLock(source));
    if (from == NULL) return false;
    BYTE* to = static_cast<BYTE*>(GlobalLock(library.currentParamsBlock));
    if (to == NULL) {
        GlobalUnlock(source);
        return false;
    }
    memcpy(to, from, ScanParamsSize);
    GlobalUnlock(library.currentParamsBlock);
    GlobalUnlock(source);
    return true;
}

// The installed option units as the scanner reports them: 0 when it cannot be asked.
BYTE installedOptionUnits() {
    if (readStatus(linkBuffers.status) != ResultSuccess) return 0;
    BYTE installed = 0;
    if (linkBuffers.status[StatusFeederState] & UnitInstalled) installed |= OptionUnitFeeder;
    if (linkBuffers.status[StatusTransparencyState] & UnitInstalled) installed |= OptionUnitTransparency;
    return installed;
}

}   // namespace

extern "C" HGLOBAL GETSCANNERINFO(void) {
    if (!ensureBlocks()) return 0;
    if (hasOptionUnits(modelProfile)) {
        library.infoImage[OptionUnitsInstalledOffset] = installedOptionUnits();
        if (!copyInfoImage()) return 0;
    }
    return library.infoBlock;
}

extern "C" WORD SETSCANNERPARMS(HGLOBAL params, HWND owner) {
    if (!ensureBlocks()) return ResultInvalidParams;
    if (!validateParams(params)) return ResultInvalidParams;
    if (!copyIntoCurrent(params)) return ResultInvalidParams;
    if (owner == 0) return ResultSuccess;
    // The dialog writes the current block itself, and only on OK.
    switch (runSetupDialog(owner)) {
    case -1: return ResultNoDialog;
    case IDCANCEL: return ResultCancelled;
    default: return ResultSuccess;
    }
}

extern "C" HGLOBAL GETSCANNERPARMS(WORD which) {
    if (!ensureBlocks()) return 0;
    return which != 0 ? library.currentParamsBlock : library.defaultParamsBlock;
}
