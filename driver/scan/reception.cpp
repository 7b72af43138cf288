/*
 * Choosing the strategy for a page, and the opening steps every strategy
 * takes in the same order: buffers (by the strategy), the file and its
 * reach, the device and its raw mode.
 */
#include "reception.h"

#include "core/local_buffers.h"
#include "models/model_profile.h"
#include "page/progress_panel.h"
#include "reception_internal.h"

namespace {

// The file as reception finds it: the page's own, or opened here by path.
ResultCode openFile(PageRecord& page, LPCSTR path) {
    if (path == nullptr) return ResultSuccess;
    return openPageFile(page, path, OF_WRITE | OF_SHARE_EXCLUSIVE) ? ResultSuccess : ResultFileCreate;
}

ResultCode receive(PageRecord& page, LPCSTR path) {
    const ReceptionStrategy strategy = chooseReception(page, largestLocalBlock(), hasOptionUnits(modelProfile));
    if (strategy == ReceptionStrategy::NoRoom) return ResultNoMemory;
    OpenChannel channel;
    ReceptionOpening opening{path};
    if (strategy == ReceptionStrategy::RawLines) return receiveRawLines(page, channel, opening);
    return receiveRows(page, channel, opening, strategy == ReceptionStrategy::RowsSplit);
}

}   // namespace

ResultCode receiveImage(PageRecord& page) { return receive(page, nullptr); }

ResultCode receiveImage(LPCSTR path, const BYTE* params, ProgressPanel* panel) {
    PageRecord page;
    startPageRecord(page, params);
    if (panel != nullptr) page.panel = panel;
    return receive(page, path);
}

TransferPlan transferPlanFor(const ScanGeometry& g, BYTE linesPerBlock) {
    const TransferForm form = hasOptionUnits(modelProfile) ? TransferForm::Blocks : TransferForm::Lines;
    return {form, linesPerBlock, lineEndMaskFor(g.lineSequentialColour)};
}

ResultCode openReception(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening, DWORD extent) {
    ResultCode result = openFile(page, opening.path);
    if (result != ResultSuccess) return result;
    // The file ends where the rows begin; it must be able to reach its full length.
    if (_llseek(page.file.get(), 0, FILE_END) < 0) return ResultFileCreate;
    if (_llseek(page.file.get(), static_cast<LONG>(extent), FILE_END) < 0) return ResultFileCreate;
    return channel.open();
}

void reportLines(PageRecord& page, DWORD receivedLines) {
    ProgressPanel& panel = *page.panel;
    if (!cancelRequested(panel)) pumpMessages(panel);
    const DWORD total = page.geometry.totalLines;
    showPercent(panel, static_cast<WORD>(total == 1 ? 100 : receivedLines * 100 / total));
}
