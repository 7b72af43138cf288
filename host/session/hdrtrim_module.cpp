/* Loading HDRTRIM and following FILECONVERT's progress messages. */
#include "hdrtrim_module.h"

#include <sys/stat.h>

#include <fstream>

#include "failure.h"
#include "host_window.h"
#include "platform.h"

namespace host {

namespace {

// Runs one bitmap conversion in a separately loaded module and decides whether it succeeded. The
// module sends its messages to a window made for the call, whose procedure reaches the caller's
// callback through activeProgress. Success needs both the done message and a complete destination
// file.
constexpr const char* ConverterModule = "HDRTRIM";
constexpr const char* ProgressClass = "KdScanConvertProgress";
// FILECONVERT's messages to the host window, both WM_COMMAND: the word
// parameter 201 with the percent in the long parameter, then 0 once at the end.
constexpr WPARAM ConvertProgressCommand = 201;
constexpr WPARAM ConvertDoneCommand = 0;
constexpr uint32_t BitmapFileHeaderBytes = 14;

typedef int16_t (*FileConvertProc)(HWND window, LPCSTR source, LPCSTR destination);

// What the progress window saw; one conversion runs at a time (one thread).
struct ProgressState {
    const ConvertProgress* progress;
    bool done;
};
// Points at a local of convertWithHdrtrim and is non-null only during the conversion; at other
// times the window procedure leaves everything to DefWindowProc.
ProgressState* activeProgress = nullptr;

LRESULT progressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND || activeProgress == nullptr) return DefWindowProc(window, message, wParam, lParam);
    if (wParam == ConvertProgressCommand && *activeProgress->progress)
        (*activeProgress->progress)(lParam);
    else if (wParam == ConvertDoneCommand)
        activeProgress->done = true;
    return 0;
}

class LoadedModule {
public:
    explicit LoadedModule(const char* name) : instance_(LoadLibrary(name)) {}
    ~LoadedModule() {
        if (isLoaded()) FreeLibrary(instance_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    bool isLoaded() const { return instance_ >= 32; }
    HINSTANCE instance() const { return instance_; }

private:
    HINSTANCE instance_;
};

// The destination is complete when it is as long as the bfSize of its own header.
bool completeBitmap(const std::string& path) {
    // Opened at the end, so tellg gives the file length before the seek back to the header.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff length = file.tellg();
    uint8_t header[BitmapFileHeaderBytes] = {};
    file.seekg(0);
    file.read(reinterpret_cast<char*>(header), sizeof header);
    // bfSize is little-endian from byte 2: bytes 36 00 01 00 (hex) give 54 + 65536 = 65590. The
    // cast keeps a top byte of 0x80 or more from shifting into the sign bit of an int.
    const uint32_t bfSize = header[2] | header[3] << 8 | header[4] << 16 | static_cast<uint32_t>(header[5]) << 24;
    return file.gcount() == static_cast<std::streamsize>(sizeof header) && header[0] == 'B' && header[1] == 'M' &&
           bfSize == static_cast<uint64_t>(length);
}

}   // namespace

bool convertWithHdrtrim(const std::string& source, const std::string& destination, const ConvertProgress& progress,
                        std::string& error) {
    // Declared before the window, so it is destroyed after it and the library stays loaded while
    // the window exists.
    LoadedModule converter(ConverterModule);
    if (!converter.isLoaded())
        return fail(error, std::string("cannot load ") + ConverterModule + " (error " +
                               std::to_string(converter.instance()) + "; is " + ConverterModule +
                               ".so in the lib directory beside kdscan?)");
    auto fileConvert = reinterpret_cast<FileConvertProc>(GetProcAddress(converter.instance(), "FILECONVERT"));
    if (fileConvert == nullptr) return fail(error, std::string(ConverterModule) + " has no FILECONVERT");
    HostWindow window(ProgressClass, progressWindowProc, WS_POPUP);
    if (window.handle() == 0) return fail(error, "cannot create the progress window");
    ProgressState state{&progress, false};
    activeProgress = &state;
    fileConvert(window.handle(), source.c_str(), destination.c_str());
    // Cleared before state goes out of scope, so a later message cannot reach it.
    activeProgress = nullptr;
    if (!state.done || !completeBitmap(destination)) return fail(error, "the conversion did not complete");
    return true;
}

}   // namespace host
