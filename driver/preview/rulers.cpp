/*
 * The rulers beside the preview control.  They keep no state: every paint
 * reads the unit and the source choice from the setup dialog's working
 * parameters and the window's own size.  Ticks start at the edge next to
 * the preview; a short one covers about half the ruler's thickness, a long
 * one about three quarters.
 */
#include "rulers.h"

#include "core/scan_params.h"
#include "core/working_params.h"
#include "ruler_ticks.h"

namespace {

void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, static_cast<int16_t>(x0), static_cast<int16_t>(y0));
    LineTo(dc, static_cast<int16_t>(x1), static_cast<int16_t>(y1));
}

// The border: the long edge next to the preview and the two ends.
void drawBorder(HDC dc, int w, int h, bool vertical) {
    if (vertical) {
        line(dc, w - 1, 0, w - 1, h);
        line(dc, 0, 0, w - 1, 0);
        line(dc, 0, h - 1, w - 1, h - 1);
    } else {
        line(dc, 0, h - 1, w, h - 1);
        line(dc, 0, 0, 0, h - 1);
        line(dc, w - 1, 0, w - 1, h - 1);
    }
}

void drawTicks(HDC dc, int w, int h, bool vertical) {
    const BYTE unit = workingParams[UnitOffset];
    const WORD scale = rulerScale(workingParams);
    const DWORD length = static_cast<DWORD>(vertical ? h : w);
    RulerTick tick;
    for (DWORD n = 1; rulerTick(unit, scale, n, vertical, &tick) && tick.position < length; n++) {
        const int p = static_cast<int>(tick.position);
        if (vertical)
            line(dc, w - 1, p, tick.isLong ? w / 4 : w / 2, p);
        else
            line(dc, p, h - 1, p, tick.isLong ? h / 4 : h / 2);
    }
}

void paintRuler(HWND hwnd, bool vertical) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    SetBkMode(dc, OPAQUE);
    drawBorder(dc, w, h, vertical);
    drawTicks(dc, w, h, vertical);
    EndPaint(hwnd, &paint);
}

LRESULT rulerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool vertical) {
    switch (message) {
    case WM_CREATE: return 1;
    case WM_PAINT: paintRuler(hwnd, vertical); return 1;
    case WM_COMMAND: return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}   // namespace

extern "C" LRESULT HRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return rulerProcedure(hwnd, message, wParam, lParam, false);
}

extern "C" LRESULT VRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return rulerProcedure(hwnd, message, wParam, lParam, true);
}
