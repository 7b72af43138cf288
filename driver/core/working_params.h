/*
 * The setup dialog's working copy of the scan parameters and the
 * parameters of its preview, in the 64-byte block layout.  Library-wide:
 * the rulers read the working copy at every paint, the prescan and the
 * preview control the preview parameters.
 */
#ifndef DRIVER_CORE_WORKING_PARAMS_H
#define DRIVER_CORE_WORKING_PARAMS_H

#include "core/scan_params.h"

extern BYTE workingParams[ScanParamsSize];
extern BYTE previewParams[ScanParamsSize];

#endif
