/* kdscan-formats: the writers whose libraries are loaded only when used. */
#include "format.h"
#include "module_entries.h"
#include "writer_base.h"

using host::output::DocumentWriter;
using host::output::Format;
using host::output::WriteOptions;

// The module's entry point, with C linkage so it can be looked up by its plain name, makes the
// TIFF, JPEG or PDF writer. The caller owns the returned pointer; other formats give null and a
// reason. Both options and error must point to real objects.
extern "C" __attribute__((visibility("default"))) DocumentWriter* kdscan_formats_open(int format, int fd,
                                                                                      const WriteOptions* options,
                                                                                      std::string* error) {
    // The format travels as an int, so host and module must agree on the enum's order.
    switch (static_cast<Format>(format)) {
    case Format::Tiff: return host::output::makeTiffWriter(fd, *options, *error).release();
    case Format::Jpeg: return host::output::makeJpegWriter(fd, *options).release();
    case Format::Pdf: return host::output::makePdfWriter(fd, *options, *error).release();
    default: break;
    }
    *error =
        std::string("the ") + host::output::nameOf(static_cast<Format>(format)) + " format is not in kdscan-formats";
    return nullptr;
}
