/*
 * The fault matrix, converter side: FILECONVERT of a scan file of every
 * image type and colour sequence (each scanned by a driver of either
 * generation), into an absent destination and over an old file, with
 * every allocation, lock, file, seek and write failure made to fail at
 * each of its calls in turn (alone, and from then on).  The destination
 * must be absent, the old file, or exactly the source less its parameter
 * copy, with ConvertDone sent exactly for that copy; the source stays as
 * it was, and no handle or block is left.
 */
#include "matrix_fixture.h"

namespace matrix {

namespace {

typedef int16_t (*FileConvert)(HWND, LPCSTR, LPCSTR);

int convertDone = 0;

LRESULT CALLBACK progressProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 0) convertDone++;
    return message == WM_COMMAND ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
}

const PlatformFault InjectedFaults[] = {
    FAULT_GLOBAL_ALLOC,    FAULT_GLOBAL_LOCK, FAULT_FILE_OPEN,        FAULT_FILE_CREATE, FAULT_FILE_READ,
    FAULT_FILE_READ_SHORT, FAULT_FILE_WRITE,  FAULT_FILE_WRITE_SHORT, FAULT_FILE_SEEK,   FAULT_FILE_CLOSE};
const char* const FaultNames[] = {"global allocation", "global lock",     "file open",  "file creation",
                                  "file read",         "short file read", "file write", "short file write",
                                  "file seek",         "file close"};

// The source less its 64-byte parameter copy, bfSize and bfOffBits 64 less.
std::vector<uint8_t> convertedCopy(const std::vector<uint8_t>& scanFile) {
    const uint32_t offBits = scanFile[10] | scanFile[11] << 8 | scanFile[12] << 16 | uint32_t(scanFile[13]) << 24;
    std::vector<uint8_t> out(scanFile.begin(), scanFile.begin() + (offBits - 64));
    out.insert(out.end(), scanFile.begin() + offBits, scanFile.end());
    for (size_t at : {size_t(2), size_t(10)}) {
        uint32_t v = (out[at] | out[at + 1] << 8 | out[at + 2] << 16 | uint32_t(out[at + 3]) << 24) - 64;
        for (int i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
    }
    return out;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ConverterFaults : public ModelMatrix {
protected:
    void SetUp() override {
        ModelMatrix::SetUp();
        converter_ = LoadLibrary("HDRTRIM");
        ASSERT_GE(converter_, 32);
        fileConvert_ = reinterpret_cast<FileConvert>(GetProcAddress(converter_, "FILECONVERT"));
        ASSERT_NE(fileConvert_, nullptr);
        progress_ =
            createTestWindow("KdMatrixProgress", "Convert", WS_OVERLAPPEDWINDOW, 0, 0, 60, 40, progressProcedure);
    }
    void TearDown() override {
        DestroyWindow(progress_);
        if (converter_ >= 32) FreeLibrary(converter_);
        ModelMatrix::TearDown();
    }

    HINSTANCE converter_ = 0;
    FileConvert fileConvert_ = nullptr;
    HWND progress_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Generations, ConverterFaults, ::testing::Values("KD-7310", "KD-5210"),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace

TEST_P(ConverterFaults, EachFailingCallLeavesNoPartialDestination) {
    installScanner(Unit::None);
    const std::string source = directory_ + "/source.dib", destination = directory_ + "/plain.bmp";
    const std::vector<uint8_t> old = {'a', 'n', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    size_t cases = 0;
    for (const Variant& v : variants()) {
        // A scan file as the driver writes it: 50 rows and one more, so that both row steps run.
        const std::vector<BYTE> block = blockFor(v, Unit::None, 16, 51);
        install(block);
        ASSERT_EQ(driver_->entry().getImage(source.c_str(), host_, 0), 0);
        const std::vector<uint8_t> scanFile = readFile(source);
        const std::vector<uint8_t> expected = convertedCopy(scanFile);
        for (size_t f = 0; f < sizeof InjectedFaults / sizeof InjectedFaults[0]; f++) {
            PlatformClearFaults();
            unlink(destination.c_str());
            fileConvert_(progress_, source.c_str(), destination.c_str());
            const long calls = PlatformFaultCalls(InjectedFaults[f]);
            ASSERT_EQ(readFile(destination), expected) << variantName(v) << ": the sound conversion";
            for (long call = 0; call < calls; call++) {
                for (int count : {1, -1}) {
                    for (bool over : {false, true}) {
                        SCOPED_TRACE(std::string(FaultNames[f]) + " " + std::to_string(call + 1) + " of " +
                                     std::to_string(calls) + (count == 1 ? " alone" : " and every later one") +
                                     (over ? ", over an old file" : "") + ", " + variantName(v));
                        unlink(destination.c_str());
                        if (over) writeFile(destination, old);
                        convertDone = 0;
                        const LiveCounts before = LiveCounts::now();
                        PlatformClearFaults();
                        PlatformInjectFault(InjectedFaults[f], int(call), count);
                        EXPECT_EQ(fileConvert_(progress_, source.c_str(), destination.c_str()), 0);
                        PlatformClearFaults();
                        cases++;
                        EXPECT_EQ(before.changesTo(LiveCounts::now()), "");
                        EXPECT_EQ(readFile(source), scanFile) << "the source is untouched";
                        const bool present = fileExists(destination);
                        const std::vector<uint8_t> result = present ? readFile(destination) : std::vector<uint8_t>();
                        const bool converted = present && result == expected;
                        EXPECT_TRUE(!present || converted || (over && result == old))
                            << "a destination of " << result.size() << " bytes is neither the old file nor the copy";
                        EXPECT_EQ(convertDone, converted ? 1 : 0) << "ConvertDone for exactly the complete copy";
                    }
                }
            }
        }
    }
    printf("fault matrix: %zu failing platform calls in conversions of %s scan files\n", cases, model().c_str());
}

}   // namespace matrix
