/* kdscan-serve: the serve command as kdscan loads it. */
#include "module_entries.h"
#include "platform.h"
#include "serve_command.h"

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name once the module
// is loaded.
extern "C" __attribute__((visibility("default"))) int kdscan_serve_main(unsigned short hostSegment,
                                                                        const std::vector<std::string>* args, FILE* out,
                                                                        FILE* err) {
    // Set before the command starts, so code it runs finds the value in place.
    kdModuleDataSegment = hostSegment;
    return serve::runServeCommand(*args, out, err);
}
