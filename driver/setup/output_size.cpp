#include "output_size.h"

#include "core/library_state.h"
#include "core/working_params.h"
#include "models/model_profile.h"
#include "setup_variant.h"

void showOutputSize(HWND dialog, LONG pixels, Axis axis) {
    char text[40];
    formatHundredths(outputSizeValue(pixels, axis), text, sizeof text);
    const SetupControlIds& ids = setupIds();
    SetDlgItemText(dialog, axis == Horizontal ? ids.outputWidth : ids.outputHeight, text);
}

void showOutputSizes(HWND dialog) {
    showOutputSize(dialog, setupState.currentArea.width, Horizontal);
    showOutputSize(dialog, setupState.currentArea.height, Vertical);
}

void adoptProposedSelection(HWND dialog) { SendDlgItemMessage(dialog, setupIds().preview, ImageAdoptSelection, 0, 0); }

ImageSelection& previewSelection(HWND dialog) {
    ImageSelection* selection = imageSelectionOf(GetDlgItem(dialog, setupIds().preview));
    // A dialog without its preview control has an empty selection that nothing shows.
    static ImageSelection none;
    if (selection != nullptr) return *selection;
    none = ImageSelection{};
    return none;
}

namespace {

void currentKey(WORD key[4]) {
    key[0] = (WORD)axisResolution(Horizontal);
    key[1] = (WORD)axisResolution(Vertical);
    key[2] = (WORD)axisZoom(Horizontal);
    key[3] = (WORD)axisZoom(Vertical);
}

// One side of the area from the selection's edges; a selection across the
// whole preview stands for the whole document table.
LONG sizeFromSelection(LONG from, LONG to, Axis axis) {
    if (from == 0 && to - from == previewExtentOf(axis)) return fullSourceSize(axis, true);
    LONG size = previewToOutput(to - from, axis);
    return axis == Horizontal ? floor8(size) : size;
}

// Clamps a recomputed size to the document table, the output limit and the
// minimum; true when it had to change.
bool clampRecomputed(LONG* size, Axis axis) {
    if (setupAreaUnbounded()) {
        if (*size >= minimumSize(axis)) return false;
        *size = minimumSize(axis);
        return true;
    }
    LONG maximum = limitedExtent(sourceMaximum(axis, true) * axisZoom(axis) * axisResolution(axis) /
                                     modelProfile.baseResolution / 100,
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

}  // namespace

void recomputeOutputSize(HWND dialog) {
    WORD key[4];
    currentKey(key);
    bool same = true;
    for (int i = 0; i < 4; i++) same = same && key[i] == setupState.recomputeKey[i];
    if (same) return;

    OutputArea& area = setupState.currentArea;
    ImageSelection& preview = previewSelection(dialog);
    const RECT& selection = preview.selection;
    RECT& proposedSelection = preview.proposedSelection;
    area.left = floor8(previewToOutput(selection.left, Horizontal));
    area.top = previewToOutput(selection.top, Vertical);
    area.width = sizeFromSelection(selection.left, selection.right, Horizontal);
    area.height = sizeFromSelection(selection.top, selection.bottom, Vertical);
    bool widthClamped = clampRecomputed(&area.width, Horizontal);
    bool heightClamped = clampRecomputed(&area.height, Vertical);
    showOutputSizes(dialog);
    if (widthClamped || heightClamped) {
        proposedSelection = selection;
        if (widthClamped) proposedSelection.right = (int16_t)(proposedSelection.left + outputToPreview(area.width, Horizontal));
        if (heightClamped) proposedSelection.bottom = (int16_t)(proposedSelection.top + outputToPreview(area.height, Vertical));
        adoptProposedSelection(dialog);
    }
    for (int i = 0; i < 4; i++) setupState.recomputeKey[i] = key[i];
}

namespace {

// Pixels for a size in hundredths, rounding half up on the first decimal.
// 64-bit, so that sizes far beyond any source still end in a clamped value.
long long pixelsForSize(LONG value, Axis axis) {
    long long r = axisResolution(axis);
    long long t;
    switch (workingParams[UnitOffset]) {
    case 0: t = (long long)value * r * 10 / 254; break;
    case 1: t = (long long)value * r * 10 / 100; break;
    default: return value / 100;
    }
    return t / 10 + (t % 10 >= 5 ? 1 : 0);
}

}  // namespace

int applyOutputSizeEdit(HWND dialog, const char* text, Axis axis, bool rewrite) {
    LONG value;
    if (!parseHundredths(text, &value)) return 0;
    if (value > 0xFFFFFF) value = 0xFFFFFF;
    long long pixels = pixelsForSize(value, axis);
    OutputArea& area = setupState.currentArea;
    LONG extent = limitedExtent(sourceExtent(axis), axis);
    bool horizontal = axis == Horizontal;
    LONG start = horizontal ? area.left : area.top;
    LONG size;
    if (pixels < minimumSize(axis)) size = minimumSize(axis);
    else if (start + pixels > extent) size = horizontal ? floor8(extent - start) : extent - start;
    else size = horizontal ? floor8((LONG)pixels) : (LONG)pixels;

    ImageSelection& preview = previewSelection(dialog);
    RECT& proposedSelection = preview.proposedSelection;
    proposedSelection = preview.selection;
    LONG previewSize = previewExtentOf(axis);
    if (horizontal) {
        LONG right = proposedSelection.left + outputToPreview(size, axis);
        if (right > previewSize) {
            right = previewSize;
            size = floor8(previewToOutput(previewSize - proposedSelection.left, axis));
        }
        proposedSelection.right = (int16_t)right;
        area.width = size;
    } else {
        LONG bottom = proposedSelection.top + outputToPreview(size, axis);
        if (bottom > previewSize) {
            bottom = previewSize;
            size = previewToOutput(previewSize - proposedSelection.top, axis);
        }
        proposedSelection.bottom = (int16_t)bottom;
        area.height = size;
    }
    if (rewrite) showOutputSize(dialog, size, axis);
    adoptProposedSelection(dialog);
    return 1;
}

void showInitialSelection(HWND dialog) {
    ImageSelection& preview = previewSelection(dialog);
    RECT& proposedSelection = preview.proposedSelection;
    preview.selection.left = preview.selection.top = preview.selection.right = preview.selection.bottom = 0;
    LONG left = outputToPreview(getWord(workingParams, AreaLeftOffset), Horizontal);
    LONG top = outputToPreview(getWord(workingParams, AreaTopOffset), Vertical);
    proposedSelection.left = (int16_t)left;
    proposedSelection.top = (int16_t)top;
    proposedSelection.right = (int16_t)(left + outputToPreview(getWord(workingParams, AreaWidthOffset), Horizontal));
    proposedSelection.bottom = (int16_t)(top + outputToPreview(getWord(workingParams, AreaHeightOffset), Vertical));
    adoptProposedSelection(dialog);
    OutputArea& area = setupState.currentArea;
    area.left = getWord(workingParams, AreaLeftOffset);
    area.top = getWord(workingParams, AreaTopOffset);
    area.width = getWord(workingParams, AreaWidthOffset);
    area.height = getWord(workingParams, AreaHeightOffset);
    showOutputSizes(dialog);
}

namespace {

LONG limitTo(LONG v, LONG low, LONG high) {
    if (v > high) v = high;
    if (v < low) v = low;
    return v;
}

}  // namespace

void commitArea() {
    const OutputArea& area = setupState.currentArea;
    LONG extentX = sourceExtent(Horizontal), extentY = sourceExtent(Vertical);
    LONG left = limitTo(area.left, 0, extentX - minimumSize(Horizontal));
    LONG top = limitTo(area.top, 0, extentY - minimumSize(Vertical));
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
void clampReported(LONG* size, Axis axis) {
    LONG maximum = limitedExtent(sourceMaximum(axis, true) * axisZoom(axis) * axisResolution(axis) /
                                     modelProfile.baseResolution / 100,
                                 axis);
    if (*size > maximum) *size = axis == Horizontal ? floor8(maximum) : maximum;
    if (*size < minimumSize(axis)) *size = minimumSize(axis);
}

}  // namespace

void reportDraggedSelection(HWND dialog, const RECT& rect) {
    OutputArea& area = setupState.currentArea;
    LONG L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    area.left = floor8(previewToOutput(L, Horizontal));
    area.top = previewToOutput(T, Vertical);
    area.width = floor8(previewToOutput(R - L, Horizontal));
    area.height = previewToOutput(B - T, Vertical);
    if (L == 0 && R - L == previewExtentOf(Horizontal)) area.width = fullSourceSize(Horizontal, false);
    if (T == 0 && B - T == previewExtentOf(Vertical)) area.height = fullSourceSize(Vertical, false);
    if (!hasOptionUnits(modelProfile)) {
        clampReported(&area.width, Horizontal);
        clampReported(&area.height, Vertical);
    }
    showOutputSizes(dialog);
}

void fillDragLimits(ImageSelectionLimits* limits) {
    limits->width = outputToPreview(limitedExtent(sourceExtent(Horizontal), Horizontal), Horizontal);
    limits->height = outputToPreview(limitedExtent(sourceExtent(Vertical), Vertical), Vertical);
    limits->boundsDrag = setupAreaUnbounded();
}
