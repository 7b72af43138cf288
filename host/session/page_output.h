/*
 * The output of a job as it is made: the driver's scan file turned into the
 * chosen format in a scratch file beside its destination.  A document of
 * many pages (TIFF, PDF) keeps one writer open across pages; a page of the
 * driver's own format is its scan file as it stands, and a plain bitmap is
 * made by HDRTRIM.
 */
#ifndef HOST_SESSION_PAGE_OUTPUT_H
#define HOST_SESSION_PAGE_OUTPUT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document_writer.h"
#include "format.h"
#include "page_placement.h"
#include "scratch_files.h"

namespace host {

struct OutputDocument {
    output::Format format = output::Format::Scan;
    Destination destination;
    std::unique_ptr<ScratchFile> file;                // the output being made
    std::unique_ptr<output::DocumentWriter> writer;   // the formats host/output writes
    int pages = 0;
    uint64_t bytes = 0;   // its size once complete
};

// Ready for the first page; false with the cause.
bool startDocument(output::Format format, const Destination& destination, const output::WriteOptions& options,
                   OutputDocument& document, std::string& error);
// Adds the finished scan file of a page (taken over for the driver's own format).
bool addPageToDocument(OutputDocument& document, std::unique_ptr<ScratchFile>& scanFile, std::string& error);
// Completes the document (its size in document.bytes) and puts it in place;
// keepGoing and waitForReader as for placeScratch.
bool finishDocument(OutputDocument& document, const std::function<bool()>& keepGoing, std::string& error,
                    const std::function<bool()>& waitForReader = nullptr);

}   // namespace host

#endif
