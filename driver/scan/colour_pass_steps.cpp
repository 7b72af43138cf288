/*
 * The colour passes of a page scan.  The histogram, palette choice and
 * reduction pass are not part of the library yet: a page that needs them
 * fails with 162 after reception, and its file is deleted.
 */
#include "colour_pass_steps.h"

#include "core/scan_params.h"

bool hasColourPass(const BYTE* params) {
    WORD dataType = getWord(params, DataTypeOffset);
    return dataType == DataTypeColour256 || (isColourType(dataType) && params[ColourSequenceOffset] == PageSequential);
}

ResultCode runColourPasses(LPCSTR path, const BYTE* params, HGLOBAL info, ColourPassWork* work) { return ResultNoMemory; }

void releaseColourPassWork(ColourPassWork* work) {
    if (work->histogram) GlobalFree(work->histogram);
    if (work->colourCache) GlobalFree(work->colourCache);
    if (work->palette) DeleteObject(work->palette);
    *work = ColourPassWork{};
}
