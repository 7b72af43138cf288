/*
 * The setup dialog's six drop-down lists: which string fills each entry,
 * which parameter code each entry stands for, and the halftone list, which
 * is shortened for some image types.
 */
#ifndef DRIVER_SETUP_SETUP_CHOICES_H
#define DRIVER_SETUP_SETUP_CHOICES_H

#include "platform.h"

struct ChoiceList {
    UINT firstString;  /* the entries are firstString, firstString + 1, ... */
    const WORD* codes; /* code of each entry, in list order */
    int16_t count;
    int16_t entryForUnknown; /* selected for a code the list does not hold */
    WORD codeForUnknown;     /* stored for an entry outside the list */
};

extern const ChoiceList colourTypeChoices;
extern const ChoiceList dropoutChoices;
extern const ChoiceList gammaChoices;
extern const ChoiceList colourCorrectionChoices;
extern const ChoiceList scanModeChoices;

int16_t entryForCode(const ChoiceList& list, WORD code);
WORD codeForEntry(const ChoiceList& list, int16_t entry);

/* A halftoned type: monochrome, 4-level grey, 8 and 64 colours. */
static inline bool isHalftonedType(WORD dataType) { return (dataType & 0x0F) < 4; }

/* Whether the halftone list is shortened for this type and sequence button. */
bool halftoneListReduced(WORD dataType, bool lineSequential);

/* The strings of the halftone list as shown; returns the number of entries. */
int16_t halftoneListStrings(bool reduced, UINT strings[8]);
/* Code of a halftone string, and the entry of a code in the list as shown
   (the first entry for a code it does not hold). */
BYTE halftoneCodeForString(UINT stringId);
int16_t halftoneEntryForCode(bool reduced, BYTE code);
BYTE halftoneCodeForEntry(bool reduced, int16_t entry);

/* Fills a list with every entry of a choice table. */
void fillChoiceList(HWND dialog, int16_t id, const ChoiceList& list);
/* Empties the halftone list and fills it as shown for the reduction given. */
void fillHalftoneList(HWND dialog, int16_t id, bool reduced);
/* The current entry of a list, or -1 when it reports none. */
int16_t currentEntry(HWND dialog, int16_t id);

#endif
