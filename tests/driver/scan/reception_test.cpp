/*
 * Image reception on every model: rows in the file's pixel format, and the
 * opening steps in their order, each failure with its code.
 */
#include "reception_fixture.h"

TEST(RowConversion, EachTypeBecomesTheFilesPixels) {
    struct Case {
        WORD dataType;
        std::vector<BYTE> lines;   // green, red, blue lines one after another for colour
        std::vector<BYTE> row;
    } cases[] = {
        {DataTypeGrey4, {0x1B, 0xE4}, {0x01, 0x23, 0x32, 0x10}},
        {DataTypeColour8, {0xFF, 0x00, 0x00}, {0x33, 0x33, 0x33, 0x33}},   // all green
        {DataTypeColour8, {0x00, 0x80, 0x01}, {0x40, 0x00, 0x00, 0x02}},   // red first pixel, blue last
        {DataTypeColour64, {0xFF, 0xFF, 0x00}, {7, 7, 7, 7}},              // yellow
        {DataTypeColour64, {0x40, 0x00, 0x00}, {10, 0, 0, 0}},
        {DataTypeFullColour, {0x10, 0x20, 0x30}, {0x30, 0x10, 0x20}},   // blue, green, red
        {DataTypeGrey256, {0x7F}, {0x7F}},
    };
    for (const Case& c : cases) {
        BYTE p[64] = {};
        putWord(p, DataTypeOffset, c.dataType);
        putWord(p, AreaWidthOffset, 8);
        ScanGeometry g = scanGeometryOf(p);
        g.planeLineBytes = static_cast<WORD>(g.colour ? c.lines.size() / 3 : c.lines.size());
        std::vector<BYTE> row(c.row.size() + 8, 0xEE);
        convertRow(g, c.lines.data(), g.planeLineBytes, row.data());
        EXPECT_EQ(std::vector<BYTE>(row.begin(), row.begin() + static_cast<long>(c.row.size())), c.row)
            << std::hex << c.dataType;
        EXPECT_EQ(row[c.row.size()], 0xEE) << "nothing written past the row";
    }
}

TEST_F(Reception, OpeningFailuresComeInTheirOrder) {
    page(DataTypeMonochrome, 8, 2);
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 33) << "no device installed";
    {
        FakeDevice device;
        device.refuseRaw = true;
        ASSERT_TRUE(device.install());
        EXPECT_EQ(receiveImage(path.c_str(), params.data()), 34);
        std::string missing = path + ".missing";
        EXPECT_EQ(receiveImage(missing.c_str(), params.data()), 65) << "the file comes before the device";
    }
    PlatformSetLocalCeiling(host_, PlatformLocalFreeTotal(host_) > 2048 ? 2048 : 0);
    putWord(params.data(), AreaWidthOffset, 4096);   // a row and a line of 512 bytes each
    page(DataTypeGrey256, 4096, 2);
    EXPECT_EQ(receiveImage(path.c_str(), params.data()), 162) << "the near buffer does not fit";
}
