/*
 * The setup dialog's state: the entries of its lists, the positions of its
 * numeric controls, the area being edited in output pixels, and the ids of
 * its controls, which differ between the two generations' templates.  Each
 * dialog window keeps its own record, made when the dialog initialises and
 * set from the working copy; only recomputeKey, the key of the last
 * recomputation, is the library's and carries over to the next opening.
 */
#ifndef DRIVER_SETUP_SETUP_STATE_H
#define DRIVER_SETUP_SETUP_STATE_H

#include "page/progress_panel.h"
#include "platform.h"

/* The area of the scan in output pixels while the dialog is open. */
struct OutputArea {
    LONG left;
    LONG top;
    LONG width;
    LONG height;
};

struct SetupState {
    int16_t colourTypeEntry;
    int16_t halftoneEntry; /* position in the halftone list as shown */
    int16_t dropoutEntry;
    int16_t gammaEntry;
    int16_t colourCorrectionEntry;
    int16_t scanModeEntry;
    int16_t sequenceButton;      /* id of the checked colour-sequence button */
    int16_t sharpnessPosition;   /* 1..5 */
    int16_t brightnessPosition;  /* 1..7 */
    int16_t resolutionXPosition; /* 1..n in the model's resolution list */
    int16_t resolutionYPosition;
    int16_t zoomXPercent; /* 50..200 */
    int16_t zoomYPercent;
    WORD linkResolution;
    WORD linkZoom;
    WORD pageCountValue; /* 1..99 */
    bool previewBusy;    /* a prescan started by the Preview button runs */
    bool initialising;   /* WM_INITDIALOG runs: the controls' notices are not yet meaningful */
    bool workingFilled;  /* workingParams holds the current block of this run */
    OutputArea currentArea;
    char decimalSeparator[8]; /* string 10 */
    int16_t decimals;         /* string 11 */
};

/* The dialog's record, kept in its extra bytes behind the progress panel's
   place; a window without one (before WM_INITDIALOG) gets a blank record. */
enum { SetupStateOffset = ProgressPanelExtraBytes };
bool createSetupState(HWND dialog);
void destroySetupState(HWND dialog);
bool hasSetupState(HWND dialog);
SetupState& setupStateOf(HWND dialog);

/* dpi X, dpi Y, zoom X, zoom Y of the last recomputation of the area, kept
   from one opening of the dialog to the next. */
extern WORD recomputeKey[4];

/* Control ids of the "ScanSetup" template; 0 where the generation has no such control. */
struct SetupControlIds {
    int16_t colourType, halftone, dropout, gamma, colourCorrection, scanMode;
    int16_t halftoneLabel, dropoutLabel, colourCorrectionLabel, sequenceLabel;
    int16_t lineSequential, pageSequential;
    int16_t sharpnessSlider, sharpnessEdit;
    int16_t brightnessSlider, brightnessEdit;
    int16_t resolutionLink, resolutionXSlider, resolutionXEdit, resolutionYSlider, resolutionYEdit;
    int16_t zoomLink, zoomXSlider, zoomXEdit, zoomYSlider, zoomYEdit;
    int16_t outputWidth, outputHeight, pageCount;
    int16_t hRuler, vRuler, preview;
    int16_t previewButton, optionsButton;
};

const SetupControlIds& setupIds();

/* The unit statics beside the output-size edits (both generations). */
enum { OutputWidthUnitStatic = 140, OutputHeightUnitStatic = 141 };

#endif
