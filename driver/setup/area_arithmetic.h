/*
 * The arithmetic that ties the scan area (output pixels) to the preview's
 * selection (preview pixels) and to the output-size edits (hundredths of a
 * centimetre or inch, or dots).  All of it is 32-bit integer arithmetic with
 * truncating division in the order given, so that the numbers shown match
 * the area stored.
 */
#ifndef DRIVER_SETUP_AREA_ARITHMETIC_H
#define DRIVER_SETUP_AREA_ARITHMETIC_H

#include "platform.h"
#include "setup_state.h"

enum Axis { Horizontal, Vertical };

/* dpi of a position in the model's resolution list (100 outside it), and the
   position of a dpi value (-1 when the list does not hold it). */
WORD resolutionAt(int16_t position);
int16_t positionOfResolution(WORD dpi);

/* The dialog's current resolution (dpi) and zoom for an axis, from its state. */
LONG axisResolution(const SetupState& s, Axis axis);
LONG axisZoom(const SetupState& s, Axis axis);

/* Preview pixels to output pixels and back, at the dialog's resolution and
   zoom and the preview's. */
LONG previewToOutput(const SetupState& s, LONG v, Axis axis);
LONG outputToPreview(const SetupState& s, LONG v, Axis axis);
static inline LONG floor8(LONG v) { return v / 8 * 8; }

/* The largest extent of an axis in base-resolution pixels: the chosen
   source (the transparency unit wins over the feeder), or always the
   document table when flatbedOnly is set. */
LONG sourceMaximum(Axis axis, bool flatbedOnly);
/* That extent in output pixels at the dialog's resolution and zoom. */
LONG sourceExtent(const SetupState& s, Axis axis);
/* An extent lowered to outputWidthLimit or outputHeightLimit where one applies. */
LONG limitedExtent(LONG extent, Axis axis);
WORD minimumSize(Axis axis);
WORD previewExtentOf(Axis axis);

/* The size of a selection that spans the whole preview is the whole source,
   not its rounded preview-pixel size. */
LONG fullSourceSize(const SetupState& s, Axis axis, bool flatbedOnly);

/* Hundredths of the block's unit for a number of pixels at the axis's resolution. */
LONG outputSizeValue(const SetupState& s, LONG pixels, Axis axis);
/* The text of a value in hundredths (dots: the pixel count). */
void formatHundredths(const SetupState& s, LONG value, char* text, int16_t size);
/* A signed decimal number at the start of a text (blanks skipped); 0 when there is none. */
LONG readInteger(const char* text);
/* The value of a text in hundredths; false for an empty text or -1. */
bool parseHundredths(const SetupState& s, const char* text, LONG* value);

#endif
