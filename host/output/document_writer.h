/*
 * Writers of whole documents: one page after another streamed from a
 * ScanFileReader into PNM, PNG, TIFF, JPEG or PDF on a file descriptor.
 * The scan file and the plain bitmap are the host's own (they are copies of
 * the driver's file), so there is no writer for them here.
 */
#ifndef HOST_OUTPUT_DOCUMENT_WRITER_H
#define HOST_OUTPUT_DOCUMENT_WRITER_H

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "format.h"
#include "scan_file_reader.h"

namespace host::output {

struct WriteOptions {
    int jpegQuality = 75;              // 1..100
    bool pdfJpeg = true;               // grey and colour PDF pages as JPEG (else Flate)
    std::string title;                 // PDF title / TIFF document name
    std::time_t created = 0;           // creation date written where the format has one
    std::function<bool()> keepGoing;   // checked between rows; false stops the write (Ctrl+C)
    // PDF only: each page gets an invisible text layer of the words read on
    // it in these languages ("eng", "eng+jpn"); "" for none.  The text of a
    // page is read beside the caller's next page, and the document's end
    // waits for the last.
    std::string textLanguages;
    // Called on the caller's thread, every tenth of a second while it waits
    // for the text of a page to be read: the page (1 for the document's
    // first) and how far the reading is.
    std::function<void(unsigned page, unsigned percent)> onReading;
};

class DocumentWriter {   // Pnm, Png, Tiff, Jpeg, Pdf (Scan and Bmp are the host's)
public:
    virtual ~DocumentWriter() = default;
    // Streams one page from the reader into the document, row by row.
    virtual bool addPage(ScanFileReader& page, std::string& error) = 0;
    // Completes the document (PDF trailer, TIFF last directory) and flushes; error on any write failure.
    virtual bool finish(std::string& error) = 0;
};

// Writes to fd (a regular scratch file the host made; never a pipe — the host copies a finished
// file to a pipe or standard output). Errors name the cause ("No space left on device").
// The descriptor stays the caller's: no writer closes it, and the caller
// closes it and checks that close after finish.  TIFF reads back what it has
// written; given a write-only descriptor it opens the file again through
// /proc/self/fd for reading and writing.
// Whether this kdscan can write the format: TIFF, JPEG and PDF need the
// kdscan-formats module, which this loads.  Asked before a page is scanned.
bool writerAvailable(Format format, std::string& error);
// The same with what the options ask for: a text layer needs a PDF, its
// languages' data and kdscan-text.
bool writerAvailable(Format format, const WriteOptions& options, std::string& error);

std::unique_ptr<DocumentWriter> openDocumentWriter(Format format, int fd, const WriteOptions& options,
                                                   std::string& error);

}   // namespace host::output

#endif
