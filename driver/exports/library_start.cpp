/*
 * Library start and exit: the local heap, the three blocks and the window
 * classes of the setup dialog's controls; WEP frees the blocks again.
 */
#include <string.h>

#include "core/blocks.h"
#include "core/library_state.h"
#include "exports.h"

namespace {

struct ClassDescription {
    const char* name;
    WNDPROC procedure;
    LPCSTR cursor;
    WORD background; /* a system colour index + 1 */
};

const ClassDescription classDescriptions[] = {
    {"Image", IMAGEWNDFN, IDC_CROSS, COLOR_SCROLLBAR + 1},
    {"hRuler", HRULERWNDFN, IDC_ARROW, COLOR_WINDOW + 1},
    {"vRuler", VRULERWNDFN, IDC_ARROW, COLOR_WINDOW + 1},
};

// Registers the classes in their order; the module counts as registered when
// the last one (vRuler) succeeds, as the results of the others are not examined.
void registerWindowClasses(HINSTANCE instance) {
    HLOCAL descriptionBlock = LocalAlloc(LHND, sizeof(WNDCLASS));
    if (descriptionBlock == 0) return;
    WNDCLASS* description = static_cast<WNDCLASS*>(LocalLock(descriptionBlock));
    if (description != NULL) {
        ATOM last = 0;
        for (const ClassDescription& c : classDescriptions) {
            memset(description, 0, sizeof *description);
            description->style = CS_HREDRAW | CS_VREDRAW;
            description->lpfnWndProc = c.procedure;
            description->cbClsExtra = 0;
            description->cbWndExtra = 8;
            description->hInstance = instance;
            description->hIcon = 0;
            description->hCursor = LoadCursor(0, c.cursor);
            description->hbrBackground = c.background;
            description->lpszMenuName = NULL;
            description->lpszClassName = c.name;
            last = RegisterClass(description);
        }
        if (last != 0) library.moduleInstance = instance;
        LocalUnlock(descriptionBlock);
    }
    LocalFree(descriptionBlock);
}

}   // namespace

BOOL libraryStart(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
    kdModuleDataSegment = dataSegment;
    library.instance = instance;
    if (heapSize == 0 || !LocalInit(dataSegment, 0, heapSize)) return FALSE;
    if (!ensureBlocks()) {
        // A refused load never reaches WEP: give back what was made.
        releaseBlocks();
        return FALSE;
    }
    if (library.moduleInstance == 0) registerWindowClasses(instance);
    library.retainedPreview = 0;
    if (library.moduleInstance == 0) {
        releaseBlocks();
        return FALSE;
    }
    return TRUE;
}

int16_t WEP(int16_t exitCode) {
    if (exitCode == 0 || exitCode == 1) releaseBlocks();
    return 1;
}
