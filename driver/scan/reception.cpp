/*
 * Choosing the strategy for a page, and the opening steps every strategy
 * takes in the same order: buffers (by the strategy), the file and its
 * reach, the device and its raw mode.
 */
#include "reception.h"

#include "core/scan_params.h"
#include "local_buffers.h"
#include "models/model_profile.h"
#include "progress_panel.h"
#include "reception_internal.h"

ResultCode receiveImage(LPCSTR path, const BYTE* params) {
    ScanGeometry g = scanGeometryOf(params);
    DWORD largest = largestLocalBlock();
    if (needsRawLines(g)) {
        DWORD need = 3u * g.planeLineBytes;
        if (need > largest) return ResultNoMemory;
        return receiveRawLines(path, params);
    }
    if (!g.colour) {
        DWORD need = g.rowBytes + g.planeLineBytes;
        if (need > largest) return ResultNoMemory;
        return receiveRows(path, params);
    }
    DWORD need = g.rowBytes + 3u * g.planeLineBytes;
    if (need <= largest) return receiveRows(path, params);
    if (!hasOptionUnits(modelProfile)) return ResultNoMemory;
    return receiveRowsSplit(path, params);
}

ResultCode openReception(ReceptionPage& page, LPCSTR path, DWORD extent) {
    if (!page.file.open(path, OF_WRITE | OF_SHARE_EXCLUSIVE)) return ResultFileCreate;
    LONG end = _llseek(page.file.get(), 0, FILE_END);
    if (end < 0) return ResultFileCreate;
    page.dataStart = static_cast<DWORD>(end);
    page.rawStart = page.dataStart + page.geometry.imageBytes;
    if (_llseek(page.file.get(), static_cast<LONG>(extent), FILE_END) < 0) return ResultFileCreate;
    return page.channel.open();
}

void reportLines(const ReceptionPage& page, DWORD receivedLines) {
    if (!cancelRequested()) pumpMessages();
    DWORD total = page.geometry.totalLines;
    showPercent(static_cast<WORD>(total == 1 ? 100 : receivedLines * 100 / total));
}

ResultCode writeAt(ReceptionPage& page, DWORD offset, const BYTE* bytes, DWORD count) {
    if (_llseek(page.file.get(), static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset)) return ResultFileIo;
    if (_hwrite(page.file.get(), bytes, static_cast<LONG>(count)) != static_cast<LONG>(count)) return ResultFileIo;
    return ResultSuccess;
}

bool endsPageLine(const ReceptionPage& page, BYTE status) {
    const ScanGeometry& g = page.geometry;
    BYTE mask = (g.colour && g.colourSequence == LineSequential) ? 0x2C : 0x20;
    return (status & mask) == mask;
}
