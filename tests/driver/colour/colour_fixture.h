/*
 * A scan file as reception leaves it for the colour passes: header, colour
 * table and parameter copy, an image area of zeros and the raw colour lines
 * of a page drawn by a function, in either colour sequence.  Plus the
 * checks every colour-pass test makes: nothing left open, locked or leaked.
 */
#ifndef TESTS_DRIVER_COLOUR_COLOUR_FIXTURE_H
#define TESTS_DRIVER_COLOUR_COLOUR_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "colour/colour_cache.h"
#include "core/library_state.h"
#include "core/scan_params.h"
#include "driver_fixture.h"
#include "link/device_channel.h"
#include "page/page_record.h"
#include "page/progress_panel.h"
#include "platform_testing.h"
#include "scan/scan_file.h"

struct Levels {
    int green, red, blue;   // each 0 .. 2^componentBits - 1
};
using PagePainter = std::function<Levels(int row, int x)>;

inline std::vector<BYTE> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}
inline DWORD fileDword(const std::vector<BYTE>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}

// One scanner line of a plane: componentBits per pixel, leftmost pixel in the high bits.
inline std::vector<BYTE> planeLine(const ScanGeometry& g, const PagePainter& paint, int row, int plane) {
    std::vector<BYTE> line(g.planeLineBytes, 0);
    const int bits = g.componentBits;
    for (int x = 0; x < g.areaWidth; x++) {
        Levels l = paint(row, x);
        int level = plane == 0 ? l.green : plane == 1 ? l.red : l.blue;
        int bit = x * bits;
        line[bit / 8] |= static_cast<BYTE>(level << (8 - bits - bit % 8));
    }
    return line;
}

class ColourFiles : public DriverObjectsTest {
protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        loadDeviceName();
        colourCache = ColourCache{};
        params.assign(library.defaultParamsImage, library.defaultParamsImage + 64);
        char name[] = "/tmp/kd-colour-XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        path = name;
    }
    void TearDown() override {
        freeInfo();
        freeColourCache();
        std::remove(path.c_str());
        DriverObjectsTest::TearDown();
    }

    void setPage(WORD dataType, WORD width, WORD height, BYTE sequence) {
        putWord(params.data(), DataTypeOffset, dataType);
        putWord(params.data(), AreaWidthOffset, width);
        putWord(params.data(), AreaHeightOffset, height);
        params[ColourSequenceOffset] = sequence;
    }

    // Writes the file reception would leave and keeps its information block in info.
    void writeRawFile(WORD dataType, WORD width, WORD height, BYTE sequence, const PagePainter& paint) {
        setPage(dataType, width, height, sequence);
        if (info) GlobalFree(info);
        info = buildBitmapInfo(params.data());
        ASSERT_EQ(writeScanFileHeader(path.c_str(), info, params.data()), 0);
        ScanGeometry g = scanGeometryOf(params.data());
        dataStart = readWholeFile(path).size();
        std::vector<BYTE> bytes(g.imageBytes, 0);
        for (int n = 0; n < 3 * height; n++) {
            int row = sequence == PageSequential ? n % height : n / 3;
            int plane = sequence == PageSequential ? n / height : n % 3;
            std::vector<BYTE> line = planeLine(g, paint, row, plane);
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void freeInfo() {
        if (info) GlobalFree(info);
        info = 0;
    }

    std::vector<BYTE> params;
    std::string path;
    HGLOBAL info = 0;
    size_t dataStart = 0;

private:
};

#endif
