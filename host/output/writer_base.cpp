/* The shared rules of the document writers. */
#include "writer_base.h"

#include <cctype>

namespace host::output {

namespace {

std::string upper(const char* name) {
    std::string text = name;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}   // namespace

bool WriterBase::fail(const std::string& why, std::string& error) {
    if (failure_.empty()) failure_ = "cannot write the " + upper(nameOf(format_)) + ": " + why;
    error = failure_;
    return false;
}

bool WriterBase::addPage(ScanFileReader& page, std::string& error) {
    if (!failure_.empty()) return error = failure_, false;
    if (finished_) return error = "the document is already finished", false;
    if (!page.isOpen()) return error = "the page's scan file is not open", false;
    const std::string refusal = formatRefusal(format_, page.info().dataType);
    // A refused page leaves the document as it was: nothing of it was written.
    if (!refusal.empty()) return error = refusal, false;
    if (pages_ > 0 && !formatHoldsManyPages(format_))
        return error = upper(nameOf(format_)) + " holds one page; write one file per page", false;
    if (page.rowsRead() != 0) return error = "the page's rows have been read already", false;
    std::string why;
    if (!writePage(page, why)) return fail(why, error);
    ++pages_;
    return true;
}

bool WriterBase::finish(std::string& error) {
    if (!failure_.empty()) return error = failure_, false;
    if (finished_) return true;
    std::string why;
    if (!writeEnd(why)) return fail(why, error);
    finished_ = true;
    return true;
}

bool WriterBase::streamRows(ScanFileReader& page, const RowSink& sink, std::string& why) {
    std::vector<uint8_t> row;
    for (uint32_t y = 0; y < page.info().height; ++y) {
        if (options_.keepGoing && !options_.keepGoing())
            return why = "stopped at row " + std::to_string(y + 1) + " of " + std::to_string(page.info().height), false;
        if (!page.nextRow(row, why)) {
            if (why.empty()) why = "the page ended early";
            return false;
        }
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
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

bool BufferedWriter::writeEnd(std::string& why) {
    if (pagesWritten() == 0) return why = "the document has no page", false;
    if (!out_.flush()) return why = out_.error(), false;
    return true;
}

}   // namespace host::output
