/*
 * The colour-pass part of a page scan (256 colours and page-sequential
 * colour), run after reception with the panel in its second phase.  What
 * it holds is kept in ColourPassWork so that the page scan's failure exit
 * can release whatever is still held.
 */
#ifndef DRIVER_SCAN_COLOUR_PASS_STEPS_H
#define DRIVER_SCAN_COLOUR_PASS_STEPS_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform.h"

struct ColourPassWork {
    HGLOBAL histogram;
    HGLOBAL colourCache;
    HPALETTE palette;
};

// Whether the page's type and sequence have a colour pass at all.
bool hasColourPass(const PageRecord& page);

// Steps of the colour pass for the page; 0 on success.
ResultCode runColourPasses(PageRecord& page, HGLOBAL info, ColourPassWork* work);

// Frees what the work still holds (the palette is deleted).
void releaseColourPassWork(ColourPassWork* work);

#endif
