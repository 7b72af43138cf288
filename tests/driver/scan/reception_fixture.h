/*
 * What the reception tests share: a scan file holding its header for a
 * page of the given type and size, read back row by row, against a
 * scripted scanner.
 */
#ifndef TESTS_DRIVER_SCAN_RECEPTION_FIXTURE_H
#define TESTS_DRIVER_SCAN_RECEPTION_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/library_state.h"
#include "core/scan_params.h"
#include "driver_fixture.h"
#include "models/model_profile.h"
#include "page/page_record.h"
#include "page/progress_panel.h"
#include "scan/reception.h"
#include "scan/row_conversion.h"
#include "scan/scan_file.h"
#include "scripted_transfer.h"

/* Holds a 64-byte parameter block, started from the library's defaults, and a temporary file.
   page() changes the block and writes the matching header, the test then runs receiveImage on the
   same path and block, and rowOfFile reads the result back. dataStart links the steps: it is the
   header's length, and so the offset of the first row. */
class Reception : public DriverObjectsTest {
protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        params.assign(library.defaultParamsImage, library.defaultParamsImage + 64);
        char name[] = "/tmp/kd-reception-XXXXXX";
        /* mkstemp creates the file and opens it. Only the name is wanted, so the descriptor is
           closed at once. */
        int fd = mkstemp(name);
        close(fd);
        path = name;
    }
    void TearDown() override {
        std::remove(path.c_str());
        DriverObjectsTest::TearDown();
    }

    void page(WORD dataType, WORD width, WORD height, BYTE sequence = LineSequential) {
        putWord(params.data(), DataTypeOffset, dataType);
        putWord(params.data(), AreaWidthOffset, width);
        putWord(params.data(), AreaHeightOffset, height);
        params[ColourSequenceOffset] = sequence;
        HGLOBAL info = buildBitmapInfo(params.data());
        ASSERT_EQ(writeScanFileHeader(path.c_str(), info, params.data()), 0);
        GlobalFree(info);
        /* Right only while the file holds nothing but the header, so it is measured before any
           reception. */
        dataStart = fileBytes().size();
    }

    std::vector<BYTE> fileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    /* Index 0 is the bottom row of the page. rowBytes is the padded length, and the row must
       exist, as the range is not checked. */
    std::vector<BYTE> rowOfFile(size_t index, size_t rowBytes) const {
        std::vector<BYTE> bytes = fileBytes();
        auto start = bytes.begin() + static_cast<long>(dataStart + index * rowBytes);
        return std::vector<BYTE>(start, start + static_cast<long>(rowBytes));
    }

    std::vector<BYTE> params;
    std::string path;
    size_t dataStart = 0;
};

/* Taking int lets callers write values such as r + 1 in braces, where a list of BYTE would reject
   the narrowing. */
inline std::vector<BYTE> line(std::initializer_list<int> bytes) {
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

#endif
