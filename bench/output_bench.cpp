/*
 * The document writers alone, as one process: scan files in, one document
 * out.  bench/output_formats_bench.py runs it beside cp and ImageMagick to
 * measure time and peak memory of each format.
 *
 *   output_bench FORMAT OUTPUT SCANFILE... [--flate] [--quality N]
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document_writer.h"

int main(int argc, char** argv) {
    using namespace host::output;
    if (argc < 4) {
        std::fprintf(stderr, "usage: output_bench FORMAT OUTPUT SCANFILE... [--flate] [--quality N]\n");
        return 2;
    }
    Format format;
    if (!formatFromName(argv[1], format)) {
        std::fprintf(stderr, "output_bench: unknown format %s\n", argv[1]);
        return 2;
    }
    WriteOptions options;
    options.title = "output_bench";
    options.created = time(nullptr);
    std::vector<std::string> pages;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flate") == 0) {
            options.pdfJpeg = false;
        } else if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc) {
            options.jpegQuality = std::atoi(argv[++i]);
        } else {
            pages.push_back(argv[i]);
        }
    }
    const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::string error;
    auto writer = openDocumentWriter(format, fd, options, error);
    bool ok = writer != nullptr;
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        ScanFileReader reader;
        ok = reader.open(pages[i], error) && writer->addPage(reader, error);
    }
    ok = ok && writer->finish(error);
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "output_bench: %s\n", error.c_str());
    return ok ? 0 : 1;
}
