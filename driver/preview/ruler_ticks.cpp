/* Tick positions, computed in tenths of a pixel and rounded half up. */
#include "ruler_ticks.h"

#include "core/scan_params.h"
#include "models/model_profile.h"

namespace {

enum { DotsTickSpacing = 50 };

DWORD pixelsOfTenths(DWORD tenths) { return tenths / 10 + (tenths % 10 >= 5 ? 1 : 0); }

}   // namespace

WORD rulerScale(const BYTE* params) {
    // The earlier generation's preview is always 50 dpi at 50 %.
    if (!hasOptionUnits(modelProfile)) return 50;
    return (params[UseTransparencyUnitOffset] != 0 && params[UseFeederOffset] == 0) ? 80 : 50;
}

bool rulerTick(BYTE unit, WORD scale, DWORD n, bool vertical, RulerTick* tick) {
    switch (unit) {
    case RulerCentimetres:
        // Half centimetres: s / 2 pixels an inch, 2.54 cm an inch.
        tick->position = pixelsOfTenths((n * scale * 500) / 254 / 2);
        tick->isLong = n % 2 == 0;
        return true;
    case RulerInches:
        // Quarter inches.
        tick->position = pixelsOfTenths((n * scale * 5) / 4);
        tick->isLong = n % 4 == 0;
        return true;
    case RulerDots:
        tick->position = DotsTickSpacing * n;
        tick->isLong = vertical ? n % 10 == 0 : n % 2 == 0;
        return true;
    default: return false;
    }
}
