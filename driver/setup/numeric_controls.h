/*
 * The setup dialog's sliders with their companion edits (sharpness,
 * brightness, resolution and zoom, the last two in linked H and V pairs),
 * the page-count edit and the output-size edits.
 */
#ifndef DRIVER_SETUP_NUMERIC_CONTROLS_H
#define DRIVER_SETUP_NUMERIC_CONTROLS_H

#include "platform.h"
#include "setup_state.h"

void initNumericControls(HWND dialog);
/* WM_HSCROLL from one of the sliders. */
void handleSlider(HWND dialog, WORD code, int16_t thumb, HWND slider);
/* WM_COMMAND from a numeric control; false when the id is none of them. */
bool handleNumericCommand(HWND dialog, int16_t id, WORD notification);
/* The numeric fields of workingParams from the controls (OK). */
void commitNumericValues(const SetupState& state);

#endif
