/*
 * The few points where the setup dialog and the preview control of the
 * option-unit models differ from each other.  The KD-7320 dialog keeps the
 * whole halftone list, never narrows the output width by the colour type,
 * enforces only the minimum size when it recomputes the area, and bounds a
 * drag by the largest selection instead of the control's edges.
 */
#ifndef DRIVER_SETUP_SETUP_VARIANT_H
#define DRIVER_SETUP_SETUP_VARIANT_H

#include "models/model_profile.h"

static inline bool setupAreaUnbounded() { return modelProfile.setupAreaUnbounded; }

/* The colour type sets outputWidthLimit (and narrows the halftone list) on the KD-7310. */
static inline bool colourTypeLimitsWidth() { return hasOptionUnits(modelProfile) && !setupAreaUnbounded(); }

/* The halftone list is shortened for some types on every model but the KD-7320. */
static inline bool halftoneListReduces() { return !setupAreaUnbounded(); }

#endif
