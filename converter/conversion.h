/*
 * The conversion of a scan file into a plain bitmap file: the copy without
 * the 64-byte parameter block, with the two header offsets adjusted, the
 * progress handed to a sink.  FILECONVERT wraps it with SendMessage; tests
 * call it directly.
 */
#ifndef CONVERTER_CONVERSION_H
#define CONVERTER_CONVERSION_H

#include "platform.h"

namespace hdrtrim {

struct ProgressSink {
    void (*progress)(void* context, int32_t percent);
    void (*done)(void* context);
    void* context;
};

enum class Outcome {
    Converted,
    SamePath,           // the names are equal ignoring case: nothing done
    SameFile,           // the destination is the source under another name: nothing done
    SourceUnreadable,   // cannot be opened or measured
    NotScanFile,        // headers that do not describe a copyable scan file
    DestinationUncreated,
    ShortRead,
    ShortWrite,
    NoBuffer,      // a buffer could not be allocated or locked
    CloseFailed,   // the destination's close reported failure
};

// Converts source into destination.  On every outcome but Converted no
// destination is left behind (one created here is deleted again) and done is
// not called; the progress sink has then seen only the percentages of what
// was written before the failure.
Outcome convertScanFile(LPCSTR source, LPCSTR destination, const ProgressSink& sink);

}   // namespace hdrtrim

#endif
