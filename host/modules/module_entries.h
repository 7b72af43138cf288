/*
 * The entry points of kdscan's own modules, as both sides see them.  The
 * module and the program that loads it are built together from one tree,
 * so C++ types may cross; only the names are C, for dlsym.
 */
#ifndef HOST_MODULES_MODULE_ENTRIES_H
#define HOST_MODULES_MODULE_ENTRIES_H

#include <cstdio>
#include <string>
#include <vector>

namespace host::output {
class DocumentWriter;
class TextRecogniser;
struct WriteOptions;
}   // namespace host::output

// kdscan-formats: a TIFF, JPEG or PDF writer (format is a host::output::Format),
// owned by the caller; nullptr with the cause in *error.
#define KDSCAN_FORMATS_MODULE "kdscan-formats"
#define KDSCAN_FORMATS_ENTRY "kdscan_formats_open"
using OpenFormatWriter = host::output::DocumentWriter*(int format, int fd, const host::output::WriteOptions* options,
                                                       std::string* error);

// kdscan-text: a text recogniser for languages ("eng+jpn") whose data lies
// in dataDirectory, owned by the caller; nullptr with the cause in *error.
#define KDSCAN_TEXT_MODULE "kdscan-text"
#define KDSCAN_TEXT_ENTRY "kdscan_text_open"
using OpenTextRecogniser = host::output::TextRecogniser*(const std::string* languages, const std::string* dataDirectory,
                                                         std::string* error);

// kdscan-serve: the serve command, with the exit status of a command.  The
// module has its own copy of the host's platform start-up variable (every
// module has); hostSegment is the value the started host has in it, for the
// module's host code to use the host's heap, instance and window classes.
#define KDSCAN_SERVE_MODULE "kdscan-serve"
#define KDSCAN_SERVE_ENTRY "kdscan_serve_main"
using RunModuleCommand = int(unsigned short hostSegment, const std::vector<std::string>* args, FILE* out, FILE* err);

#endif
