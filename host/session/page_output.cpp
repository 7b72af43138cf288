/* Making the output document from the driver's scan files. */
#include "page_output.h"

#include <sys/stat.h>

#include "failure.h"
#include "hdrtrim_module.h"
#include "scan_file_reader.h"

namespace host {

namespace {

// Builds one output in a scratch file and hands it to placeScratch. A caller runs startDocument,
// then addPageToDocument for a page, then finishDocument, all on the same OutputDocument. Scan and
// Bmp have no writer and get their file only when the page arrives, so they need a page before
// finishing; other formats stream pages through one writer into a file opened at the start.
bool usesWriter(output::Format format) { return format != output::Format::Scan && format != output::Format::Bmp; }

}   // namespace

bool startDocument(output::Format format, const Destination& destination, const output::WriteOptions& options,
                   OutputDocument& document, std::string& error) {
    document = OutputDocument();
    document.format = format;
    document.destination = destination;
    if (!usesWriter(format)) return true;
    document.file = std::make_unique<ScratchFile>();
    if (!document.file->create(destination.scratchDirectory, error)) return false;
    document.writer = output::openDocumentWriter(format, document.file->fd(), options, error);
    return document.writer != nullptr;
}

bool addPageToDocument(OutputDocument& document, std::unique_ptr<ScratchFile>& scanFile, std::string& error) {
    if (document.pages > 0 && !usesWriter(document.format))
        return fail(error, std::string("this format holds one page"));
    if (document.format == output::Format::Scan) {
        // Ownership moves here, so the caller's scanFile is null afterwards even if the reopen
        // fails.
        document.file = std::move(scanFile);
        if (!document.file->reopen(error)) return false;
    } else if (document.format == output::Format::Bmp) {
        document.file = std::make_unique<ScratchFile>();
        if (!document.file->create(document.destination.scratchDirectory, error)) return false;
        // The converter is given paths, not descriptors; the reopen after it supplies the
        // descriptor that finishDocument needs for the size and placement.
        document.file->closeDescriptor();
        if (!convertWithHdrtrim(scanFile->path(), document.file->path(), nullptr, error) ||
            !document.file->reopen(error))
            return false;
    } else {
        output::ScanFileReader reader;
        if (!reader.open(scanFile->path(), error))
            return fail(error, "cannot read the page the driver wrote: " + error);
        if (!document.writer->addPage(reader, error)) return false;
    }
    ++document.pages;
    return true;
}

bool finishDocument(OutputDocument& document, const std::function<bool()>& keepGoing, std::string& error,
                    const std::function<bool()>& waitForReader) {
    // The writer must finish before the size is taken, or bytes would miss what it writes last.
    if (document.writer && !document.writer->finish(error)) return false;
    struct stat info;
    if (fstat(document.file->fd(), &info) == 0) document.bytes = static_cast<uint64_t>(info.st_size);
    return placeScratch(*document.file, document.destination, keepGoing, error, waitForReader);
}

}   // namespace host
