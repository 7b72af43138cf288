/* The one way in to the document writers: a writer for a format. */
#include "document_writer.h"

#include "failure.h"
#include "host_module.h"
#include "module_entries.h"
#include "text_layer.h"
#include "writer_base.h"

namespace host::output {

namespace {

// Finds the writer for a format: PNM and PNG writers are made directly, while TIFF, JPEG and PDF
// go through an entry point looked up in a module. writerAvailable tells beforehand whether that
// entry, and any text layer asked for, can be had. openDocumentWriter checks the descriptor and
// the options first, so a bad request is refused before the module is loaded for it.
bool inFormatsModule(Format format) {
    return format == Format::Tiff || format == Format::Jpeg || format == Format::Pdf;
}

OpenFormatWriter* formatsModuleEntry(std::string& error) {
    return reinterpret_cast<OpenFormatWriter*>(hostModuleEntry(KDSCAN_FORMATS_MODULE, KDSCAN_FORMATS_ENTRY, error));
}

// TIFF, JPEG and PDF are written by kdscan-formats, loaded the first time.
std::unique_ptr<DocumentWriter> openModuleWriter(Format format, int fd, const WriteOptions& options,
                                                 std::string& error) {
    OpenFormatWriter* open = formatsModuleEntry(error);
    if (!open) return nullptr;
    // The module hands over a raw pointer that this unique_ptr now owns; a null one passes through
    // as no writer.
    return std::unique_ptr<DocumentWriter>(open(static_cast<int>(format), fd, &options, &error));
}

}   // namespace

bool writerAvailable(Format format, std::string& error) {
    // Formats outside the module give true without a lookup, even Scan and Bmp, for which
    // openDocumentWriter returns null.
    return !inFormatsModule(format) || formatsModuleEntry(error);
}

bool writerAvailable(Format format, const WriteOptions& options, std::string& error) {
    if (!options.textLanguages.empty() && !textLayerAvailable(format, options.textLanguages, error)) return false;
    return writerAvailable(format, error);
}

std::unique_ptr<DocumentWriter> openDocumentWriter(Format format, int fd, const WriteOptions& options,
                                                   std::string& error) {
    if (fd < 0) return failNull(error, "no file to write to");
    if (!options.textLanguages.empty() && format != Format::Pdf)
        return failNull(error, std::string("only a PDF carries a text layer, not ") + nameOf(format));
    // The range is checked for every PDF, even when pdfJpeg is off: 1 and 100 pass, 0 and 101 are
    // refused.
    if ((format == Format::Jpeg || format == Format::Pdf) && (options.jpegQuality < 1 || options.jpegQuality > 100))
        return failNull(error, "the JPEG quality " + std::to_string(options.jpegQuality) + " is not within 1..100");
    switch (format) {
    case Format::Pnm: return makePnmWriter(fd, options);
    case Format::Png: return makePngWriter(fd, options);
    case Format::Tiff:
    case Format::Jpeg:
    case Format::Pdf: return openModuleWriter(format, fd, options, error);
    case Format::Scan:
    case Format::Bmp: break;
    }
    error = std::string("the ") + nameOf(format) + " format is written by the host, not by a document writer";
    return nullptr;
}

}   // namespace host::output
