/*
 * What the prescan transfer tests share: the scanner's chunks for a page in
 * either sequence and either form of transfer, and a picture received and
 * built from them.
 */
#ifndef TESTS_DRIVER_PREVIEW_PRESCAN_TRANSFER_FIXTURE_H
#define TESTS_DRIVER_PREVIEW_PRESCAN_TRANSFER_FIXTURE_H

#include <gtest/gtest.h>

#include "preview/prescan_build.h"
#include "preview/prescan_picture.h"
#include "preview/prescan_receive.h"
#include "preview_fixture.h"
#include "scripted_transfer.h"

using Lines = std::vector<std::vector<BYTE>>;   // per row: green, red, blue (or the one line)

// The scanner's chunks for a page, in either sequence, block or line transfer.
inline std::vector<TransferChunk> pageChunks(const std::vector<Lines>& rows, bool colour, BYTE sequence) {
    std::vector<TransferChunk> chunks;
    const WORD length = static_cast<WORD>(rows[0][0].size());
    const size_t planes = colour ? 3 : 1;
    const bool pageSequential = colour && sequence == PageSequential;
    if (optionUnitModel()) {
        if (pageSequential) {
            for (size_t c = 0; c < planes; c++) {
                Lines plane;
                for (const Lines& row : rows) plane.push_back(row[c]);
                chunks.push_back({blockBytes(0x20, length, plane), c == planes - 1});
            }
        } else {
            for (size_t r = 0; r < rows.size(); r++)
                chunks.push_back({blockBytes(r + 1 == rows.size() ? 0x20 : 0x00, length, rows[r]), true});
        }
        return chunks;
    }
    const BYTE endStatus = (colour && !pageSequential) ? 0x2C : 0x20;
    for (size_t c = 0; c < (pageSequential ? planes : 1); c++)
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t k = 0; k < (pageSequential ? 1 : planes); k++) {
                const size_t plane = pageSequential ? c : k;
                const bool ends = r + 1 == rows.size() && (pageSequential || k + 1 == planes);
                chunks.push_back({lineBytesWithHeader(ends ? endStatus : 0x00, rows[r][plane]), !ends});
            }
    return chunks;
}

class PrescanTransfer : public PreviewTest {
protected:
    // Receives and builds; the picture is kept for the checks.
    ResultCode run(const std::vector<BYTE>& params, ScriptedTransfer& scanner) {
        EXPECT_TRUE(scanner.install());
        picture = createPreviewPicture(params.data());
        ResultCode result = receivePrescan(picture, params.data());
        if (result == ResultSuccess) result = buildPreviewPixels(params.data(), picture, 0, 0);
        return result;
    }
    void TearDown() override {
        if (picture) GlobalFree(picture);
        PreviewTest::TearDown();
    }
    HGLOBAL picture = 0;
};

#endif
