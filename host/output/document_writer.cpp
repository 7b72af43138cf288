/* The one way in to the document writers: a writer for a format. */
#include "document_writer.h"

#include "writer_base.h"

namespace host::output {

std::unique_ptr<DocumentWriter> openDocumentWriter(Format format, int fd, const WriteOptions& options,
                                                   std::string& error) {
    if (fd < 0) return error = "no file to write to", nullptr;
    if ((format == Format::Jpeg || format == Format::Pdf) && (options.jpegQuality < 1 || options.jpegQuality > 100))
        return error = "the JPEG quality " + std::to_string(options.jpegQuality) + " is not within 1..100", nullptr;
    switch (format) {
    case Format::Pnm: return makePnmWriter(fd, options);
    case Format::Png: return makePngWriter(fd, options);
    case Format::Tiff: return makeTiffWriter(fd, options, error);
    case Format::Jpeg: return makeJpegWriter(fd, options);
    case Format::Pdf: return makePdfWriter(fd, options, error);
    case Format::Scan:
    case Format::Bmp: break;
    }
    error = std::string("the ") + nameOf(format) + " format is written by the host, not by a document writer";
    return nullptr;
}

}  // namespace host::output
