/*
 * The convert command.  FILECONVERT reports nothing but its progress
 * messages, so the command first checks what it can tell the user plainly (a
 * missing or unreadable source, a file that is not a scan file, the
 * destination being the source, a missing directory), then runs the module
 * with a hidden window that draws the progress, and finally trusts only
 * what it sees: ConvertDone received and a destination as long as its bfSize.
 */
#include "convert_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform.h"
#include "../converter/convert_messages.h"
#include "../converter/same_file.h"
#include "../converter/scan_file_format.h"

namespace {

constexpr const char* ConverterModule = "HDRTRIM";
constexpr const char* ProgressClass = "KdScanConvertProgress";
constexpr int BarWidth = 40;

typedef int16_t (*FileConvertProc)(HWND window, LPCSTR source, LPCSTR destination);

// What the progress window saw; one conversion runs at a time (one thread).
struct ProgressState {
    FILE* err;
    bool drawBar;
    bool lineOpen;
    bool done;
};
ProgressState* activeProgress = nullptr;

// Reports why the command stops; false, for the checks to return.
bool fail(FILE* err, const std::string& message) {
    std::fprintf(err, "kdscan: convert: %s\n", message.c_str());
    return false;
}

std::string systemError(const std::string& what, const char* path) {
    return what + " " + path + ": " + std::strerror(errno);
}

LRESULT progressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND || activeProgress == nullptr) return DefWindowProc(window, message, wParam, lParam);
    ProgressState& state = *activeProgress;
    if (wParam == ConvertProgress && state.drawBar) {
        std::fprintf(state.err, "\r%s", convertProgressLine(lParam).c_str());
        std::fflush(state.err);
        state.lineOpen = true;
    } else if (wParam == ConvertDone) {
        state.done = true;
        if (state.lineOpen) std::fputc('\n', state.err);
        state.lineOpen = false;
    }
    return 0;
}

// Reads the source's headers and judges them as the converter will.
bool checkSource(const char* source, FILE* err) {
    struct stat info;
    if (stat(source, &info) != 0) return fail(err, systemError("cannot open", source));
    if (!S_ISREG(info.st_mode)) return fail(err, std::string(source) + " is not a regular file");
    std::ifstream file(source, std::ios::binary);
    if (!file) return fail(err, systemError("cannot read", source));
    uint8_t headers[scanfile::HeaderBytes] = {};
    file.read(reinterpret_cast<char*>(headers), sizeof headers);
    if (file.gcount() != static_cast<std::streamsize>(sizeof headers))
        return fail(err, std::string(source) + " is not a scan file: it is too short for its headers");
    scanfile::Layout layout{};
    scanfile::Verdict verdict = scanfile::judgeScanFile(headers, static_cast<uint64_t>(info.st_size), &layout);
    if (verdict != scanfile::Verdict::Copyable)
        return fail(err, std::string(source) + " is not a scan file: " + scanfile::verdictText(verdict));
    if (!scanfile::hasScanFileMarks(headers, layout))
        return fail(err, std::string(source) + " is not a scan file: its headers are not those of a scan file");
    return true;
}

bool checkDestination(const char* source, const char* destination, FILE* err) {
    if (lstrcmpi(source, destination) == 0 || scanfile::isSameExistingFile(source, destination))
        return fail(err, std::string(destination) + " is the source file itself");
    std::string path(destination);
    std::string::size_type slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(err, "the directory " + directory + " of " + destination + " does not exist");
    if (stat(destination, &info) == 0 && S_ISDIR(info.st_mode))
        return fail(err, std::string(destination) + " is a directory");
    return true;
}

// The converted file is good when it exists and is exactly as long as the
// bfSize in its own header.
bool checkResult(const char* destination, FILE* out, FILE* err) {
    // out may be null: the caller reports the file itself.
    std::ifstream file(destination, std::ios::binary | std::ios::ate);
    if (!file) return fail(err, std::string("the conversion failed: ") + destination + " was not written");
    std::streamoff length = file.tellg();
    uint8_t header[scanfile::FileHeaderBytes] = {};
    file.seekg(0);
    file.read(reinterpret_cast<char*>(header), sizeof header);
    if (file.gcount() != static_cast<std::streamsize>(sizeof header) ||
        scanfile::getDword(header, scanfile::BfSizeOffset) != static_cast<uint64_t>(length))
        return fail(err, std::string("the conversion failed: ") + destination + " is incomplete");
    if (out) std::fprintf(out, "%s: %lld bytes\n", destination, static_cast<long long>(length));
    return true;
}

// A hidden top-level window of the host whose procedure follows the progress.
class ProgressWindow {
public:
    explicit ProgressWindow(HINSTANCE instance) : instance_(instance) {
        WNDCLASS description = {};
        description.lpfnWndProc = progressWindowProc;
        description.hInstance = instance;
        description.lpszClassName = ProgressClass;
        registered_ = RegisterClass(&description) != 0;
        if (registered_)
            window_ = CreateWindow(ProgressClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, instance, NULL);
    }
    ~ProgressWindow() {
        if (window_ != 0) DestroyWindow(window_);
        if (registered_) UnregisterClass(ProgressClass, instance_);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND handle() const { return window_; }

private:
    HINSTANCE instance_;
    bool registered_ = false;
    HWND window_ = 0;
};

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

// Loads the converter and runs it; false (with a message) when it could not
// be run at all or did not report completion.
bool runConverter(const char* source, const char* destination, FILE* err, bool drawBar) {
    LoadedModule converter(ConverterModule);
    if (!converter.isLoaded())
        return fail(err, std::string("cannot load ") + ConverterModule + " (error " + std::to_string(converter.instance()) + ")");
    auto fileConvert = reinterpret_cast<FileConvertProc>(GetProcAddress(converter.instance(), "FILECONVERT"));
    if (fileConvert == nullptr) return fail(err, std::string(ConverterModule) + " has no FILECONVERT");

    ProgressWindow window(static_cast<HINSTANCE>(kdModuleDataSegment));
    if (window.handle() == 0) return fail(err, "cannot create the progress window");

    ProgressState state{err, drawBar, false, false};
    activeProgress = &state;
    fileConvert(window.handle(), source, destination);
    activeProgress = nullptr;
    if (state.lineOpen) std::fputc('\n', err);
    if (!state.done) return fail(err, std::string("the conversion of ") + source + " failed; " + destination + " was not written");
    return true;
}

}  // namespace

std::string convertProgressLine(int32_t percent) {
    int32_t shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    int filled = static_cast<int>(shown * BarWidth / 100);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(BarWidth - filled), '.');
    char percentText[8];
    std::snprintf(percentText, sizeof percentText, "%3d%%", static_cast<int>(shown));
    return "converting [" + bar + "] " + percentText;
}

int runConvertCommand(int argc, char** argv, FILE* out, FILE* err) {
    if (argc != 3) {
        std::fprintf(err, "usage: kdscan convert SOURCE DESTINATION\n");
        return 2;
    }
    const char* source = argv[1];
    const char* destination = argv[2];
    if (!checkSource(source, err) || !checkDestination(source, destination, err)) return 1;
    if (!runConverter(source, destination, err, isatty(fileno(err)) != 0)) return 1;
    return checkResult(destination, out, err) ? 0 : 1;
}

bool convertScanFile(const char* source, const char* destination, FILE* err) {
    return runConverter(source, destination, err, false) && checkResult(destination, nullptr, err);
}
