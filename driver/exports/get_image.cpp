/*
 * GETIMAGE: one page into a scan file.  The page counter moves, the free
 * space is checked against the estimate, the option unit is switched as
 * the page needs it, and the page scan runs with the locked current block.
 */
#include "core/blocks.h"
#include "core/disk_space.h"
#include "core/guards.h"
#include "core/library_state.h"
#include "core/page_counter.h"
#include "core/scan_params.h"
#include "core/validation.h"
#include "exports.h"
#include "link/command_protocol.h"
#include "link/device_channel.h"
#include "models/model_profile.h"
#include "scan/page_scan.h"

namespace {

bool usesOptionUnit(const BYTE* params) {
    return params[UseFeederOffset] == 1 || params[UseTransparencyUnitOffset] == 1;
}

// Before the page: the unit the page needs on, or an installed one off.
ResultCode prepareOptionUnit(const BYTE* params) {
    if (usesOptionUnit(params)) return setOptionUnit(true);
    ResultCode result = readStatus(linkBuffers.status);
    if (result != ResultSuccess) return result;
    if ((linkBuffers.status[StatusFeederState] & UnitInstalled) ||
        (linkBuffers.status[StatusTransparencyState] & UnitInstalled))
        return setOptionUnit(false);
    return ResultSuccess;
}

bool switchesOffAfter(ResultCode result) {
    switch (result) {
    case ResultSuccess:
    case ResultInvalidParams:
    case ResultScannerRefused:
    case ResultFileCreate:
    case ResultFileIo:
    case ResultCancelled: return true;
    default: return false;
    }
}

ResultCode scanPage(LPCSTR path, HWND window, WORD nextPage, const BYTE* params) {
    if (!countPage(nextPage, params[PageCountOffset])) return ResultPageBeyondCount;
    if (!checkDiskSpace(path, estimateFileSize(params))) return ResultDiskFull;
    bool optionUnits = hasOptionUnits(modelProfile);
    if (optionUnits) {
        ResultCode prepared = prepareOptionUnit(params);
        if (prepared != ResultSuccess) return prepared;
    }
    ResultCode result = runPageScan(path, window, nextPage, params);
    if (optionUnits && usesOptionUnit(params) && switchesOffAfter(result)) {
        ResultCode off = setOptionUnit(false);
        if (off != ResultSuccess) result = off;
    }
    return result;
}

}   // namespace

extern "C" WORD GETIMAGE(LPCSTR path, HWND window, WORD nextPage) {
    loadDeviceName();
    if (!ensureBlocks()) return ResultNoMemory;
    GlobalLockGuard current(library.currentParamsBlock);
    if (current.bytes() == NULL) return ResultNoMemory;
    // The host holds the block's handle and may have written it since it
    // was validated: a block that does not pass is not scanned.
    if (!paramsAcceptable(current.bytes())) return ResultInvalidParams;
    return scanPage(path, window, nextPage, current.bytes());
}
