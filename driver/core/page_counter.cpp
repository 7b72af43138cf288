/*
 * Sets or advances the shared counter, then tests it: of 3 pages, page 4 gives false.
 */
#include "page_counter.h"

#include "library_state.h"

bool countPage(WORD nextPage, BYTE pageCount) {
    if (nextPage == 0)
        library.pageCounter = 1;
    else
        library.pageCounter = (int16_t)(library.pageCounter + 1);
    return !((int)pageCount < (int)library.pageCounter);
}
