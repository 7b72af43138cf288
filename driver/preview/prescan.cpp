/*
 * The prescan: the scanner link as a page scan uses it, but into a picture
 * in memory instead of a file, with the setup dialog as the window that
 * owns every message and whose Cancel stops the run.
 */
#include "prescan.h"

#include "colour/dib_palette.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "link/command_protocol.h"
#include "link/device_channel.h"
#include "link/messages.h"
#include "models/model_profile.h"
#include "prescan_build.h"
#include "prescan_colours.h"
#include "prescan_exchange.h"
#include "prescan_picture.h"
#include "prescan_pump.h"
#include "prescan_receive.h"

namespace {

const UINT MessageStyle = MB_OK | MB_ICONEXCLAMATION;

bool usesFeeder(const BYTE* params) { return params[UseFeederOffset] == 1; }
bool usesTransparencyUnit(const BYTE* params) { return params[UseTransparencyUnitOffset] == 1; }

ResultCode reported(HWND dialog, ResultCode code) {
    reportResult(dialog, code);
    return code;
}

ResultCode shown(HWND dialog, UINT message, ResultCode code) {
    showMessage(dialog, MessageStyle, message);
    return code;
}

// The chosen unit installed and switched on, or an installed unit that the
// preview does not use switched off.
ResultCode prepareOptionUnit(const BYTE* params, HWND dialog) {
    const BYTE* status = linkBuffers.status;
    ResultCode result = readStatus(linkBuffers.status);
    if (result != ResultSuccess) return reported(dialog, result);
    if (usesFeeder(params) || usesTransparencyUnit(params)) {
        if (usesFeeder(params) && !(status[StatusFeederState] & UnitInstalled))
            return shown(dialog, MessageFeederNotReady, ResultFeederNotReady);
        if (usesTransparencyUnit(params) && !(status[StatusTransparencyState] & UnitInstalled))
            return shown(dialog, MessageTransparencyNotReady, ResultTransparencyNotReady);
        result = setOptionUnit(true);
    } else if ((status[StatusFeederState] | status[StatusTransparencyState]) & UnitInstalled) {
        result = setOptionUnit(false);
    }
    return result == ResultSuccess ? result : reported(dialog, result);
}

// After the download the chosen unit must be ready and free of error.
ResultCode checkUnitReady(const BYTE* params, HWND dialog) {
    ResultCode result = readStatus(linkBuffers.status);
    if (result != ResultSuccess) return reported(dialog, result);
    if (usesFeeder(params) && !unitUsable(linkBuffers.status[StatusFeederState]))
        return shown(dialog, MessageFeederNotReady, ResultFeederNotReady);
    if (usesTransparencyUnit(params) && !unitUsable(linkBuffers.status[StatusTransparencyState]))
        return shown(dialog, MessageTransparencyNotReady, ResultTransparencyNotReady);
    return ResultSuccess;
}

ResultCode prepareScanner(const BYTE* params, HWND dialog) {
    if (!hasOptionUnits(modelProfile)) {
        // No status query and no option units: the settings are all there is.
        ResultCode result = downloadSettings(params);
        return result == ResultSuccess ? result : reported(dialog, result);
    }
    ResultCode result = prepareOptionUnit(params, dialog);
    if (result != ResultSuccess) return result;
    result = downloadSettings(params);
    if (result != ResultSuccess) return reported(dialog, result);
    return checkUnitReady(params, dialog);
}

// What the 256-colour build needs besides the picture: the colour block as
// list and then as cache, and the palette made from the chosen table.
struct PaletteWork {
    HLOCAL block = 0;
    HPALETTE palette = 0;
    ~PaletteWork() {
        if (palette != 0) DeleteObject(palette);
        if (block != 0) LocalFree(block);
    }
};

ResultCode choosePalette(HGLOBAL picture, PaletteWork& work) {
    GlobalLockGuard header(picture);
    if (header.bytes() == NULL || !choosePreviewPalette(header.bytes(), work.block)) return ResultNoMemory;
    work.palette = createPaletteFromDib(header.bytes());
    if (work.palette == 0 || !fillPreviewCache(work.palette, work.block)) return ResultNoMemory;
    return ResultSuccess;
}

ResultCode preparePalette(PageRecord& page, HGLOBAL picture, PaletteWork& work) {
    work.block = allocatePreviewColourBlock();
    if (work.block == 0) return ResultNoMemory;
    ResultCode result = samplePreviewColours(picture, page, work.block);
    if (result == ResultCancelled) return result;
    if (result != ResultSuccess) return ResultNoMemory;
    return choosePalette(picture, work);
}

}   // namespace

ResultCode prescanExchange(const BYTE* params, HWND dialog, HGLOBAL picture, ProgressPanel& panel) {
    ResultCode result = prepareScanner(params, dialog);
    if (result != ResultSuccess) return result;
    PageRecord page;
    startPageRecord(page, params);
    page.panel = &panel;
    result = receivePrescan(picture, page);
    if (result != ResultSuccess) return reported(dialog, result);
    PaletteWork work;
    if (page.geometry.dataType == DataTypeColour256) {
        result = preparePalette(page, picture, work);
        if (result == ResultCancelled) return result;
        if (result != ResultSuccess) return shown(dialog, MessageNoPreviewMemory, ResultNoMemory);
    }
    result = buildPreviewPixels(page, picture, work.palette, work.block);
    return result == ResultSuccess ? result : reported(dialog, result);
}

HGLOBAL prescan(const BYTE* previewParams, HWND setupDialog) {
    loadDeviceName();
    PrescanPanelScope scope(setupDialog);
    SetFocus(setupDialog);
    HGLOBAL picture = createPreviewPicture(previewParams);
    if (picture == 0) {
        showMessage(setupDialog, MessageStyle, MessageNoPreviewMemory);
        return 0;
    }
    const ResultCode result = prescanExchange(previewParams, setupDialog, picture, scope.panel());
    if (result != ResultSuccess) {
        GlobalFree(picture);
        picture = 0;
    }
    // A transparency-unit preview switches the unit off again after a
    // success, a refusal or a cancel.  A failure here is not shown and keeps
    // the picture: the next page scan switches the units it needs anyway.
    if (hasOptionUnits(modelProfile) && previewParams[UseFeederOffset] == 0 && usesTransparencyUnit(previewParams) &&
        (result == ResultSuccess || result == ResultScannerRefused || result == ResultCancelled))
        setOptionUnit(false);
    return picture;
}
