/*
 * What the platform's loader reads of this library: its name, start
 * routine, exports with their ordinals, resources and heap.
 */
#include "core/library_state.h"
#include "exports.h"
#include "models/model_profile.h"
#include "page/progress_panel.h"
#include "scan/page_scan.h"

extern "C" const ResourceTable kdModuleResources;

namespace {

const ModuleExport exportTable[] = {
    {1, "GETSCANNERINFO", reinterpret_cast<FARPROC>(GETSCANNERINFO)},
    {2, "WEP", reinterpret_cast<FARPROC>(WEP)},
    {3, "SETSCANNERPARMS", reinterpret_cast<FARPROC>(SETSCANNERPARMS)},
    {4, "GETSCANNERPARMS", reinterpret_cast<FARPROC>(GETSCANNERPARMS)},
    {5, "GETIMAGE", reinterpret_cast<FARPROC>(GETIMAGE)},
    {6, "SCANSETUPDIALOG", reinterpret_cast<FARPROC>(SCANSETUPDIALOG)},
    {7, "IMAGEWNDFN", reinterpret_cast<FARPROC>(IMAGEWNDFN)},
    {8, "SCANDLGPROC", reinterpret_cast<FARPROC>(SCANDLGPROC)},
    {9, "MANUALDLGPROC", reinterpret_cast<FARPROC>(MANUALDLGPROC)},
    {10, "HRULERWNDFN", reinterpret_cast<FARPROC>(HRULERWNDFN)},
    {11, "VRULERWNDFN", reinterpret_cast<FARPROC>(VRULERWNDFN)},
    /* option-unit generation only: it must stay last, the earlier libraries leave it out */
    {12, "OPTIONDIALOG", reinterpret_cast<FARPROC>(OPTIONDIALOG)},
};

const WORD allExports = sizeof exportTable / sizeof exportTable[0];

}   // namespace

extern "C" EXPORT const ModuleDescriptor kdModuleDescriptor = {
    MODULE_DESCRIPTOR_VERSION,
    modelProfile.moduleName,
    modelProfile.moduleDescription,
    libraryStart,
    // The profile is constant data of another object, so this count is set
    // when the library is loaded, before the loader reads the descriptor.
    (WORD)(hasOptionUnits(modelProfile) ? allExports : allExports - 1),
    exportTable,
    &kdModuleResources,
    DriverHeapSize,
    DriverHeapReserve,
};
