/* The shared rules of the document writers. */
#include "writer_base.h"

#include <cctype>

#include "failure.h"

namespace host::output {

namespace {

// toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
std::string upper(const char* name) {
    std::string text = name;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}   // namespace

// The first failure sticks: later calls to addPage and finish repeat it, since the output may end
// in half a page.
bool WriterBase::keepFailure(const std::string& why, std::string& error) {
    if (failure_.empty()) failure_ = "cannot write the " + upper(nameOf(format_)) + ": " + why;
    error = failure_;
    return false;
}

// Refusals before writePage go through host::fail and leave the writer usable; only a failure
// inside writePage is kept for good.
bool WriterBase::addPage(ScanFileReader& page, std::string& error) {
    if (!failure_.empty()) return host::fail(error, failure_);
    if (finished_) return host::fail(error, "the document is already finished");
    if (!page.isOpen()) return host::fail(error, "the page's scan file is not open");
    const std::string refusal = formatRefusal(format_, page.info().dataType);
    // A refused page leaves the document as it was: nothing of it was written.
    if (!refusal.empty()) return host::fail(error, refusal);
    if (pages_ > 0 && !formatHoldsManyPages(format_))
        return host::fail(error, upper(nameOf(format_)) + " holds one page; write one file per page");
    // The reader only moves forward, and streamRows expects the full height from the top row.
    if (page.rowsRead() != 0) return host::fail(error, "the page's rows have been read already");
    std::string why;
    if (!writePage(page, why)) return keepFailure(why, error);
    ++pages_;
    return true;
}

// A second call after success returns true without running writeEnd again, which in the TIFF
// writer has already closed its handle.
bool WriterBase::finish(std::string& error) {
    if (!failure_.empty()) return host::fail(error, failure_);
    if (finished_) return true;
    std::string why;
    if (!writeEnd(why)) return keepFailure(why, error);
    finished_ = true;
    return true;
}

bool WriterBase::streamRows(ScanFileReader& page, const RowSink& sink, std::string& why) {
    std::vector<uint8_t> row;
    for (uint32_t y = 0; y < page.info().height; ++y) {
        if (options_.keepGoing && !options_.keepGoing())
            return host::fail(why,
                              "stopped at row " + std::to_string(y + 1) + " of " + std::to_string(page.info().height));
        if (!page.nextRow(row, why)) {
            // nextRow leaves why empty when it has simply run out of rows, so the reason is
            // supplied here.
            if (why.empty()) why = "the page ended early";
            return false;
        }
        // The row buffer is reused, so a sink must copy whatever it needs after returning.
        if (!sink(row.data(), why)) return false;
    }
    return true;
}

std::string timeText(std::time_t when, const char* format, bool utc) {
    std::tm parts{};
    if (utc) {
        gmtime_r(&when, &parts);
    } else {
        localtime_r(&when, &parts);
    }
    // strftime returns 0 when the text does not fit in 64 bytes, and the caller then gets an empty
    // string.
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

bool BufferedWriter::writeEnd(std::string& why) {
    // finish keeps this failure too, so no page can be added afterwards.
    if (pagesWritten() == 0) return host::fail(why, "the document has no page");
    if (!out_.flush()) return host::fail(why, out_.error());
    return true;
}

}   // namespace host::output
