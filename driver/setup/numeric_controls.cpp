/*
 * Keeps each slider, its edit and the value behind them in step while the setup dialog is open.
 * initNumericControls loads SetupState from workingParams and must run first; handleSlider and
 * handleNumericCommand then change only that state and the controls, and commitNumericValues
 * writes it back. A table of NumericControl records lets sharpness, brightness, resolution and
 * zoom share one path, and a linked pair gets one value on both axes. Changes of resolution or
 * zoom also call recomputeOutputSize, since the output size depends on them.
 */
#include "numeric_controls.h"

#include "core/working_params.h"
#include "models/model_profile.h"
#include "output_size.h"
#include "setup_state.h"

namespace {

enum ValueKind { SharpnessValue, BrightnessValue, ResolutionValue, ZoomValue };

/* One slider with its edit.  A resolution value is a position in the
   model's list; its edit shows the dpi. */
struct NumericControl {
    // Decides how the value is shown and read: a resolution goes through the model's list, the
    // other kinds are shown as they are.
    ValueKind kind;
    int16_t* value;
    // Both pointers of the pair are null for sharpness and brightness; they are followed only
    // after isLinked has found a link.
    int16_t* horizontal; /* the H value of a linked pair (itself for the H control) */
    int16_t* vertical;
    WORD* link; /* null for sharpness and brightness */
    int16_t sliderId, editId;
    int16_t otherSliderId, otherEditId;
    int16_t minimum, maximum, lineStep, pageStep;
};

// The controls of this generation, looked up by slider or edit id.
int buildControls(SetupState& s, NumericControl controls[6]) {
    // The records point into the SetupState, so a write through value, horizontal or vertical
    // changes the dialog's state at once. They are rebuilt for each use and must not outlive that
    // state. With sharpness the table is full at six entries; without it there are five.
    const SetupControlIds& ids = setupIds();
    int16_t n = modelProfile.resolutionCount;
    int count = 0;
    // One control a line: kind, value, the linked pair, link, ids, range and steps.
    // clang-format off
    if (ids.sharpnessSlider != 0)
        controls[count++] = {SharpnessValue, &s.sharpnessPosition, 0, 0, 0, ids.sharpnessSlider, ids.sharpnessEdit, 0, 0, 1, 5, 1, 2};
    controls[count++] = {BrightnessValue, &s.brightnessPosition, 0, 0, 0, ids.brightnessSlider, ids.brightnessEdit, 0, 0, 1, 7, 1, 2};
    // The range 1 to n matches the 1-based positions of the model's list, and the steps move by
    // list entries, not by dpi.
    controls[count++] = {ResolutionValue, &s.resolutionXPosition, &s.resolutionXPosition, &s.resolutionYPosition, &s.linkResolution,
                         ids.resolutionXSlider, ids.resolutionXEdit, ids.resolutionYSlider, ids.resolutionYEdit, 1, n, 1, 3};
    controls[count++] = {ResolutionValue, &s.resolutionYPosition, &s.resolutionXPosition, &s.resolutionYPosition, &s.linkResolution,
                         ids.resolutionYSlider, ids.resolutionYEdit, ids.resolutionXSlider, ids.resolutionXEdit, 1, n, 1, 3};
    controls[count++] = {ZoomValue, &s.zoomXPercent, &s.zoomXPercent, &s.zoomYPercent, &s.linkZoom,
                         ids.zoomXSlider, ids.zoomXEdit, ids.zoomYSlider, ids.zoomYEdit, 50, 200, 1, 10};
    controls[count++] = {ZoomValue, &s.zoomYPercent, &s.zoomXPercent, &s.zoomYPercent, &s.linkZoom,
                         ids.zoomYSlider, ids.zoomYEdit, ids.zoomXSlider, ids.zoomXEdit, 50, 200, 1, 10};
    // clang-format on
    return count;
}

bool findControl(SetupState& s, int16_t id, NumericControl* found) {
    NumericControl controls[6];
    int count = buildControls(s, controls);
    for (int i = 0; i < count; i++)
        if (controls[i].sliderId == id || controls[i].editId == id) {
            *found = controls[i];
            return true;
        }
    return false;
}

// Only the value 1 counts as linked. The null test comes first because sharpness and brightness
// have no link.
bool isLinked(const NumericControl& c) { return c.link != 0 && *c.link == 1; }

// What an edit shows for a value: the dpi for a resolution position.
int16_t shownValue(const NumericControl& c, int16_t value) {
    return c.kind == ResolutionValue ? (int16_t)resolutionAt(value) : value;
}

// Setting the edit's text raises EN_CHANGE again. The edit handlers ignore that unless the edit
// has the focus, which keeps linked controls from answering each other.
void showOn(HWND dialog, const NumericControl& c, int16_t sliderId, int16_t editId, int16_t value) {
    SetScrollPos(GetDlgItem(dialog, sliderId), SB_CTL, value, TRUE);
    SetDlgItemInt(dialog, editId, (UINT)shownValue(c, value), TRUE);
}

void setRange(HWND dialog, int16_t sliderId, int16_t minimum, int16_t maximum) {
    SetScrollRange(GetDlgItem(dialog, sliderId), SB_CTL, minimum, maximum, FALSE);
}

// Takes a LONG so that the sum of value and step is limited before it is narrowed: zoom 195 plus a
// page step of 10 is 205 and becomes 200.
int16_t clampValue(const NumericControl& c, LONG v) {
    if (v < c.minimum) return c.minimum;
    if (v > c.maximum) return c.maximum;
    return (int16_t)v;
}

bool isResolutionOrZoom(const NumericControl& c) { return c.kind == ResolutionValue || c.kind == ZoomValue; }

}   // namespace

void initNumericControls(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    const SetupControlIds& ids = setupIds();
    signed char sharpness = getSignedByte(workingParams, SharpnessOffset);
    // The block holds -2 to 2 and the slider 1 to 5, so -2 becomes 1 and 2 becomes 5. Zero and
    // values outside the range both land on the middle position 3.
    s.sharpnessPosition = (sharpness >= -2 && sharpness <= 2 && sharpness != 0) ? (int16_t)(sharpness + 3) : 3;
    signed char brightness = getSignedByte(workingParams, BrightnessOffset);
    // The same mapping for -3 to 3 onto 1 to 7; a value outside it gives the middle position 4.
    s.brightnessPosition = (brightness >= -3 && brightness <= 3) ? (int16_t)(brightness + 4) : 4;
    // Becomes -1 when the model's list lacks the block's dpi. That is why the resolution edits
    // below are filled from the block and not from the position.
    s.resolutionXPosition = positionOfResolution(getWord(workingParams, ResolutionXOffset));
    s.resolutionYPosition = positionOfResolution(getWord(workingParams, ResolutionYOffset));
    s.zoomXPercent = (int16_t)getWord(workingParams, ZoomXOffset);
    s.zoomYPercent = (int16_t)getWord(workingParams, ZoomYOffset);
    s.linkResolution = workingParams[ResolutionLinkedOffset];
    s.linkZoom = workingParams[ZoomLinkedOffset];
    s.pageCountValue = workingParams[PageCountOffset];

    NumericControl controls[6];
    int count = buildControls(s, controls);
    for (int i = 0; i < count; i++) {
        // The range has to be set before the position, because the scroll bar limits a position to
        // the range it has at that moment.
        setRange(dialog, controls[i].sliderId, controls[i].minimum, controls[i].maximum);
        SetScrollPos(GetDlgItem(dialog, controls[i].sliderId), SB_CTL, *controls[i].value, FALSE);
    }
    // The edits show what the block holds, also a resolution the list lacks.
    if (ids.sharpnessEdit != 0) SetDlgItemInt(dialog, ids.sharpnessEdit, (UINT)s.sharpnessPosition, TRUE);
    SetDlgItemInt(dialog, ids.brightnessEdit, (UINT)s.brightnessPosition, TRUE);
    SetDlgItemInt(dialog, ids.resolutionXEdit, getWord(workingParams, ResolutionXOffset), FALSE);
    SetDlgItemInt(dialog, ids.resolutionYEdit, getWord(workingParams, ResolutionYOffset), FALSE);
    SetDlgItemInt(dialog, ids.zoomXEdit, (UINT)s.zoomXPercent, TRUE);
    SetDlgItemInt(dialog, ids.zoomYEdit, (UINT)s.zoomYPercent, TRUE);
    CheckDlgButton(dialog, ids.resolutionLink, s.linkResolution == 1);
    CheckDlgButton(dialog, ids.zoomLink, s.linkZoom == 1);
    SetDlgItemInt(dialog, ids.pageCount, s.pageCountValue, FALSE);
}

void handleSlider(HWND dialog, WORD code, int16_t thumb, HWND slider) {
    NumericControl c;
    if (!findControl(setupStateOf(dialog), GetDlgCtrlID(slider), &c)) return;
    bool linked = isLinked(c);
    // A linked pair starts from the horizontal value whichever of its sliders was moved, so both
    // axes end up equal even if they differed before.
    LONG value = linked ? *c.horizontal : *c.value;
    bool moves = true;
    switch (code) {
    case SB_LINELEFT: value -= c.lineStep; break;
    case SB_LINERIGHT: value += c.lineStep; break;
    case SB_PAGELEFT: value -= c.pageStep; break;
    case SB_PAGERIGHT: value += c.pageStep; break;
    case SB_THUMBPOSITION: value = thumb; break;
    default: moves = false; break;   // tracking and the end codes: the release decides
    }
    if (moves) {
        int16_t clamped = clampValue(c, value);
        // The pointers reach both axes, while the slider and edit ids are relative to the control
        // that was moved. The same three lines therefore serve the horizontal and the vertical
        // slider.
        if (linked) {
            *c.horizontal = *c.vertical = clamped;
            showOn(dialog, c, c.sliderId, c.editId, clamped);
            showOn(dialog, c, c.otherSliderId, c.otherEditId, clamped);
        } else {
            *c.value = clamped;
            showOn(dialog, c, c.sliderId, c.editId, clamped);
        }
    }
    // Runs for each scroll code of a resolution or zoom slider, also for those that moved nothing.
    if (isResolutionOrZoom(c)) recomputeOutputSize(dialog);
}

namespace {

// A value typed into an edit, as a slider value; false when it is not valid.
bool editedValue(HWND dialog, const NumericControl& c, int16_t* value) {
    // Starts empty, so an edit without text reads as 0, which lies below the minimum of the ranged
    // controls.
    char text[64] = "";
    GetDlgItemText(dialog, c.editId, text, sizeof text);
    LONG typed = readInteger(text);
    if (c.kind == ResolutionValue) {
        // The range is tested before the cast to WORD; otherwise 65836 would wrap to 300 and pass
        // as a listed resolution.
        if (typed < 0 || typed > 0xFFFF) return false;
        int16_t position = positionOfResolution((WORD)typed);
        if (position < 0) return false;
        *value = position;
        return true;
    }
    // While 150 is being typed as a zoom, the first digit reads as 1 and is refused; the value is
    // taken only once it lies within 50 to 200.
    if (typed < c.minimum || typed > c.maximum) return false;
    *value = (int16_t)typed;
    return true;
}

void storeEdited(HWND dialog, const NumericControl& c, int16_t value, bool rewriteThisEdit) {
    *c.value = value;
    SetScrollPos(GetDlgItem(dialog, c.sliderId), SB_CTL, value, TRUE);
    // During typing the edit is left alone, as rewriting it would disturb the text and the caret.
    // When the focus leaves, the number is written back in its plain form.
    if (rewriteThisEdit && isResolutionOrZoom(c)) SetDlgItemInt(dialog, c.editId, (UINT)shownValue(c, value), TRUE);
    if (isLinked(c)) {
        *c.horizontal = *c.vertical = value;
        showOn(dialog, c, c.otherSliderId, c.otherEditId, value);
    }
}

void handleValueEdit(HWND dialog, const NumericControl& c, WORD notification) {
    int16_t value;
    // Leaving the edit settles its content: a valid number is stored, anything else is replaced by
    // the last value held. While typing, an invalid number only beeps and the state stays
    // unchanged.
    if (notification == EN_KILLFOCUS) {
        if (editedValue(dialog, c, &value))
            storeEdited(dialog, c, value, true);
        else
            SetDlgItemInt(dialog, c.editId, (UINT)shownValue(c, *c.value), TRUE);
    } else if (notification == EN_CHANGE && GetFocus() == GetDlgItem(dialog, c.editId)) {
        if (editedValue(dialog, c, &value))
            storeEdited(dialog, c, value, false);
        else
            MessageBeep(0);
    }
}

void handlePageCount(HWND dialog, int16_t id, WORD notification) {
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    LONG typed = readInteger(text);
    // On leaving, the count is forced into 1 to 99 and shown, so an empty edit becomes 1 and 250
    // becomes 99. While typing, a number outside the range beeps and the earlier count is kept.
    if (notification == EN_KILLFOCUS) {
        if (typed < 1) typed = 1;
        if (typed > 99) typed = 99;
        setupStateOf(dialog).pageCountValue = (WORD)typed;
        SetDlgItemInt(dialog, id, (UINT)typed, FALSE);
    } else if (notification == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id)) {
        if (typed >= 1 && typed <= 99)
            setupStateOf(dialog).pageCountValue = (WORD)typed;
        else
            MessageBeep(0);
    }
}

// A click on a link box toggles it; linking unequal values makes V follow H.
void handleLink(HWND dialog, int16_t boxId, WORD* link, int16_t* horizontal, int16_t* vertical, ValueKind kind,
                int16_t verticalSlider, int16_t verticalEdit) {
    // Reads the box as it stood before the click and then sets the new mark itself, so it relies
    // on a check box that does not toggle on its own.
    if (IsDlgButtonChecked(dialog, boxId)) {
        CheckDlgButton(dialog, boxId, 0);
        *link = 0;
        return;
    }
    CheckDlgButton(dialog, boxId, 1);
    if (*link != 1 && *horizontal != *vertical) {
        *vertical = *horizontal;
        // showOn needs nothing but the kind here, to turn a resolution position into dpi; the ids
        // are passed separately.
        NumericControl c = {};
        c.kind = kind;
        showOn(dialog, c, verticalSlider, verticalEdit, *vertical);
        recomputeOutputSize(dialog);
    }
    *link = 1;
}

void handleOutputSizeEdit(HWND dialog, int16_t id, Axis axis, WORD notification) {
    char text[64] = "";
    if (notification == EN_KILLFOCUS) {
        GetDlgItemText(dialog, id, text, sizeof text);
        // The last argument tells applyOutputSizeEdit whether the entry is finished (true) or
        // still being typed (false). Changes during a drag of the preview selection are not
        // applied, even if the edit has the focus.
        applyOutputSizeEdit(dialog, text, axis, true);
    } else if (notification == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id) &&
               !previewSelection(dialog).dragActive) {
        GetDlgItemText(dialog, id, text, sizeof text);
        applyOutputSizeEdit(dialog, text, axis, false);
    }
}

}   // namespace

// Returns true when the id belongs to one of these edits or link boxes, whatever the notification,
// and false to leave the command to the caller. Page count, output sizes and links are tested
// first because the control table does not hold them.
bool handleNumericCommand(HWND dialog, int16_t id, WORD notification) {
    const SetupControlIds& ids = setupIds();
    SetupState& s = setupStateOf(dialog);
    if (id == ids.pageCount) {
        handlePageCount(dialog, id, notification);
        return true;
    }
    if (id == ids.outputWidth || id == ids.outputHeight) {
        handleOutputSizeEdit(dialog, id, id == ids.outputWidth ? Horizontal : Vertical, notification);
        return true;
    }
    if (id == ids.resolutionLink) {
        if (notification == BN_CLICKED)
            handleLink(dialog, id, &s.linkResolution, &s.resolutionXPosition, &s.resolutionYPosition, ResolutionValue,
                       ids.resolutionYSlider, ids.resolutionYEdit);
        return true;
    }
    if (id == ids.zoomLink) {
        if (notification == BN_CLICKED)
            handleLink(dialog, id, &s.linkZoom, &s.zoomXPercent, &s.zoomYPercent, ZoomValue, ids.zoomYSlider,
                       ids.zoomYEdit);
        return true;
    }
    NumericControl c;
    // findControl also matches slider ids; those are not handled as commands, so only the edit's
    // id goes on.
    if (!findControl(s, id, &c) || id != c.editId) return false;
    handleValueEdit(dialog, c, notification);
    if (isResolutionOrZoom(c)) recomputeOutputSize(dialog);
    return true;
}

// Reverses the mappings of initNumericControls. Resolutions are stored as dpi, and a position
// outside the list is stored as 100.
void commitNumericValues(const SetupState& s) {
    workingParams[ResolutionLinkedOffset] = (BYTE)s.linkResolution;
    putWord(workingParams, ResolutionXOffset, resolutionAt(s.resolutionXPosition));
    putWord(workingParams, ResolutionYOffset, resolutionAt(s.resolutionYPosition));
    workingParams[ZoomLinkedOffset] = (BYTE)s.linkZoom;
    putWord(workingParams, ZoomXOffset, (WORD)s.zoomXPercent);
    putWord(workingParams, ZoomYOffset, (WORD)s.zoomYPercent);
    // Without option units the block's sharpness byte is left untouched. With them, position 1 is
    // stored as -2, 5 as 2, and a position outside 1 to 5 as 0.
    if (hasOptionUnits(modelProfile)) {
        int16_t p = s.sharpnessPosition;
        workingParams[SharpnessOffset] = (BYTE)(signed char)(p >= 1 && p <= 5 ? p - 3 : 0);
    }
    int16_t b = s.brightnessPosition;
    // Position 1 is stored as -3 and 7 as 3; the signed value keeps its bit pattern in the byte,
    // as getSignedByte expects it when the dialog loads.
    workingParams[BrightnessOffset] = (BYTE)(signed char)(b >= 1 && b <= 7 ? b - 4 : 0);
    workingParams[PageCountOffset] = (BYTE)s.pageCountValue;
}
