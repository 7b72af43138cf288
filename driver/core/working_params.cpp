/*
 * Defines storage for two parameter blocks, all zero until first written.
 */
#include "working_params.h"

BYTE workingParams[ScanParamsSize];
BYTE previewParams[ScanParamsSize];
