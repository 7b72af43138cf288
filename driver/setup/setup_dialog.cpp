/*
 * The setup dialog's procedure: initialisation from the current block, the
 * choice lists and colour-sequence buttons, the enabling rules, OK, Cancel,
 * Preview and Options, and the busy mode while a prescan runs (the prescan
 * pumps messages, so this procedure is re-entered meanwhile).
 */
#include "setup_dialog.h"

#include <string.h>

#include "core/blocks.h"
#include "core/guards.h"
#include "core/library_state.h"
#include "core/working_params.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"
#include "numeric_controls.h"
#include "options_dialog.h"
#include "output_size.h"
#include "page/progress_panel.h"
#include "preview/image_window.h"
#include "preview/prescan.h"
#include "setup_choices.h"
#include "setup_state.h"
#include "setup_variant.h"

namespace {

enum { DeviceNameString = 20, DecimalSeparatorString = 10, DecimalsString = 11, FirstUnitString = 1 };
// setEveryControl walks the ids up to this one, so a control with a higher id would stay enabled
// during a prescan.
enum { HighestControlId = 255 };

// Reads the entry kept in the state, not the list box. After a new selection it still gives the
// old type until colourTypeEntry has been updated, and applyColourType relies on that.
WORD chosenDataType(HWND dialog) { return codeForEntry(colourTypeChoices, setupStateOf(dialog).colourTypeEntry); }
bool lineSequentialChecked(HWND dialog) { return setupStateOf(dialog).sequenceButton == setupIds().lineSequential; }
bool feederChosen() { return workingParams[UseFeederOffset] == 1; }
BYTE installedUnits() { return library.infoImage[OptionUnitsInstalledOffset]; }

/* The dialog's radio buttons of the colour sequence (their ids run either way round). */
void checkSequenceButton(HWND dialog, int16_t button) {
    const SetupControlIds& ids = setupIds();
    // CheckRadioButton expects the lowest and the highest id of the group, so the two are put in
    // order first.
    int16_t first = ids.lineSequential < ids.pageSequential ? ids.lineSequential : ids.pageSequential;
    int16_t last = ids.lineSequential < ids.pageSequential ? ids.pageSequential : ids.lineSequential;
    CheckRadioButton(dialog, first, last, button);
}

void enable(HWND dialog, int16_t id, bool on) {
    // An id of 0 marks a control that this variant of the dialog does not have.
    if (id != 0) EnableWindow(GetDlgItem(dialog, id), on);
}

bool currentHalftoneListReduced(HWND dialog) {
    return halftoneListReduced(chosenDataType(dialog), lineSequentialChecked(dialog));
}

// Emptying the list also loses its selection, so the stored entry is selected again. When the
// reduction changes, the caller has to correct halftoneEntry before calling this, as the same
// number may then mean another halftone.
void rebuildHalftoneList(HWND dialog) {
    int16_t id = setupIds().halftone;
    fillHalftoneList(dialog, id, currentHalftoneListReduced(dialog));
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)setupStateOf(dialog).halftoneEntry, 0);
}

void selectEntry(HWND dialog, int16_t id, int16_t entry) {
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)entry, 0);
}

void repaintLists(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    const int16_t lists[] = {ids.colourType, ids.halftone, ids.dropout, ids.gamma, ids.colourCorrection, ids.scanMode};
    for (int16_t id : lists)
        if (id != 0) InvalidateRect(GetDlgItem(dialog, id), NULL, TRUE);
}

// ---- initialisation ---------------------------------------------------------

void loadNumberFormat(SetupState& s) {
    char text[16] = "";
    LoadString(library.instance, DecimalSeparatorString, text, sizeof text);
    // lstrcpyn cuts a longer string to the size of the field and still terminates it.
    lstrcpyn(s.decimalSeparator, text, sizeof s.decimalSeparator);
    // Cleared so that the separator is not read as the number of decimals if the next string fails
    // to load.
    text[0] = '\0';
    LoadString(library.instance, DecimalsString, text, sizeof text);
    LONG decimals = readInteger(text);
    // More decimals than a size has digits would only show zeros.
    s.decimals = (int16_t)(decimals < 0 ? 0 : decimals > 6 ? 6 : decimals);
}

// The preview and its rulers take the model's preview extent at their template places.
void sizePreviewControls(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    WORD width = modelProfile.previewExtent.width, height = modelProfile.previewExtent.height;
    struct Resize {
        // The horizontal ruler follows the preview in width and keeps its own height; the vertical
        // ruler does the reverse.
        int16_t id;
        bool setWidth, setHeight;
    } resizes[] = {{ids.preview, true, true}, {ids.hRuler, true, false}, {ids.vRuler, false, true}};
    for (const Resize& r : resizes) {
        HWND control = GetDlgItem(dialog, r.id);
        if (control == 0) continue;
        RECT place;
        GetWindowRect(control, &place);
        POINT origin = {place.left, place.top};
        // GetWindowRect reports screen coordinates, but MoveWindow places a child relative to its
        // parent's client area. Without the conversion the controls would shift by the position of
        // the dialog.
        ScreenToClient(dialog, &origin);
        int16_t w = r.setWidth ? (int16_t)width : (int16_t)(place.right - place.left);
        int16_t h = r.setHeight ? (int16_t)height : (int16_t)(place.bottom - place.top);
        MoveWindow(control, origin.x, origin.y, w, h, TRUE);
    }
}

// Fills the working copy that the whole dialog edits. A false result leaves workingParams
// untouched, and the caller records it in workingFilled.
bool copyCurrentToWorking() {
    if (!ensureBlocks()) return false;
    GlobalLockGuard current(library.currentParamsBlock);
    if (current.bytes() == NULL) return false;
    memcpy(workingParams, current.bytes(), ScanParamsSize);
    return true;
}

void queryOptionUnits() {
    // Starting from 0 means that a failed status request counts as no units installed, which also
    // switches off a stored feeder or transparency choice below.
    BYTE installed = 0;
    if (readStatus(linkBuffers.status) == ResultSuccess) {
        if (linkBuffers.status[StatusFeederState] & UnitInstalled) installed |= OptionUnitFeeder;
        if (linkBuffers.status[StatusTransparencyState] & UnitInstalled) installed |= OptionUnitTransparency;
    }
    // The Options dialog and the enabling rules read this byte later, so they see the units found
    // when the setup dialog opened.
    library.infoImage[OptionUnitsInstalledOffset] = installed;
    if (!(installed & OptionUnitFeeder)) workingParams[UseFeederOffset] = 0;
    if (!(installed & OptionUnitTransparency)) workingParams[UseTransparencyUnitOffset] = 0;
}

void fillSetupLists(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    SetupState& s = setupStateOf(dialog);
    // The colour type comes before the halftone because the halftone list depends on it. The
    // sequence button has to be set before this function is called, for the same reason.
    s.colourTypeEntry = entryForCode(colourTypeChoices, getWord(workingParams, DataTypeOffset));
    s.dropoutEntry = entryForCode(dropoutChoices, workingParams[DropoutOffset]);
    s.gammaEntry = entryForCode(gammaChoices, workingParams[GammaOffset]);
    s.colourCorrectionEntry = entryForCode(colourCorrectionChoices, workingParams[ColourCorrectionOffset]);
    // Just the value 1 selects entry 0; any other byte selects entry 1, whose code is 0.
    s.scanModeEntry = workingParams[ScanModeOffset] == 1 ? 0 : 1;
    fillChoiceList(dialog, ids.colourType, colourTypeChoices);
    selectEntry(dialog, ids.colourType, s.colourTypeEntry);
    fillChoiceList(dialog, ids.dropout, dropoutChoices);
    selectEntry(dialog, ids.dropout, s.dropoutEntry);
    fillChoiceList(dialog, ids.gamma, gammaChoices);
    selectEntry(dialog, ids.gamma, s.gammaEntry);
    fillChoiceList(dialog, ids.colourCorrection, colourCorrectionChoices);
    selectEntry(dialog, ids.colourCorrection, s.colourCorrectionEntry);
    if (ids.scanMode != 0) {
        fillChoiceList(dialog, ids.scanMode, scanModeChoices);
        selectEntry(dialog, ids.scanMode, s.scanModeEntry);
    }
    // The code is looked up in the list as it will be shown. A code that the reduced list lacks
    // selects its first entry.
    s.halftoneEntry = halftoneEntryForCode(currentHalftoneListReduced(dialog), workingParams[HalftoneOffset]);
    rebuildHalftoneList(dialog);
}

void showUnitNames(HWND dialog) {
    BYTE unit = workingParams[UnitOffset];
    char text[32] = "";
    // A unit byte above 2 has no string and leaves both labels empty.
    if (unit <= 2) LoadString(library.instance, FirstUnitString + unit, text, sizeof text);
    SetDlgItemText(dialog, OutputWidthUnitStatic, text);
    SetDlgItemText(dialog, OutputHeightUnitStatic, text);
}

// Each step builds on the ones before it: the number format and the working copy come first, then
// the installed units, then the sequence button, the lists and the numeric controls. The enabling
// rules and the preview parameters read the state these have set, and the selection is placed
// last.
BOOL initSetupDialog(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    LoadString(library.instance, DeviceNameString, library.deviceName, sizeof library.deviceName);
    loadNumberFormat(setupStateOf(dialog));
    sizePreviewControls(dialog);
    setupStateOf(dialog).workingFilled = copyCurrentToWorking();
    // Returning FALSE from WM_INITDIALOG does not close the dialog. It stays open with its
    // controls unfilled, and commitSetup checks workingFilled before it stores anything.
    if (!setupStateOf(dialog).workingFilled) return FALSE;
    if (hasOptionUnits(modelProfile)) queryOptionUnits();
    // The feeder forces line sequence whatever the stored byte says. This must follow
    // queryOptionUnits, which may have cleared the feeder choice.
    bool lineSequential = workingParams[ColourSequenceOffset] == LineSequential || feederChosen();
    setupStateOf(dialog).sequenceButton = lineSequential ? ids.lineSequential : ids.pageSequential;
    checkSequenceButton(dialog, setupStateOf(dialog).sequenceButton);
    fillSetupLists(dialog);
    initNumericControls(dialog);
    showUnitNames(dialog);
    applyEnablingRules(dialog);
    buildPreviewParams(dialog);
    SendDlgItemMessage(dialog, ids.preview, ImageSetPicture, 0, (LPARAM)library.retainedPreview);
    showInitialSelection(dialog);
    return TRUE;
}

// ---- the lists and the colour-sequence buttons -----------------------------

void applyColourType(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    int16_t entry = currentEntry(dialog, setupIds().colourType);
    // The function runs for every notification of the list, so the entry is compared first; the
    // halftone is not reset when the colour type stays the same.
    if (entry >= 0 && entry != s.colourTypeEntry) {
        bool lineSequential = lineSequentialChecked(dialog);
        // The old state must be evaluated before colourTypeEntry changes, or both results would
        // describe the new type.
        bool wasReduced = halftoneListReduced(chosenDataType(dialog), lineSequential);
        bool nowReduced = halftoneListReduced(codeForEntry(colourTypeChoices, entry), lineSequential);
        // Entry 0 is string 110 in the full and the reduced list alike, so it is a valid choice
        // after the switch. For a higher entry the number could mean another halftone.
        if (wasReduced != nowReduced) s.halftoneEntry = 0;
        s.colourTypeEntry = entry;
    }
    applyEnablingRules(dialog);
    if (setupAreaUnbounded()) return;
    rebuildHalftoneList(dialog);
    if (!colourTypeLimitsWidth()) return;
    if (isHalftonedType(chosenDataType(dialog))) {
        putWord(library.infoImage, OutputWidthLimitOffset, 4096);
        // The width limit changes while resolution and zoom stay the same. Without clearing the
        // key, recomputeOutputSize would return at once and the area could remain wider than the
        // new limit.
        clearRecomputeKey();
        recomputeOutputSize(dialog);
    } else {
        // Lifting the limit does not recompute here: the current size stays until something else
        // changes it.
        putWord(library.infoImage, OutputWidthLimitOffset, NoOutputLimit);
    }
}

// Makes one button the current sequence and adjusts what depends on it: the check marks, the
// colour correction and the halftone list. It is called for a click and also by runOptions when
// the feeder forces line sequence.
void applyColourSequence(HWND dialog, int16_t button) {
    const SetupControlIds& ids = setupIds();
    // Taken before sequenceButton changes, since the helper reads the button from the state.
    bool wasReduced = currentHalftoneListReduced(dialog);
    bool nowReduced = halftoneListReduced(chosenDataType(dialog), button == ids.lineSequential);
    if (!setupAreaUnbounded() && wasReduced != nowReduced) setupStateOf(dialog).halftoneEntry = 0;
    checkSequenceButton(dialog, button);
    setupStateOf(dialog).sequenceButton = button;
    // Colour correction needs both a colour type and line sequence, the same condition as in
    // applyEnablingRules; the two must be kept in step.
    bool correction = isColourType(chosenDataType(dialog)) && button == ids.lineSequential;
    enable(dialog, ids.colourCorrectionLabel, correction);
    enable(dialog, ids.colourCorrection, correction);
    if (!setupAreaUnbounded()) rebuildHalftoneList(dialog);
}

void storeListEntry(HWND dialog, int16_t id, int16_t* field) {
    int16_t entry = currentEntry(dialog, id);
    // With no current selection the field keeps its last entry, so it does not take the value -1.
    if (entry >= 0) *field = entry;
}

// ---- OK ---------------------------------------------------------------------

void commitSetup(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    // Without a working copy the controls hold nothing to store: the block
    // keeps what it has rather than another run's leftovers.
    if (!s.workingFilled) return;
    putWord(workingParams, DataTypeOffset, chosenDataType(dialog));
    commitNumericValues(s);
    commitArea(s);
    workingParams[SpareByteOffset] = 0;
    workingParams[ColourSequenceOffset] = lineSequentialChecked(dialog) ? LineSequential : PageSequential;
    // The halftone entry is a position in the list as shown, so type and sequence decide which
    // code it stands for.
    bool reduced = currentHalftoneListReduced(dialog);
    workingParams[DropoutOffset] = (BYTE)codeForEntry(dropoutChoices, s.dropoutEntry);
    workingParams[HalftoneOffset] = halftoneCodeForEntry(reduced, s.halftoneEntry);
    workingParams[GammaOffset] = (BYTE)codeForEntry(gammaChoices, s.gammaEntry);
    workingParams[ColourCorrectionOffset] = (BYTE)codeForEntry(colourCorrectionChoices, s.colourCorrectionEntry);
    if (hasOptionUnits(modelProfile))
        workingParams[ScanModeOffset] = (BYTE)codeForEntry(scanModeChoices, s.scanModeEntry);
    // If the current block cannot be obtained or locked, it keeps its old contents and the dialog
    // still closes with IDOK.
    if (!ensureBlocks()) return;
    GlobalLockGuard current(library.currentParamsBlock);
    if (current.bytes() != NULL) memcpy(current.bytes(), workingParams, ScanParamsSize);
}

// ---- Preview ----------------------------------------------------------------

void setEveryControl(HWND dialog, bool on) {
    for (int16_t id = 1; id <= HighestControlId; id++) {
        HWND control = GetDlgItem(dialog, id);
        // Cancel stays enabled in both directions, because it is the way to stop a running
        // prescan.
        if (control != 0) EnableWindow(control, id == IDCANCEL ? TRUE : on);
    }
}

// Runs a prescan while the dialog stays responsive to Cancel, then shows the picture and restores
// the controls.
void runPreview(HWND dialog) {
    buildPreviewParams(dialog);
    // Must be set before prescan, which pumps messages: from here on the dialog procedure sends
    // them to busyMode and not to the normal handlers.
    setupStateOf(dialog).previewBusy = true;
    SetCursor(LoadCursor(0, IDC_WAIT));
    setEveryControl(dialog, false);
    repaintLists(dialog);
    // Paints the greyed controls now, so they do not have to wait for the message loop inside the
    // prescan.
    UpdateWindow(dialog);
    HGLOBAL picture = prescan(previewParams, dialog);
    SendDlgItemMessage(dialog, setupIds().preview, ImageSetPicture, 0, (LPARAM)picture);
    // The handle is kept in the library state, and initSetupDialog sends it to the preview when
    // the dialog is opened again.
    library.retainedPreview = picture;
    setupStateOf(dialog).previewBusy = false;
    // This enables everything, including controls that do not apply to the current type. The
    // enabling rules must follow to grey those again.
    setEveryControl(dialog, true);
    applyEnablingRules(dialog);
    repaintLists(dialog);
    // Returns at once unless resolution, zoom or the key has changed since the last recomputation.
    recomputeOutputSize(dialog);
    SetCursor(LoadCursor(0, IDC_ARROW));
    InvalidateRect(GetDlgItem(dialog, setupIds().preview), NULL, TRUE);
}

// ---- Options ----------------------------------------------------------------

void runOptions(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    // The result is not needed: after Cancel workingParams is unchanged, and the code below works
    // from what it holds now.
    runOptionsDialog(dialog);
    bool colour = isColourType(chosenDataType(dialog));
    if (feederChosen()) {
        // Forced as if the button were pressed: for 8 colours the halftone
        // list may change with it, and its entry must keep meaning what it shows.
        applyColourSequence(dialog, ids.lineSequential);
        enable(dialog, ids.sequenceLabel, false);
        enable(dialog, ids.lineSequential, false);
        enable(dialog, ids.pageSequential, false);
        enable(dialog, ids.previewButton, false);
        if (colour) {
            enable(dialog, ids.colourCorrectionLabel, true);
            enable(dialog, ids.colourCorrection, true);
        }
        // With the feeder the Preview button is disabled, so the preview parameters and the rulers
        // are left as they are.
        return;
    }
    enable(dialog, ids.previewButton, true);
    // For a type without colour the buttons stay disabled, as applyEnablingRules left them.
    if (colour) {
        enable(dialog, ids.sequenceLabel, true);
        enable(dialog, ids.lineSequential, true);
        enable(dialog, ids.pageSequential, true);
    }
    buildPreviewParams(dialog);
    // Feeds the shown sizes through the edit path again, so that they are clamped to the extent of
    // the source chosen now and the frame follows. Rewriting the edits shows any size that had to
    // change.
    if (workingParams[UseTransparencyUnitOffset] != 0) {
        char text[64] = "";
        GetDlgItemText(dialog, ids.outputWidth, text, sizeof text);
        applyOutputSizeEdit(dialog, text, Horizontal, true);
        GetDlgItemText(dialog, ids.outputHeight, text, sizeof text);
        applyOutputSizeEdit(dialog, text, Vertical, true);
    }
    InvalidateRect(GetDlgItem(dialog, ids.hRuler), NULL, TRUE);
    InvalidateRect(GetDlgItem(dialog, ids.vRuler), NULL, TRUE);
}

// ---- commands ---------------------------------------------------------------

BOOL handleCommand(HWND dialog, int16_t id, WORD notification) {
    const SetupControlIds& ids = setupIds();
    SetupState& s = setupStateOf(dialog);
    if (id == IDOK) {
        commitSetup(dialog);
        EndDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else if (id == ids.previewButton) {
        // Returns after the prescan has ended; commands that arrive meanwhile re-enter the dialog
        // procedure and are held back by previewBusy.
        runPreview(dialog);
    } else if (id == ids.optionsButton && id != 0) {
        // A variant without this button has the id 0, so the second test keeps a command with id 0
        // from opening the dialog. The scan mode below is guarded the same way.
        runOptions(dialog);
    } else if (id == ids.colourType) {
        applyColourType(dialog);
    } else if (id == ids.halftone) {
        // Every notification of the list stores its current entry. Repeating this is harmless, as
        // the same entry is written again.
        storeListEntry(dialog, id, &s.halftoneEntry);
    } else if (id == ids.dropout) {
        storeListEntry(dialog, id, &s.dropoutEntry);
    } else if (id == ids.gamma) {
        storeListEntry(dialog, id, &s.gammaEntry);
    } else if (id == ids.colourCorrection) {
        storeListEntry(dialog, id, &s.colourCorrectionEntry);
    } else if (id == ids.scanMode && id != 0) {
        storeListEntry(dialog, id, &s.scanModeEntry);
    } else if (id == ids.lineSequential || id == ids.pageSequential) {
        // Other notifications of these buttons must not count, or gaining the focus could change
        // the sequence.
        if (notification == BN_CLICKED) applyColourSequence(dialog, id);
    } else {
        handleNumericCommand(dialog, id, notification);
    }
    return TRUE;
}

// While a prescan runs only Cancel counts: it asks the prescan to stop,
// through the panel the prescan attached to the dialog.
BOOL busyMode(HWND dialog, UINT message, WPARAM wParam) {
    if (message != WM_COMMAND) {
        // Other messages, such as mouse moves, may bring the arrow back, so the hourglass is set
        // again each time. FALSE leaves the message to the default handling.
        SetCursor(LoadCursor(0, IDC_WAIT));
        return FALSE;
    }
    if (wParam == IDCANCEL) {
        // Without an attached panel there is nothing to stop, and Cancel is still consumed. The
        // dialog itself stays open, since EndDialog is not called here.
        if (ProgressPanel* panel = progressPanelOf(dialog)) panel->cancelRequested = 1;
        return TRUE;
    }
    return FALSE;
}

}   // namespace

// Sets each dependent control from the current type, sequence, feeder choice and installed units,
// without regard to its earlier state. It can therefore be called after any change, and must be
// called after setEveryControl.
void applyEnablingRules(HWND dialog) {
    const SetupControlIds& ids = setupIds();
    WORD type = chosenDataType(dialog);
    bool colour = isColourType(type);
    enable(dialog, ids.dropoutLabel, !colour);
    enable(dialog, ids.dropout, !colour);
    // Reads the stored sequence button, so that button must be up to date before the rules are
    // applied.
    bool correction = colour && lineSequentialChecked(dialog);
    enable(dialog, ids.colourCorrectionLabel, correction);
    enable(dialog, ids.colourCorrection, correction);
    // With the feeder the sequence is fixed, so the buttons offer no choice even for a colour
    // type.
    bool sequence = colour && !feederChosen();
    enable(dialog, ids.sequenceLabel, sequence);
    enable(dialog, ids.lineSequential, sequence);
    enable(dialog, ids.pageSequential, sequence);
    enable(dialog, ids.halftoneLabel, isHalftonedType(type));
    enable(dialog, ids.halftone, isHalftonedType(type));
    enable(dialog, ids.previewButton, !feederChosen());
    if (ids.optionsButton != 0)
        enable(dialog, ids.optionsButton, (installedUnits() & (OptionUnitFeeder | OptionUnitTransparency)) != 0);
    repaintLists(dialog);
}

// Derives the parameters of a prescan from the controls' state, so that the preview reflects
// choices not yet confirmed with OK. The unit choices come from workingParams, where the Options
// dialog has already stored them.
void buildPreviewParams(HWND dialog) {
    const SetupState& s = setupStateOf(dialog);
    bool optionUnits = hasOptionUnits(modelProfile);
    bool transparency =
        optionUnits && workingParams[UseTransparencyUnitOffset] != 0 && workingParams[UseFeederOffset] == 0;
    WORD zoom = transparency ? 80 : 50;
    putWord(previewParams, DataTypeOffset, chosenDataType(dialog));
    putWord(previewParams, ResolutionXOffset, 50);
    putWord(previewParams, ResolutionYOffset, 50);
    putWord(previewParams, ZoomXOffset, zoom);
    putWord(previewParams, ZoomYOffset, zoom);
    putWord(previewParams, AreaLeftOffset, 0);
    putWord(previewParams, AreaTopOffset, 0);
    if (optionUnits) {
        // 2500 and 4000: 50 dpi at 50 % and at 80 %, the same choice as the zoom.
        bool window = transparency;
        DWORD scale = window ? 4000 : 2500;
        DWORD maxWidth = getWord(library.infoImage, window ? TransparencyMaxWidthOffset : FlatbedMaxWidthOffset);
        DWORD maxHeight = getWord(library.infoImage, window ? TransparencyMaxHeightOffset : FlatbedMaxHeightOffset);
        // The width is rounded down to a multiple of 8. For a maximum of 5100 and a base
        // resolution of 600, 5100 * 2500 / 600 / 100 = 212, which becomes 208. The largest
        // product, 65535 * 4000, still fits into 32 bits.
        putWord(previewParams, AreaWidthOffset, (WORD)(maxWidth * scale / modelProfile.baseResolution / 100 / 8 * 8));
        putWord(previewParams, AreaHeightOffset, (WORD)(maxHeight * scale / modelProfile.baseResolution / 100));
    } else {
        putWord(previewParams, AreaWidthOffset, modelProfile.previewArea.width);
        putWord(previewParams, AreaHeightOffset, modelProfile.previewArea.height);
    }
    previewParams[SpareByteOffset] = 0;
    previewParams[ColourSequenceOffset] =
        s.sequenceButton == setupIds().lineSequential ? LineSequential : PageSequential;
    // Uses the same test as OK, so the halftone entry gives the same code in both places.
    bool reduced = halftoneListReduced(chosenDataType(dialog), s.sequenceButton == setupIds().lineSequential);
    previewParams[DropoutOffset] = (BYTE)codeForEntry(dropoutChoices, s.dropoutEntry);
    previewParams[HalftoneOffset] = halftoneCodeForEntry(reduced, s.halftoneEntry);
    int16_t b = s.brightnessPosition;
    // Slider positions 1 to 7 become -3 to 3, with 4 as the neutral 0. Position 2 gives -2, stored
    // as the byte 0xFE; a position outside the range gives 0.
    previewParams[BrightnessOffset] = (BYTE)(signed char)(b >= 1 && b <= 7 ? b - 4 : 0);
    previewParams[GammaOffset] = (BYTE)codeForEntry(gammaChoices, s.gammaEntry);
    previewParams[ColourCorrectionOffset] = (BYTE)codeForEntry(colourCorrectionChoices, s.colourCorrectionEntry);
    if (optionUnits) {
        previewParams[ScanModeOffset] = (BYTE)codeForEntry(scanModeChoices, s.scanModeEntry);
        previewParams[UseFeederOffset] = workingParams[UseFeederOffset];
        previewParams[UseTransparencyUnitOffset] = workingParams[UseTransparencyUnitOffset];
    }
    // A prescan covers one page, whatever the page-count edit says.
    previewParams[PageCountOffset] = 1;
}

extern "C" BOOL SCANSETUPDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The dialog's state lives with its window until it is destroyed.
        if (!createSetupState(dialog)) {
            // The -1 becomes the result of DialogBox and so reaches the caller of runSetupDialog,
            // distinct from IDOK and IDCANCEL.
            EndDialog(dialog, -1);
            return FALSE;
        }
        SetupState& s = setupStateOf(dialog);
        // Filling the controls sends notifications back into this procedure, so the flag must be
        // set before the initialisation and cleared after it.
        s.initialising = true;
        BOOL result = initSetupDialog(dialog);
        s.initialising = false;
        return result;
    }
    // Before its initialisation the dialog has nothing to handle.
    if (!hasSetupState(dialog)) return FALSE;
    SetupState& s = setupStateOf(dialog);
    if (message == WM_DESTROY) {
        // The reference s is invalid from here on. Messages that still arrive stop at the
        // hasSetupState test above.
        destroySetupState(dialog);
        return FALSE;
    }
    // Tested before the switch, so sliders, lists and drags have no effect while a prescan runs.
    if (s.previewBusy) return busyMode(dialog, message, wParam);
    switch (message) {
    case WM_COMMAND:
        // The lists and edits notify while initialisation fills them; what
        // they would report is set up there anyway.
        if (s.initialising) return TRUE;
        // The 16-bit message layout is used: wParam holds the control id, and the high word of
        // lParam the notification code.
        return handleCommand(dialog, (int16_t)wParam, HIWORD(lParam));
    case WM_HSCROLL:
        if (s.initialising) return TRUE;
        // For WM_HSCROLL the 16-bit layout puts the scroll code in wParam, the thumb position in
        // the low word of lParam and the slider's handle in the high word.
        handleSlider(dialog, (WORD)wParam, (int16_t)LOWORD(lParam), (HWND)HIWORD(lParam));
        return TRUE;
    // The sender passes a pointer to its own structure, which is filled before the message
    // returns.
    case ImageDragLimits: fillDragLimits(s, static_cast<ImageSelectionLimits*>(LParamToPointer(lParam))); return TRUE;
    case ImageSelectionDragged:
        reportDraggedSelection(dialog, *static_cast<const RECT*>(LParamToPointer(lParam)));
        return TRUE;
    default: return FALSE;
    }
}

// Returns IDOK or IDCANCEL as passed to EndDialog, or -1 when the dialog or its state could not be
// created.
int16_t runSetupDialog(HWND owner) { return DialogBox(library.instance, "ScanSetup", owner, SCANSETUPDIALOG); }
