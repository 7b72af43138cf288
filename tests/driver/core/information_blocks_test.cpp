/*
 * Each library's information block and default parameter block, read
 * through the handles a host gets, byte for byte against the published
 * tables.
 */
#include <map>

#include "driver_fixture.h"

namespace {

// One run of known bytes at its offset in a block. What no span covers is expected to be zero.
struct Span {
    unsigned offset;
    std::vector<BYTE> bytes;
};

// Writes words low byte first, as the blocks store them: 0x0108 becomes 08 01. Values must fit in
// 16 bits, as higher bits are lost.
std::vector<BYTE> le16(std::initializer_list<unsigned> words) {
    std::vector<BYTE> out;
    for (unsigned w : words) {
        out.push_back(w & 0xFF);
        out.push_back(w >> 8);
    }
    return out;
}

// Builds the whole expected block, so the comparison also catches stray nonzero bytes between the
// known fields. Spans are copied in order, a later one winning where two overlap, and each must
// end within size because the copy does not check it.
std::vector<BYTE> imageOf(size_t size, const std::vector<Span>& spans) {
    std::vector<BYTE> image(size, 0);
    for (const Span& s : spans) std::copy(s.bytes.begin(), s.bytes.end(), image.begin() + s.offset);
    return image;
}

// The name is padded with spaces to 16 bytes and has no terminator of its own; the zero that ends
// it is the uncovered byte behind the field. Names longer than 16 characters would write past the
// vector.
std::vector<BYTE> nameField(const char* name) {
    std::vector<BYTE> field(16, ' ');
    for (size_t i = 0; name[i]; ++i) field[i] = name[i];
    return field;
}

// The table below fills these members by position, so a change of their order must be made in
// every row as well. Zero feeder and tpu sizes belong to the earlier models. A widthLimit of
// 0xFFFF goes with the models whose width is bounded by the scan area, and 4096 is a real limit.
struct ModelFacts {
    BYTE hostCode01, supported, halftones, hostCodeC5, sharpness, scanModes;
    unsigned flatW, flatH, feedW, feedH, tpuW, tpuH, widthLimit;
    std::vector<unsigned> resolutions;
    unsigned defaultWidth, defaultHeight;
};

const std::map<std::string, ModelFacts>& facts() {
    static const std::vector<unsigned> r7310 = {50,  60,  72,  75,  80,  90,  100, 120, 133, 144, 150, 160,
                                                175, 180, 200, 216, 240, 300, 320, 360, 400, 480, 600};
    // The list for KD-7320 is the one for KD-7310 with 800 added at the end, so a change to r7310
    // alters both. r7310 has to be declared first, since the lambda copies it.
    static std::vector<unsigned> r7320 = [] {
        auto r = r7310;
        r.push_back(800);
        return r;
    }();
    // The table is built on the first call and lives until the program ends, so callers may keep
    // references into it. Looking up an unknown model with at() throws.
    static const std::map<std::string, ModelFacts> table = {
        {"KD-7310", {2, 3, 8, 1, 5, 2, 5104, 7016, 5104, 7016, 3000, 3000, 0xFFFF, r7310, 848, 1169}},
        {"KD-7320", {1, 3, 8, 0, 5, 2, 6800, 9360, 6800, 9360, 4000, 4000, 0xFFFF, r7320, 848, 1170}},
        {"KD-5210",
         {1,
          0,
          4,
          1,
          0,
          0,
          5104,
          7016,
          0,
          0,
          0,
          0,
          4096,
          {50, 72, 75, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400, 480, 600},
          848,
          1169}},
        {"KD-5220",
         {1,
          0,
          4,
          1,
          0,
          0,
          3424,
          4640,
          0,
          0,
          0,
          0,
          4096,
          {50, 72, 80, 90, 100, 120, 144, 150, 160, 180, 200, 240, 300, 320, 360, 400},
          856,
          1160}},
    };
    return table;
}

std::vector<BYTE> expectedInfo(const std::string& model) {
    const ModelFacts& f = facts().at(model);
    // The resolutions are turned into bytes here because their number differs by model. The
    // longest list has 24 values, or 48 bytes, which end at 0x83 and stay clear of the next span
    // at 0x93.
    std::vector<BYTE> resolutions;
    for (unsigned r : f.resolutions) {
        resolutions.push_back(r & 0xFF);
        resolutions.push_back(r >> 8);
    }
    // Adjacent spans have to meet exactly: the ten words at 0x3d take 20 bytes and end where 0x51
    // begins. The count byte at 0x52 comes from the list itself, and the 8 at 0xa1 is the number
    // of data types that follow it.
    return imageOf(256,
                   {
                       {0x00, {1, f.hostCode01}},
                       {0x02, nameField(model.c_str())},
                       {0x13, {2, f.supported, 0}},
                       {0x38, {0x11, 0x01, 0x01, 0x08, 0x01}},
                       {0x3d, le16({8, 1, f.flatW, f.flatH, f.feedW, f.feedH, f.tpuW, f.tpuH, f.widthLimit, 0xFFFF})},
                       {0x51, {2, (BYTE)f.resolutions.size()}},
                       {0x53, resolutions},
                       {0x93, {0x12, 1}},
                       {0x95, le16({50, 200})},
                       {0xa1, {8}},
                       {0xa2, le16({0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108})},
                       {0xc2, {2, 1, f.halftones, f.hostCodeC5, 7, 5, 4, f.sharpness, f.scanModes}},
                   });
}

std::vector<BYTE> expectedDefaults(const std::string& model) {
    const ModelFacts& f = facts().at(model);
    // The offsets are those validation_test.cpp names. The area is four words at 0x0d: left 0, top
    // 0, then the model's width and height. The twelve bytes from 0x15 end at 0x20 with a page
    // count of 1, and the rest of the 64 bytes is zero.
    return imageOf(64, {
                           {0x00, le16({0x0108})},
                           {0x02, {0, 1}},
                           {0x04, le16({100, 100})},
                           {0x08, {1, 100, 0, 100, 0}},
                           {0x0d, le16({0, 0, f.defaultWidth, f.defaultHeight})},
                           {0x15, {0, 0x00, 2, 0x00, 0, 0x02, 0x80, 0, 0, 0, 0, 1}},
                       });
}

class EachModel : public ::testing::TestWithParam<std::string> {};

TEST_P(EachModel, InformationBlockEqualsTheModelsTable) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    HGLOBAL info = driver.entry().getScannerInfo();
    ASSERT_NE(info, 0);
    std::vector<BYTE> bytes = blockBytes(info, 256);
    EXPECT_EQ(bytes, expectedInfo(GetParam()));
    // The name reads as a zero-terminated 16-character string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), GetParam() + "         ");
}

TEST_P(EachModel, FreshLibraryHandsOutTheDefaultsInBothBlocks) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    HGLOBAL current = driver.entry().getScannerParms(1);
    HGLOBAL defaults = driver.entry().getScannerParms(0);
    ASSERT_NE(current, 0);
    ASSERT_NE(defaults, 0);
    // The two blocks must be separate memory even though their contents are equal at this point;
    // otherwise setting parameters would change the defaults too.
    EXPECT_NE(current, defaults);
    EXPECT_EQ(blockBytes(current, 64), expectedDefaults(GetParam()));
    EXPECT_EQ(blockBytes(defaults, 64), expectedDefaults(GetParam()));
    // The handles themselves are handed out, every time the same.
    EXPECT_EQ(driver.entry().getScannerParms(1), current);
    // The same handle comes back on every call, so the block remains the library's and the test
    // does not free it.
    EXPECT_EQ(driver.entry().getScannerInfo(), driver.entry().getScannerInfo());
}

TEST_P(EachModel, ExportsItsEntryPointsByNameAndOrdinal) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    const std::pair<int, const char*> ordinals[] = {
        {1, "GETSCANNERINFO"}, {2, "WEP"}, {3, "SETSCANNERPARMS"}, {4, "GETSCANNERPARMS"}};
    for (const auto& [ordinal, name] : ordinals) {
        FARPROC byName = GetProcAddress(driver.instance(), name);
        // The null check has to come first: if both lookups failed, the comparison by ordinal
        // below would hold with two null pointers.
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(GetProcAddress(driver.instance(), MAKEINTRESOURCE(ordinal)), byName) << name;
    }
    // An internal function must not be reachable by name, so the export list is checked for what
    // it leaves out as well.
    EXPECT_EQ(GetProcAddress(driver.instance(), "validateParams"), nullptr);
    const ModuleDescriptor* descriptor = GetModuleDescriptor(driver.instance());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(std::string(descriptor->description), GetParam() + ".DLL Ver1.11J");
}

// The part after "KD-" becomes the test's name, for example 7310, because googletest accepts only
// letters, digits and underscores there and the hyphen would be refused.
INSTANTIATE_TEST_SUITE_P(Models, EachModel, ::testing::ValuesIn(allModels()),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace
