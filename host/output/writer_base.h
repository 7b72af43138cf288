/*
 * What every document writer does the same way: it refuses a page its
 * format cannot hold or a second page of a single-page format, walks the
 * page's rows asking keepGoing between them, and once anything failed it
 * keeps that failure and refuses everything after it.  A writer derives
 * from WriterBase and supplies the format's own work.
 */
#ifndef HOST_OUTPUT_WRITER_BASE_H
#define HOST_OUTPUT_WRITER_BASE_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document_writer.h"
#include "fd_output.h"

namespace host::output {

class WriterBase : public DocumentWriter {
public:
    bool addPage(ScanFileReader& page, std::string& error) final;
    bool finish(std::string& error) final;

protected:
    WriterBase(Format format, const WriteOptions& options) : format_(format), options_(options) {}
    using RowSink = std::function<bool(const uint8_t* row, std::string& why)>;

    // The format's work for one page: write it, handing its rows to
    // streamRows.  why is the cause on failure, without the format's name.
    virtual bool writePage(ScanFileReader& page, std::string& why) = 0;
    // The end of the document; pagesWritten() may be 0.
    virtual bool writeEnd(std::string& why) = 0;

    // Every row of the page in order, each handed to sink.
    bool streamRows(ScanFileReader& page, const RowSink& sink, std::string& why);
    const WriteOptions& options() const { return options_; }
    uint32_t pagesWritten() const { return pages_; }

private:
    bool keepFailure(const std::string& why, std::string& error);

    Format format_;
    WriteOptions options_;
    uint32_t pages_ = 0;
    bool finished_ = false;
    std::string failure_;
};

// A writer whose library hands out the document's bytes in order, written
// through one buffer; the document ends with the buffer flushed.
class BufferedWriter : public WriterBase {
protected:
    BufferedWriter(Format format, int fd, const WriteOptions& options) : WriterBase(format, options), out_(fd) {}
    bool writeEnd(std::string& why) override;
    FdOutput out_;
};

// A time as text in strftime's format, in UTC or in local time, for the
// dates the formats carry.
std::string timeText(std::time_t when, const char* format, bool utc);

// The writers behind openDocumentWriter, one per file.
std::unique_ptr<DocumentWriter> makePnmWriter(int fd, const WriteOptions& options);
std::unique_ptr<DocumentWriter> makePngWriter(int fd, const WriteOptions& options);
std::unique_ptr<DocumentWriter> makeTiffWriter(int fd, const WriteOptions& options, std::string& error);
std::unique_ptr<DocumentWriter> makeJpegWriter(int fd, const WriteOptions& options);
std::unique_ptr<DocumentWriter> makePdfWriter(int fd, const WriteOptions& options, std::string& error);

}   // namespace host::output

#endif
