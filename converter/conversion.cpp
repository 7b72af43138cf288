/*
 * The copy itself.  The source's headers are read and judged before the
 * destination is created, so a file that is not a scan file leaves an
 * existing destination untouched; from the creation on, any failure deletes
 * the destination again.  ConvertDone is reported only after the last row
 * has been written and the destination closed cleanly: a host that sees it
 * has a complete bitmap file, and one that does not has none.
 */
#include "conversion.h"

#include "file_guards.h"
#include "hdrtrim/scan_file.h"
#include "progress_percent.h"

namespace hdrtrim {

namespace {

using scanfile::HeaderBytes;
using scanfile::Layout;

// Reads of the headers and the parameter block are plain _lread calls; the
// colour table and the rows go through _hread, as they can exceed 64 KB.
bool readSmall(HFILE file, void* buffer, UINT count) { return _lread(file, buffer, count) == count; }
bool writeSmall(HFILE file, const void* buffer, UINT count) { return _lwrite(file, buffer, count) == count; }

Outcome copyHuge(HFILE source, HFILE destination, BYTE* buffer, DWORD count) {
    if (count == 0) return Outcome::Converted;   // a zero-count write would cut the file
    LONG wanted = static_cast<LONG>(count);      // the layout keeps counts below 2^31
    if (_hread(source, buffer, wanted) != wanted) return Outcome::ShortRead;
    if (_hwrite(destination, buffer, wanted) != wanted) return Outcome::ShortWrite;
    return Outcome::Converted;
}

// The file's real length, so that no size the headers declare beyond it is
// ever allocated; the position is back at the start afterwards.
bool measureLength(HFILE file, LONG* length) {
    *length = _llseek(file, 0, FILE_END);
    return *length >= 0 && _llseek(file, 0, FILE_BEGIN) == 0;
}

Outcome readHeaders(HFILE source, BYTE* headers, Layout* layout) {
    LONG length = 0;
    if (!measureLength(source, &length)) return Outcome::SourceUnreadable;
    if (!readSmall(source, headers, scanfile::FileHeaderBytes) ||
        !readSmall(source, headers + scanfile::FileHeaderBytes, scanfile::InfoHeaderBytes))
        return Outcome::ShortRead;
    if (scanfile::judgeScanFile(headers, static_cast<uint64_t>(length), layout) != scanfile::Verdict::Copyable)
        return Outcome::NotScanFile;
    return Outcome::Converted;
}

// bfSize and bfOffBits both count the dropped block; unsigned 32-bit.
void adjustOffsets(BYTE* headers) {
    using scanfile::getDword;
    using scanfile::putDword;
    putDword(headers, scanfile::BfSizeOffset, getDword(headers, scanfile::BfSizeOffset) - scanfile::ParamsBlockBytes);
    putDword(headers, scanfile::BfOffBitsOffset,
             getDword(headers, scanfile::BfOffBitsOffset) - scanfile::ParamsBlockBytes);
}

class Copier {
public:
    Copier(HFILE source, HFILE destination, const Layout& layout, const ProgressSink& sink)
        : source_(source), destination_(destination), layout_(layout), sink_(sink) {}

    Outcome copyHeaders(const BYTE* headers) {
        if (!writeSmall(destination_, headers, scanfile::FileHeaderBytes) ||
            !writeSmall(destination_, headers + scanfile::FileHeaderBytes, scanfile::InfoHeaderBytes))
            return Outcome::ShortWrite;
        advance(HeaderBytes);
        return Outcome::Converted;
    }

    Outcome copyColourTable() {
        if (layout_.tableBytes != 0) {
            LockedBuffer table(layout_.tableBytes);
            if (table.bytes() == NULL) return Outcome::NoBuffer;
            Outcome outcome = copyHuge(source_, destination_, table.bytes(), layout_.tableBytes);
            if (outcome != Outcome::Converted) return outcome;
        }
        advance(layout_.tableBytes);
        return Outcome::Converted;
    }

    Outcome skipParameterBlock() {
        BYTE block[scanfile::ParamsBlockBytes];
        return readSmall(source_, block, sizeof block) ? Outcome::Converted : Outcome::ShortRead;
    }

    // Whole chunks of 50 rows, then the rest, through one buffer sized for a
    // whole chunk; one report per chunk.
    Outcome copyRows() {
        if (layout_.chunkBytes == 0) return copyEmptyRows();
        LockedBuffer rows(layout_.chunkBytes);
        if (rows.bytes() == NULL) return Outcome::NoBuffer;
        for (uint32_t chunk = 0; chunk < layout_.fullChunks; ++chunk) {
            Outcome outcome = copyRowsThrough(rows.bytes(), scanfile::RowsPerChunk);
            if (outcome != Outcome::Converted) return outcome;
        }
        if (layout_.restRows != 0) return copyRowsThrough(rows.bytes(), layout_.restRows);
        return Outcome::Converted;
    }

private:
    Outcome copyRowsThrough(BYTE* buffer, uint32_t rowCount) {
        DWORD bytes = layout_.rowBytes * rowCount;
        Outcome outcome = copyHuge(source_, destination_, buffer, bytes);
        if (outcome == Outcome::Converted) advance(bytes);
        return outcome;
    }

    // Rows of no bytes: nothing to buffer, but the same reports.
    Outcome copyEmptyRows() {
        for (uint32_t chunk = 0; chunk < layout_.fullChunks; ++chunk) advance(0);
        if (layout_.restRows != 0) advance(0);
        return Outcome::Converted;
    }

    void advance(DWORD bytes) {
        done_ += bytes;
        sink_.progress(sink_.context, percentDone(done_, layout_.total));
    }

    HFILE source_;
    HFILE destination_;
    const Layout& layout_;
    const ProgressSink& sink_;
    uint32_t done_ = 0;
};

Outcome copyBody(HFILE source, HFILE destination, const BYTE* headers, const Layout& layout, const ProgressSink& sink) {
    Copier copier(source, destination, layout, sink);
    Outcome outcome = copier.copyHeaders(headers);
    if (outcome == Outcome::Converted) outcome = copier.copyColourTable();
    if (outcome == Outcome::Converted) outcome = copier.skipParameterBlock();
    if (outcome == Outcome::Converted) outcome = copier.copyRows();
    return outcome;
}

}   // namespace

Outcome convertScanFile(LPCSTR source, LPCSTR destination, const ProgressSink& sink) {
    if (lstrcmpi(source, destination) == 0) return Outcome::SamePath;
    if (scanfile::isSameExistingFile(source, destination)) return Outcome::SameFile;

    OFSTRUCT info;
    OpenedFile input(OpenFile(source, &info, OF_READ));
    if (!input.isOpen()) return Outcome::SourceUnreadable;

    BYTE headers[HeaderBytes];
    Layout layout{};
    Outcome outcome = readHeaders(input.handle(), headers, &layout);
    if (outcome != Outcome::Converted) return outcome;
    adjustOffsets(headers);

    DestinationFile output(destination);
    if (!output.isOpen()) return Outcome::DestinationUncreated;
    outcome = copyBody(input.handle(), output.handle(), headers, layout, sink);
    if (outcome != Outcome::Converted) return outcome;

    input.close();
    if (!output.closeAndKeep()) return Outcome::CloseFailed;
    sink.done(sink.context);
    return Outcome::Converted;
}

}   // namespace hdrtrim
