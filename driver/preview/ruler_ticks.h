/*
 * Where the rulers' ticks fall: distances on the document as the preview
 * shows it, in the unit of the parameter block, counted from the ruler's
 * origin (tick 1 is the first; none is drawn at 0).
 */
#ifndef DRIVER_PREVIEW_RULER_TICKS_H
#define DRIVER_PREVIEW_RULER_TICKS_H

#include "platform/types.h"

enum RulerUnit { RulerCentimetres = 0, RulerInches = 1, RulerDots = 2 };

struct RulerTick {
    DWORD position;   // pixels from the origin
    bool isLong;      // whole centimetres, whole inches, every 100 or 500 dots
};

// Twice the preview's pixels per inch, from the source the working
// parameters choose: 80 for the transparency unit alone, else 50.
WORD rulerScale(const BYTE* params);

// Tick n (from 1) of a ruler; false for a unit that draws no ticks.
bool rulerTick(BYTE unit, WORD scale, DWORD n, bool vertical, RulerTick* tick);

#endif
