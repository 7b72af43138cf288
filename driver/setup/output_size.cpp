/*
 * Keeps one scan area consistent in three forms: currentArea in output pixels, the numbers in the
 * two size edits, and the selection frame in the preview. A change of resolution or zoom and a
 * drag both work from the selection, a typed size works from the text, and opening the dialog
 * works from workingParams. Code that moves the frame fills proposedSelection first and then calls
 * adoptProposedSelection, which tells the preview control to take it over. The clamps differ from
 * path to path; commitArea applies its own before the area is stored.
 */
#include "output_size.h"

#include "core/library_state.h"
#include "core/working_params.h"
#include "models/model_profile.h"
#include "setup_variant.h"

void showOutputSize(HWND dialog, LONG pixels, Axis axis) {
    SetupState& s = setupStateOf(dialog);
    char text[40];
    formatHundredths(s, outputSizeValue(s, pixels, axis), text, sizeof text);
    const SetupControlIds& ids = setupIds();
    SetDlgItemText(dialog, axis == Horizontal ? ids.outputWidth : ids.outputHeight, text);
}

void showOutputSizes(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    showOutputSize(dialog, s.currentArea.width, Horizontal);
    showOutputSize(dialog, s.currentArea.height, Vertical);
}

void adoptProposedSelection(HWND dialog) { SendDlgItemMessage(dialog, setupIds().preview, ImageAdoptSelection, 0, 0); }

ImageSelection& previewSelection(HWND dialog) {
    ImageSelection* selection = imageSelectionOf(GetDlgItem(dialog, setupIds().preview));
    // A dialog without its preview control has an empty selection that nothing shows.
    static ImageSelection none;
    // The fallback is one static object shared by all callers. It is cleared on each use, so
    // values written to it by an earlier caller do not carry over.
    if (selection != nullptr) return *selection;
    none = ImageSelection{};
    return none;
}

namespace {

// The order of the four words must match recomputeKey, since the two arrays are compared and
// copied index by index.
void currentKey(const SetupState& s, WORD key[4]) {
    key[0] = (WORD)axisResolution(s, Horizontal);
    key[1] = (WORD)axisResolution(s, Vertical);
    key[2] = (WORD)axisZoom(s, Horizontal);
    key[3] = (WORD)axisZoom(s, Vertical);
}

// One side of the area from the selection's edges; a selection across the
// whole preview stands for the whole document table.
LONG sizeFromSelection(const SetupState& s, LONG from, LONG to, Axis axis) {
    // Both conditions are needed: a frame that starts at 0 but ends short of the far edge is
    // converted like any other. The full frame skips the conversion from preview pixels and so
    // avoids its rounding.
    if (from == 0 && to - from == previewExtentOf(axis)) return fullSourceSize(s, axis, true);
    LONG size = previewToOutput(s, to - from, axis);
    return axis == Horizontal ? floor8(size) : size;
}

// Clamps a recomputed size to the document table, the output limit and the
// minimum; true when it had to change.
bool clampRecomputed(const SetupState& s, LONG* size, Axis axis) {
    // Without an area bound the minimum is the one limit that still applies.
    if (setupAreaUnbounded()) {
        if (*size >= minimumSize(axis)) return false;
        *size = minimumSize(axis);
        return true;
    }
    // The products come before the divisions to keep precision. With a source maximum of 3400,
    // zoom 50, resolution 300 and a base resolution of 600, the result is 3400 * 50 * 300 / 600 /
    // 100 = 850, before limitedExtent is applied.
    LONG maximum = limitedExtent(
        sourceMaximum(axis, true) * axisZoom(s, axis) * axisResolution(s, axis) / modelProfile.baseResolution / 100,
        axis);
    if (*size > maximum) {
        *size = axis == Horizontal ? floor8(maximum) : maximum;
        return true;
    }
    if (*size < minimumSize(axis)) {
        *size = minimumSize(axis);
        return true;
    }
    return false;
}

}   // namespace

// Derives the area from the selection again when resolution or zoom differ from the last run. A
// clamped side is sent back to the preview as a smaller or larger frame, so the frame and the
// numbers agree.
void recomputeOutputSize(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    WORD key[4];
    currentKey(s, key);
    bool same = true;
    for (int i = 0; i < 4; i++) same = same && key[i] == recomputeKey[i];
    // This early return also skips changes that do not touch resolution or zoom, such as a new
    // output width limit. A caller with such a change has to use clearRecomputeKey first.
    if (same) return;

    OutputArea& area = s.currentArea;
    ImageSelection& preview = previewSelection(dialog);
    const RECT& selection = preview.selection;
    RECT& proposedSelection = preview.proposedSelection;
    area.left = floor8(previewToOutput(s, selection.left, Horizontal));
    area.top = previewToOutput(s, selection.top, Vertical);
    area.width = sizeFromSelection(s, selection.left, selection.right, Horizontal);
    area.height = sizeFromSelection(s, selection.top, selection.bottom, Vertical);
    bool widthClamped = clampRecomputed(s, &area.width, Horizontal);
    bool heightClamped = clampRecomputed(s, &area.height, Vertical);
    showOutputSizes(dialog);
    if (widthClamped || heightClamped) {
        // Starting from the current selection keeps the left and top edges and the side that was
        // not clamped; below, just the right or bottom edge moves.
        proposedSelection = selection;
        if (widthClamped)
            proposedSelection.right = (int16_t)(proposedSelection.left + outputToPreview(s, area.width, Horizontal));
        if (heightClamped)
            proposedSelection.bottom = (int16_t)(proposedSelection.top + outputToPreview(s, area.height, Vertical));
        adoptProposedSelection(dialog);
    }
    // The key is recorded last, when the area, the edits and the frame already belong to these
    // values.
    for (int i = 0; i < 4; i++) recomputeKey[i] = key[i];
}

namespace {

// Pixels for a size in hundredths, rounding half up on the first decimal.
// 64-bit, so that sizes far beyond any source still end in a clamped value.
long long pixelsForSize(const SetupState& s, LONG value, Axis axis) {
    long long r = axisResolution(s, axis);
    long long t;
    switch (workingParams[UnitOffset]) {
    // One digit more than needed is computed so that the return can round on it. In unit 0, 2.54
    // units span r pixels: 1.10 at resolution 300 is 110 * 300 * 10 / 254 = 1299, which rounds to
    // 130.
    case 0: t = (long long)value * r * 10 / 254; break;
    case 1: t = (long long)value * r * 10 / 100; break;
    // Any other unit counts in pixels, so the hundredths are simply dropped: 850.00 arrives as
    // 85000 and gives 850.
    default: return value / 100;
    }
    return t / 10 + (t % 10 >= 5 ? 1 : 0);
}

}   // namespace

int applyOutputSizeEdit(HWND dialog, const char* text, Axis axis, bool rewrite) {
    SetupState& s = setupStateOf(dialog);
    LONG value;
    // Unusable text ends here, before the area or the frame has been touched.
    if (!parseHundredths(s, text, &value)) return 0;
    if (value > 0xFFFFFF) value = 0xFFFFFF;
    long long pixels = pixelsForSize(s, value, axis);
    OutputArea& area = s.currentArea;
    // The limit applies to the far edge, not to the size alone. With a top of 100 and an extent of
    // 2000, a typed height of 1950 becomes 1900.
    LONG extent = limitedExtent(sourceExtent(s, axis), axis);
    bool horizontal = axis == Horizontal;
    LONG start = horizontal ? area.left : area.top;
    LONG size;
    if (pixels < minimumSize(axis))
        size = minimumSize(axis);
    else if (start + pixels > extent)
        size = horizontal ? floor8(extent - start) : extent - start;
    else
        size = horizontal ? floor8((LONG)pixels) : (LONG)pixels;

    ImageSelection& preview = previewSelection(dialog);
    RECT& proposedSelection = preview.proposedSelection;
    // Copying the whole selection keeps the other axis as it is; one edge is then changed.
    proposedSelection = preview.selection;
    LONG previewSize = previewExtentOf(axis);
    if (horizontal) {
        LONG right = proposedSelection.left + outputToPreview(s, size, axis);
        // Scaling to preview pixels can push the edge past the preview even when the size fits the
        // source. Then the edge is pulled back and the size is recomputed from the room left, so
        // both still describe the same frame.
        if (right > previewSize) {
            right = previewSize;
            size = floor8(previewToOutput(s, previewSize - proposedSelection.left, axis));
        }
        proposedSelection.right = (int16_t)right;
        area.width = size;
    } else {
        LONG bottom = proposedSelection.top + outputToPreview(s, size, axis);
        if (bottom > previewSize) {
            bottom = previewSize;
            size = previewToOutput(s, previewSize - proposedSelection.top, axis);
        }
        proposedSelection.bottom = (int16_t)bottom;
        area.height = size;
    }
    // Without rewrite the edit keeps the typed text, although the area may already hold an
    // adjusted size.
    if (rewrite) showOutputSize(dialog, size, axis);
    adoptProposedSelection(dialog);
    return 1;
}

// Places the frame from the stored area, converted to preview pixels. The old selection is zeroed
// first, so nothing of it remains when the new one is adopted.
void showInitialSelection(HWND dialog) {
    SetupState& s = setupStateOf(dialog);
    ImageSelection& preview = previewSelection(dialog);
    RECT& proposedSelection = preview.proposedSelection;
    preview.selection.left = preview.selection.top = preview.selection.right = preview.selection.bottom = 0;
    LONG left = outputToPreview(s, getWord(workingParams, AreaLeftOffset), Horizontal);
    LONG top = outputToPreview(s, getWord(workingParams, AreaTopOffset), Vertical);
    proposedSelection.left = (int16_t)left;
    proposedSelection.top = (int16_t)top;
    proposedSelection.right = (int16_t)(left + outputToPreview(s, getWord(workingParams, AreaWidthOffset), Horizontal));
    proposedSelection.bottom = (int16_t)(top + outputToPreview(s, getWord(workingParams, AreaHeightOffset), Vertical));
    adoptProposedSelection(dialog);
    OutputArea& area = s.currentArea;
    // The area is taken from the stored words and not converted back from the frame, so it carries
    // no rounding from the coarser preview scale.
    area.left = getWord(workingParams, AreaLeftOffset);
    area.top = getWord(workingParams, AreaTopOffset);
    area.width = getWord(workingParams, AreaWidthOffset);
    area.height = getWord(workingParams, AreaHeightOffset);
    showOutputSizes(dialog);
}

namespace {

LONG limitTo(LONG v, LONG low, LONG high) {
    // The lower bound is applied last and wins when the bounds cross: limitTo(5, 0, -3) gives 0. A
    // source smaller than the minimum size therefore yields a start of 0 and not a negative one.
    if (v > high) v = high;
    if (v < low) v = low;
    return v;
}

}   // namespace

void commitArea(const SetupState& s) {
    const OutputArea& area = s.currentArea;
    LONG extentX = sourceExtent(s, Horizontal), extentY = sourceExtent(s, Vertical);
    LONG left = limitTo(area.left, 0, extentX - minimumSize(Horizontal));
    LONG top = limitTo(area.top, 0, extentY - minimumSize(Vertical));
    // The position is settled first because the room left for the size depends on it. In the two
    // steps below the maximum is applied after the minimum and wins if they conflict.
    LONG maxWidth = floor8(limitedExtent(extentX - left, Horizontal));
    LONG width = area.width < minimumSize(Horizontal) ? minimumSize(Horizontal) : area.width;
    if (width > maxWidth) width = maxWidth;
    LONG maxHeight = limitedExtent(extentY - top, Vertical);
    LONG height = area.height < minimumSize(Vertical) ? minimumSize(Vertical) : area.height;
    if (height > maxHeight) height = maxHeight;
    putWord(workingParams, AreaLeftOffset, (WORD)left);
    putWord(workingParams, AreaTopOffset, (WORD)top);
    putWord(workingParams, AreaWidthOffset, (WORD)width);
    putWord(workingParams, AreaHeightOffset, (WORD)height);
}

namespace {

// On the earlier generation a dragged size is clamped like a recomputation:
// to the document table and the output limits, and to the minimum size.
void clampReported(const SetupState& s, LONG* size, Axis axis) {
    LONG maximum = limitedExtent(
        sourceMaximum(axis, true) * axisZoom(s, axis) * axisResolution(s, axis) / modelProfile.baseResolution / 100,
        axis);
    if (*size > maximum) *size = axis == Horizontal ? floor8(maximum) : maximum;
    // Here the minimum comes last and wins over a smaller maximum, the reverse of the order in
    // commitArea.
    if (*size < minimumSize(axis)) *size = minimumSize(axis);
}

}   // namespace

// Updates the area and the edits from the dragged frame; nothing is sent back to the preview.
// recomputeKey stays as it is, since resolution and zoom have not changed.
void reportDraggedSelection(HWND dialog, const RECT& rect) {
    SetupState& s = setupStateOf(dialog);
    OutputArea& area = s.currentArea;
    LONG L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    area.left = floor8(previewToOutput(s, L, Horizontal));
    area.top = previewToOutput(s, T, Vertical);
    area.width = floor8(previewToOutput(s, R - L, Horizontal));
    area.height = previewToOutput(s, B - T, Vertical);
    // Each axis is tested on its own, so a frame across the full width but part of the height gets
    // the full source width and a converted height.
    if (L == 0 && R - L == previewExtentOf(Horizontal)) area.width = fullSourceSize(s, Horizontal, false);
    if (T == 0 && B - T == previewExtentOf(Vertical)) area.height = fullSourceSize(s, Vertical, false);
    if (!hasOptionUnits(modelProfile)) {
        clampReported(s, &area.width, Horizontal);
        clampReported(s, &area.height, Vertical);
    }
    showOutputSizes(dialog);
}

void fillDragLimits(const SetupState& s, ImageSelectionLimits* limits) {
    // The limits are converted to preview pixels, the scale in which the frame is dragged.
    limits->width = outputToPreview(s, limitedExtent(sourceExtent(s, Horizontal), Horizontal), Horizontal);
    limits->height = outputToPreview(s, limitedExtent(sourceExtent(s, Vertical), Vertical), Vertical);
    limits->boundsDrag = setupAreaUnbounded();
}
