/*
 * The preview control's window procedure (IMAGEWNDFN): it shows the last
 * preview picture, draws the selection frame, and runs a drag of the
 * selection from a button press to its release.  Window word 0 holds the
 * picture's handle; the control frees a picture when it is given another,
 * not when it is destroyed (the setup dialog keeps the handle).
 */
#include "image_window.h"

#include "core/scan_params.h"
#include "core/working_params.h"
#include "image_drag.h"
#include "image_paint.h"
#include "image_selection.h"
#include "models/model_profile.h"

namespace {

enum { PictureWord = 0 };

void setPreviewDefaults() {
    putWord(previewParams, ResolutionXOffset, 50);
    putWord(previewParams, ResolutionYOffset, 50);
    putWord(previewParams, ZoomXOffset, 50);
    putWord(previewParams, ZoomYOffset, 50);
    putWord(previewParams, AreaLeftOffset, 0);
    putWord(previewParams, AreaTopOffset, 0);
    putWord(previewParams, AreaWidthOffset, modelProfile.previewArea.width);
    putWord(previewParams, AreaHeightOffset, modelProfile.previewArea.height);
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HGLOBAL picture = GetWindowWord(window, PictureWord);
    if (picture != 0) paintPreviewPicture(dc, picture);
    drawSelectionFrame(dc, imageSelectionOf(window)->selection);
    EndPaint(window, &ps);
}

void setPicture(HWND window, HGLOBAL picture) {
    HGLOBAL shown = GetWindowWord(window, PictureWord);
    if (shown != 0 && shown != picture) GlobalFree(shown);
    SetWindowWord(window, PictureWord, picture);
}

void adoptSelection(HWND window) {
    ImageSelection& s = *imageSelectionOf(window);
    HDC dc = GetDC(window);
    if (!isEmptyRect(s.selection)) drawSelectionFrame(dc, s.selection);
    drawSelectionFrame(dc, s.proposedSelection);
    s.selection = s.proposedSelection;
    ReleaseDC(window, dc);
}

}   // namespace

extern "C" LRESULT IMAGEWNDFN(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    int16_t x = (int16_t)LOWORD(lParam), y = (int16_t)HIWORD(lParam);
    switch (message) {
    case WM_CREATE:
        setPreviewDefaults();
        SetWindowWord(window, PictureWord, 0);
        keepImageSelection(window);
        return 0;
    case WM_DESTROY: dropImageSelection(window); return 0;
    case WM_PAINT: paint(window); return 0;
    case WM_MOUSEMOVE: setZoneCursor(window, x, y); return 0;
    case WM_LBUTTONDOWN:
        setZoneCursor(window, x, y);
        trackSelection(window, x, y);
        return 0;
    case ImageSetPicture: setPicture(window, (HGLOBAL)LOWORD(lParam)); return 0;
    case ImageAdoptSelection: adoptSelection(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
