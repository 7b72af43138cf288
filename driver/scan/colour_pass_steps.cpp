/*
 * The colour passes of a page scan, after reception: for 256 colours the
 * histogram, the palette written into the file's colour table and the
 * colour cache, then the reduction pass; for page-sequential 8, 64 and
 * full colour the reduction pass alone.  What a step holds is recorded in
 * the work so that the page scan's failure exit can release it.
 */
#include "colour_pass_steps.h"

#include "colour/colour_cache.h"
#include "colour/colour_histogram.h"
#include "colour/colour_reduction.h"
#include "colour/dib_palette.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "page/progress_panel.h"
#include "scan_file.h"

namespace {

// The palette chosen from the page, its table in the file, and an empty cache.
ResultCode buildPalette(PageRecord& page, HGLOBAL info, ColourPassWork* work) {
    ResultCode result = sampleHistogram(page, work->histogram, page.geometry.colourSequence);
    if (result != ResultSuccess) return result;
    {
        GlobalLockGuard header(info);
        if (header.bytes() == NULL || !selectPalette(header.bytes(), work->histogram)) return ResultNoMemory;
        result = rewriteColourTable(page, header.bytes());
        if (result != ResultSuccess) return result;
        work->palette = createPaletteFromDib(header.bytes());
        if (!createColourCache(work->palette, work->histogram)) {
            if (work->palette) DeleteObject(work->palette);
            work->palette = 0;
            return ResultNoMemory;
        }
        work->colourCache = colourCache.handle;
    }
    GlobalFree(work->histogram);
    work->histogram = 0;
    return ResultSuccess;
}

ResultCode runColour256(PageRecord& page, HGLOBAL info, ColourPassWork* work) {
    work->histogram = GlobalAlloc(GHND, HistogramBytes);
    if (work->histogram == 0) return ResultNoMemory;
    startSecondPhase(*page.panel);
    ResultCode result = buildPalette(page, info, work);
    if (result != ResultSuccess) return result;
    result = page.geometry.colourSequence == PageSequential ? reducePageSequential(page, info, work->palette)
                                                            : reduceLineSequential(page, info, work->palette);
    if (result != ResultSuccess) return result;
    freeColourCache();
    work->colourCache = 0;
    return ResultSuccess;
}

}   // namespace

bool hasColourPass(const PageRecord& page) { return page.plan.rawLines; }

ResultCode runColourPasses(PageRecord& page, HGLOBAL info, ColourPassWork* work) {
    // Every page starts without a cache.
    freeColourCache();
    if (page.geometry.dataType == DataTypeColour256) return runColour256(page, info, work);
    startSecondPhase(*page.panel);
    return reducePageSequential(page, info, 0);
}

void releaseColourPassWork(ColourPassWork* work) {
    if (work->histogram) GlobalFree(work->histogram);
    // The cache is a local block, known to the reduction through the driver-wide handle.
    if (work->colourCache) {
        if (work->colourCache == colourCache.handle)
            freeColourCache();
        else
            LocalFree(work->colourCache);
    }
    if (work->palette) DeleteObject(work->palette);
    *work = ColourPassWork{};
}
