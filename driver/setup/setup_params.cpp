/*
 * Gives two scan-parameter blocks their storage, both zero-filled at start.
 */
#include "setup_params.h"

BYTE workingParams[ScanParamsSize];
BYTE previewParams[ScanParamsSize];
