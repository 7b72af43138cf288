/*
 * Resource lookup in a module's compiled table: strings by id (the table
 * is sorted), dialog templates and cursors by name, ignoring case.
 */
#include <string.h>

#include "modules.h"

namespace {

// Instance 0 reaches the host's table through findModule. The result is null both for an unknown
// instance and for a module without resources, so every caller tests it.
const ResourceTable* tableOf(HINSTANCE instance) {
    platform::Module* module = platform::findModule(instance);
    return module == nullptr ? nullptr : module->resources;
}

// A binary search over the half-open range from low to high, which depends on ascending ids. With
// ids 10, 20, 30 and a search for 30, middle is 1, low becomes 2, and the next middle finds it.
const ResourceString* findString(const ResourceTable* table, UINT id) {
    size_t low = 0, high = table->stringCount;
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (table->strings[middle].id == id) return &table->strings[middle];
        if (table->strings[middle].id < id)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

}   // namespace

extern "C" {

// Copies at most bufferMax - 1 bytes, never half a double-byte character.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == NULL || bufferMax <= 0) return 0;
    // Emptied before the lookup, so a missing string leaves the caller with valid empty text and a
    // result of 0.
    buffer[0] = '\0';
    const ResourceTable* table = tableOf(instance);
    const ResourceString* entry = table == nullptr ? nullptr : findString(table, id);
    if (entry == nullptr) return 0;
    lstrcpyn(buffer, entry->text, bufferMax);
    return lstrlen(buffer);
}

const ResourceTable* GetModuleResources(HINSTANCE instance) { return tableOf(instance); }

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
    const ResourceTable* table = tableOf(instance);
    // Templates are found by name only. A number passed in place of a name is refused here,
    // because lstrcmpi would follow it as a pointer.
    if (table == nullptr || name == NULL || IS_INTRESOURCE(name)) return nullptr;
    for (WORD i = 0; i < table->dialogCount; i++)
        if (lstrcmpi(table->dialogs[i].name, name) == 0) return &table->dialogs[i];
    return nullptr;
}

const CursorResource* FindCursorResource(HINSTANCE instance, LPCSTR name) {
    const ResourceTable* table = tableOf(instance);
    if (table == nullptr || name == NULL || IS_INTRESOURCE(name)) return nullptr;
    for (WORD i = 0; i < table->cursorCount; i++)
        if (lstrcmpi(table->cursors[i].name, name) == 0) return &table->cursors[i];
    return nullptr;
}
}
