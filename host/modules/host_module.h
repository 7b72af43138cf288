/*
 * kdscan's own modules: the parts of the host that bring large libraries
 * (the network scanner; the TIFF, JPEG and PDF writers) are loaded only when
 * a command needs them, so that every other command pays for those
 * libraries neither in start-up time nor in memory.  A module is looked for
 * beside the running program only, never through the environment: lib/kdscan/
 * of an installed kdscan, lib/ of the build tree.  A loaded module stays
 * loaded for the life of the process.
 */
#ifndef HOST_MODULES_HOST_MODULE_H
#define HOST_MODULES_HOST_MODULE_H

#include <string>

namespace host {

// The parent of the running program's directory: the prefix kdscan is
// installed under (PREFIX/bin/kdscan), or the build tree (build/bin/kdscan);
// lib/ and share/ are found beneath it.
std::string installPrefix();

// The address of entry in module ("kdscan-formats"); nullptr, with the cause
// in words, when the module or the entry cannot be found.  Safe from any thread.
void* hostModuleEntry(const char* module, const char* entry, std::string& error);

}   // namespace host

#endif
