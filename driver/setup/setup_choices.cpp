/*
 * Translates between three numberings of a drop-down entry: its position in the list, the id of
 * its string and the code stored in the parameter block. Five lists are plain tables in which the
 * position selects both the string and the code. The halftone list needs its own functions,
 * because its strings depend on the model and on whether the list is reduced, so a position has a
 * meaning only together with that flag. The fill functions add strings in table order, and the
 * dialog keeps positions, which are turned into codes when parameters are built.
 */
#include "setup_choices.h"

#include "core/library_state.h"
#include "core/scan_params.h"
#include "models/model_profile.h"
#include "setup_variant.h"

namespace {

// The order must match the resource strings: entry 1 shows string 101 and stores 0x0104.
const WORD colourTypeCodes[] = {0x0108, 0x0104, 0x0102, 0x0101, 0x0008, 0x0004, 0x0002, 0x0001};
const WORD dropoutCodes[] = {0x00, 0x10, 0x20, 0x30};
const WORD gammaCodes[] = {0x01, 0x02, 0x00, 0x10, 0x20};
const WORD colourCorrectionCodes[] = {0x80, 0x10, 0x20, 0x40};
const WORD scanModeCodes[] = {0x01, 0x00};

/* Halftone strings 110.. and their codes; the earlier generation's four
   strings are 110..113 with 113 meaning "none". */
const BYTE optionUnitHalftoneCodes[] = {0x00, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0, 0x01};
const BYTE earlierHalftoneCodes[] = {0x00, 0x10, 0x20, 0x01};
const UINT optionUnitFull[] = {110, 111, 112, 113, 114, 115, 116, 117};
// The reduced lists leave out strings 111 and 112, so every later string moves up two places.
const UINT optionUnitReduced[] = {110, 113, 114, 115, 116, 117};
const UINT earlierFull[] = {110, 111, 112, 113};
const UINT earlierReduced[] = {110, 113};

enum { HalftoneFirstString = 110 };

}   // namespace

// In each of these lists the two fallbacks name the same choice. For gamma, an unknown code
// selects entry 1, and an entry outside the list stores 0x02, the code of entry 1.
const ChoiceList colourTypeChoices = {100, colourTypeCodes, 8, 0, 0x0108};
const ChoiceList dropoutChoices = {120, dropoutCodes, 4, 0, 0x00};
const ChoiceList gammaChoices = {130, gammaCodes, 5, 1, 0x02};
const ChoiceList colourCorrectionChoices = {140, colourCorrectionCodes, 4, 0, 0x80};
const ChoiceList scanModeChoices = {150, scanModeCodes, 2, 1, 0x00};

int16_t entryForCode(const ChoiceList& list, WORD code) {
    for (int16_t entry = 0; entry < list.count; entry++)
        if (list.codes[entry] == code) return entry;
    return list.entryForUnknown;
}

WORD codeForEntry(const ChoiceList& list, int16_t entry) {
    if (entry < 0 || entry >= list.count) return list.codeForUnknown;
    return list.codes[entry];
}

bool halftoneListReduced(WORD dataType, bool lineSequential) {
    // Models whose list does not reduce ignore type and sequence. Elsewhere the sequence matters
    // for 8 colours alone.
    if (!halftoneListReduces()) return false;
    if (dataType == DataTypeColour64 || dataType == DataTypeGrey4) return true;
    return dataType == DataTypeColour8 && lineSequential;
}

int16_t halftoneListStrings(bool reduced, UINT strings[8]) {
    const UINT* source;
    int16_t count;
    if (hasOptionUnits(modelProfile)) {
        source = reduced ? optionUnitReduced : optionUnitFull;
        count = reduced ? 6 : 8;
    } else {
        source = reduced ? earlierReduced : earlierFull;
        count = reduced ? 2 : 4;
    }
    for (int16_t i = 0; i < count; i++) strings[i] = source[i];
    return count;
}

BYTE halftoneCodeForString(UINT stringId) {
    // The subtraction is unsigned, so an id below 110 wraps to a very large index and fails the
    // range test as well as one that is too high.
    UINT index = stringId - HalftoneFirstString;
    if (hasOptionUnits(modelProfile)) return index < 8 ? optionUnitHalftoneCodes[index] : 0x00;
    return index < 4 ? earlierHalftoneCodes[index] : 0x00;
}

// The same code can sit at different positions: with option units, 0x80 is entry 3 of the full
// list and entry 1 of the reduced one. The flag must therefore describe the list on screen.
int16_t halftoneEntryForCode(bool reduced, BYTE code) {
    UINT strings[8];
    int16_t count = halftoneListStrings(reduced, strings);
    for (int16_t entry = 0; entry < count; entry++)
        if (halftoneCodeForString(strings[entry]) == code) return entry;
    return 0;
}

BYTE halftoneCodeForEntry(bool reduced, int16_t entry) {
    UINT strings[8];
    int16_t count = halftoneListStrings(reduced, strings);
    if (entry < 0 || entry >= count) return 0x00;
    return halftoneCodeForString(strings[entry]);
}

namespace {

void addString(HWND dialog, int16_t id, UINT stringId) {
    // A string that cannot be loaded still adds an empty entry, so the positions after it stay
    // aligned with the codes.
    char text[64] = "";
    LoadString(library.instance, stringId, text, sizeof text);
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, PointerToLParam(text));
}

}   // namespace

// The list box must not sort its entries: CB_ADDSTRING would then insert by text, and positions
// would no longer match the code table.
void fillChoiceList(HWND dialog, int16_t id, const ChoiceList& list) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int16_t entry = 0; entry < list.count; entry++)
        addString(dialog, id, static_cast<UINT>(list.firstString + entry));
}

void fillHalftoneList(HWND dialog, int16_t id, bool reduced) {
    UINT strings[8];
    int16_t count = halftoneListStrings(reduced, strings);
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int16_t entry = 0; entry < count; entry++) addString(dialog, id, strings[entry]);
}

int16_t currentEntry(HWND dialog, int16_t id) {
    LRESULT entry = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR, a negative value, when nothing is selected.
    return entry < 0 ? (int16_t)-1 : (int16_t)entry;
}
