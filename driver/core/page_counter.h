/*
 * Counting the pages of a run: GETIMAGE with nextPage 0 starts a run at
 * page 1, every other call moves on by one, also calls that then fail.
 */
#ifndef DRIVER_CORE_PAGE_COUNTER_H
#define DRIVER_CORE_PAGE_COUNTER_H

#include "platform/types.h"

/* Moves the counter for this call; false when the page lies beyond pageCount. */
bool countPage(WORD nextPage, BYTE pageCount);

#endif
