/*
 * The setup dialog "ScanSetup": the driver's own editor of the scan
 * parameters, run modally by SETSCANNERPARMS on a working copy of the
 * current block, which it writes back only on OK.
 */
#ifndef DRIVER_SETUP_SETUP_DIALOG_H
#define DRIVER_SETUP_SETUP_DIALOG_H

#include "platform.h"

/* Runs the dialog owned by owner: 1 after OK, 2 after Cancel, -1 when it cannot be created. */
int16_t runSetupDialog(HWND owner);

/* The enabling rules for the current choices (also after the Options dialog). */
void applyEnablingRules(HWND dialog);
/* The preview's parameters from the dialog's current choices. */
void buildPreviewParams(HWND dialog);

/* The exported dialog procedure of "ScanSetup". */
extern "C" EXPORT BOOL SCANSETUPDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
