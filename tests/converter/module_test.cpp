// FILECONVERT as a host calls it: HDRTRIM loaded through the platform, the
// progress arriving as WM_COMMAND messages at the host's window.
#include <string>
#include <vector>

#include "converter_fixture.h"
#include "scan_file_builder.h"
#include "test_window.h"

namespace {

// Loads the conversion library by name, runs its entry on a one-bit page and checks the messages
// and file that result. A window procedure has no argument for test state, so it records into the
// file-wide seen: wParam 201 appends the percent carried in lParam, wParam 0 counts a finish. Each
// conversion therefore needs seen reset before it.
struct Seen {
    std::vector<int32_t> percents;
    int done = 0;
};
Seen seen;

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 201) seen.percents.push_back(lParam);
    if (message == WM_COMMAND && wParam == 0) seen.done++;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND hostWindow() {
    return createTestWindow("KdConvertHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, recordingProc);
}

using FileConvert = int16_t (*)(HWND, LPCSTR, LPCSTR);

class ConverterModule : public testfiles::ConverterFixture {};

}   // namespace

TEST_F(ConverterModule, FileConvertReportsToTheHostWindowAndExportsOnlyItsTwoEntries) {
    HINSTANCE library = LoadLibrary("HDRTRIM");
    // LoadLibrary reports failure as a value below 32, so testing for non-zero would accept an
    // error code as a handle.
    ASSERT_GE(library, 32);
    auto convert = reinterpret_cast<FileConvert>(GetProcAddress(library, "FILECONVERT"));
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(reinterpret_cast<FileConvert>(GetProcAddress(library, MAKEINTRESOURCE(2))), convert);
    EXPECT_NE(GetProcAddress(library, MAKEINTRESOURCE(1)), nullptr) << "WEP";
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(3)), nullptr);

    testfiles::writeFile(path("page.scn"), testfiles::buildScanFile({1, 0, 848, 1169}));
    HWND host = hostWindow();
    seen = Seen{};
    EXPECT_EQ(convert(host, path("page.scn").c_str(), path("page.bmp").c_str()), 0);
    EXPECT_EQ(seen.percents, (std::vector<int32_t>{0,  0,  4,  8,  12, 17, 21, 25, 29, 34, 38, 42, 47,
                                                   51, 55, 59, 64, 68, 72, 77, 81, 85, 89, 94, 98, 100}));
    EXPECT_EQ(seen.done, 1);
    // 848 pixels at one bit take 106 bytes, padded to 108; 1169 such rows make 126252, and 62
    // bytes of headers and two-colour table bring the file to 126314.
    EXPECT_EQ(testfiles::readFile(path("page.bmp")).size(), 126314u);

    seen = Seen{};
    EXPECT_EQ(convert(host, path("page.scn").c_str(), path("PAGE.SCN").c_str()), 0);
    EXPECT_TRUE(seen.percents.empty() && seen.done == 0) << "equal but for case: nothing happens";
    DestroyWindow(host);
    FreeLibrary(library);
    EXPECT_EQ(PlatformLoadedModules(), 0u);
}
