/*
 * The corpus recorder: for a table of settings it runs the driver's page
 * scan and prescan against the virtual scanner and writes what came out
 * into a folder, one set of files per case:
 *   NAME.result   the result code
 *   NAME.file     the scan file's bytes (absent when none was left)
 *   NAME.picture  the preview picture's bytes
 *   NAME.wire     every device operation in order: opens, raw mode, each
 *                 write in hex, each read with the count asked, the count
 *                 given and the bytes (a digest for long ones), closes.
 * Run it before and after a change to the driver's inside and compare the
 * folders (diff -r): equal folders mean the same bytes on the wire and in
 * every output.  It is a tool, not a test: the virtual scanner's images
 * may change for reasons of their own.
 *
 *   driver_corpus_kd7310 OUTPUT_DIR
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/library_state.h"
#include "core/scan_params.h"
#include "models/model_profile.h"
#include "platform_testing.h"
#include "preview/prescan.h"
#include "simulator/virtual_scanner.h"
#include "test_window.h"

// Replays a fixed table of scan settings through the driver's GETIMAGE and prescan and saves each
// outcome in files named after the case. main starts a host, points the library at it and makes
// the library's blocks, and the recorders depend on that. For each case a fresh virtual scanner
// goes behind the KDSCAN$$ device name, with a WireLog noting the traffic on its way through. Page
// cases hand their settings over in the library's current parameter block, preview cases in a
// buffer of their own. The device is removed before the scanner and log behind it go out of scope.
extern "C" const ResourceTable kdModuleResources;
extern "C" WORD GETIMAGE(LPCSTR path, HWND window, WORD nextPage);

namespace {

// Compared as raw bytes with the whole window title in pressCancelOnPanel; a title that differs in
// one byte is not matched.
const char* const ScanDialogTitle = "\x8e\xc0\x8d\x73";

// The device operations of one case, as text.
struct WireLog {
    // Borrowed, not owned: the recorder sets it before installing the device, since the read,
    // write and close handlers use it unchecked.
    simulator::VirtualScanner* scanner = nullptr;
    std::string text;

    void line(const std::string& s) { text += s + "\n"; }
};

std::string hexOf(const BYTE* bytes, size_t count) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < count; i++) {
        // The leading zero keeps every byte two digits wide, so 0x0a gives "0a" and the byte
        // boundaries stay readable in a long run.
        snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// FNV-1a, enough to tell two runs' bytes apart.
std::string digestOf(const BYTE* bytes, size_t count) {
    unsigned long long h = 1469598103934665603ull;
    for (size_t i = 0; i < count; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    char text[32];
    snprintf(text, sizeof text, "#%016llx", h);
    return text;
}

std::string bytesText(const BYTE* bytes, size_t count) {
    // The "#" in front of a digest tells it from plain hex: 16 bytes give 32 hex digits, 17 bytes
    // give "#" and 16 digits.
    return count <= 16 ? hexOf(bytes, count) : digestOf(bytes, count);
}

WireLog& logOf(void* c) { return *static_cast<WireLog*>(c); }

// The handlers capture nothing, so they reach the log only through the context pointer. The log
// and its scanner must therefore outlive the installed device.
bool installLoggedScanner(WireLog& log) {
    DeviceTransport t = {};
    t.context = &log;
    t.open = [](void* c) -> BOOL {
        logOf(c).line("open");
        return TRUE;
    };
    t.close = [](void* c) {
        logOf(c).line("close");
        logOf(c).scanner->linkClosed();
    };
    t.read = [](void* c, void* buffer, WORD count) -> LONG {
        WireLog& log = logOf(c);
        // Tested before any bytes are taken, so a broken link logs "down" and returns -1, while a
        // scanner with nothing to say logs a count of 0.
        if (log.scanner->linkDown()) {
            log.line("read " + std::to_string(count) + " down");
            return -1;
        }
        size_t n = log.scanner->take(static_cast<uint8_t*>(buffer), count);
        log.line("read " + std::to_string(count) + " " + std::to_string(n) + " " +
                 bytesText(static_cast<BYTE*>(buffer), n));
        return static_cast<LONG>(n);
    };
    t.write = [](void* c, const void* buffer, WORD count) -> LONG {
        WireLog& log = logOf(c);
        // Logged before the scanner receives it and in full hex whatever its length, so a write
        // that brings the link down still shows in the log.
        log.line("write " + hexOf(static_cast<const BYTE*>(buffer), count));
        log.scanner->receive(static_cast<const uint8_t*>(buffer), count);
        // The link is tested after delivery: the very write that breaks it already reports -1 to
        // the driver.
        return log.scanner->linkDown() ? -1 : static_cast<LONG>(count);
    };
    t.setRaw = [](void* c, BOOL raw) -> BOOL {
        logOf(c).line(raw ? "raw on" : "raw off");
        return TRUE;
    };
    t.destroy = nullptr;
    return DosInstallDevice("KDSCAN$$", &t);
}

void writeFile(const std::string& path, const void* bytes, size_t count) {
    // Binary mode keeps newline bytes untouched, and opening for output empties an older file of
    // that name, so a rerun replaces its contents.
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

void writeText(const std::string& path, const std::string& text) { writeFile(path, text.data(), text.size()); }

enum class Source { Flatbed, Feeder, Transparency };

struct PageCase {
    std::string name;
    WORD dataType;
    BYTE sequence;
    WORD resolution;
    WORD width;
    WORD height;
    UINT localCeiling;   // 0: the heap as it is; else the local heap's ceiling (the split strategies)
    Source source;
    size_t cancelAfterUnit;   // 0: no cancel
};

const WORD AllTypes[] = {DataTypeMonochrome, DataTypeGrey4,    DataTypeGrey16,    DataTypeGrey256,
                         DataTypeColour8,    DataTypeColour64, DataTypeColour256, DataTypeFullColour};

std::string typeName(WORD dataType, BYTE sequence) {
    char text[16];
    snprintf(text, sizeof text, "%04x-%s", dataType, sequence == PageSequential ? "page" : "line");
    return text;
}

// Builds five flatbed cases for each data type and sequence; colour types are run in both
// sequences, the others by line only. Names become file names, so they must stay unique or one
// case overwrites another.
std::vector<PageCase> pageCases() {
    std::vector<PageCase> cases;
    for (WORD type : AllTypes) {
        std::vector<BYTE> sequences = {LineSequential};
        if (isColourType(type)) sequences.push_back(PageSequential);
        for (BYTE sequence : sequences) {
            const std::string base = typeName(type, sequence);
            cases.push_back({base + "-small", type, sequence, 100, 208, 151, 0, Source::Flatbed, 0});
            cases.push_back({base + "-wide", type, sequence, 200, 1600, 61, 0, Source::Flatbed, 0});
            // Same page as "-wide", with only the local heap's ceiling lowered to 8000, so a
            // difference between the two comes from the split strategies.
            cases.push_back({base + "-tight", type, sequence, 200, 1600, 61, 8000, Source::Flatbed, 0});
            // A single scan line, the smallest height in the table.
            cases.push_back({base + "-one", type, sequence, 100, 64, 1, 0, Source::Flatbed, 0});
            cases.push_back({base + "-cancel", type, sequence, 200, 1600, 400, 0, Source::Flatbed, 2});
        }
    }
    // Depends on the model profile linked in, so the folder of a model without option units has no
    // feeder or tpu files.
    if (hasOptionUnits(modelProfile)) {
        cases.push_back({"feeder-0108", DataTypeFullColour, LineSequential, 100, 208, 151, 0, Source::Feeder, 0});
        cases.push_back(
            {"feeder-cancel-0001", DataTypeMonochrome, LineSequential, 200, 1600, 400, 0, Source::Feeder, 2});
        cases.push_back({"tpu-0104", DataTypeColour256, LineSequential, 100, 208, 151, 0, Source::Transparency, 0});
    }
    return cases;
}

// Runs as the virtual scanner's callback in the middle of a scan. SendMessage returns only after
// the dialog has handled the cancel, so the driver finds it already noted when the scan goes on.
// With no matching window nothing is sent.
void pressCancelOnPanel() {
    HANDLE all[256];
    DWORD count = PlatformListWindows(all, 256);
    // The second bound keeps the loop inside the array should the count exceed its 256 entries.
    for (DWORD i = 0; i < count && i < 256; i++) {
        char title[64] = "";
        GetWindowText(all[i], title, sizeof title);
        if (std::string(title) == ScanDialogTitle) {
            SendMessage(all[i], WM_COMMAND, IDCANCEL, 0);
            return;
        }
    }
}

// Needs the blocks made by ensureBlocks in main.
void putParams(const PageCase& c) {
    BYTE* p = static_cast<BYTE*>(GlobalLock(library.currentParamsBlock));
    // Starting from the defaults each time keeps one case's settings from leaking into the next;
    // fields not set below hold their default values.
    memcpy(p, library.defaultParamsImage, ScanParamsSize);
    putWord(p, DataTypeOffset, c.dataType);
    putWord(p, ResolutionXOffset, c.resolution);
    putWord(p, ResolutionYOffset, c.resolution);
    putWord(p, ZoomXOffset, 100);
    putWord(p, ZoomYOffset, 100);
    putWord(p, AreaLeftOffset, 0);
    putWord(p, AreaTopOffset, 0);
    putWord(p, AreaWidthOffset, c.width);
    putWord(p, AreaHeightOffset, c.height);
    p[ColourSequenceOffset] = c.sequence;
    p[UseFeederOffset] = c.source == Source::Feeder ? 1 : 0;
    p[UseTransparencyUnitOffset] = c.source == Source::Transparency ? 1 : 0;
    p[PageCountOffset] = 1;
    GlobalUnlock(library.currentParamsBlock);
}

// The order matters: scanner, log and device must stand before GETIMAGE runs, and the device goes
// before the two locals it points to are destroyed.
void recordPage(const PageCase& c, HWND host, const std::string& dir) {
    simulator::ScannerConfig config;
    config.model = modelProfile.moduleName;
    if (c.source == Source::Feeder) config.optionUnit = simulator::OptionUnit::Feeder;
    if (c.source == Source::Transparency) config.optionUnit = simulator::OptionUnit::TransparencyUnit;
    simulator::VirtualScanner scanner(config);
    WireLog log;
    log.scanner = &scanner;
    installLoggedScanner(log);
    // A count of 0 installs no callback, so the scan runs to its own end.
    if (c.cancelAfterUnit) scanner.onUnitSent(c.cancelAfterUnit, pressCancelOnPanel);
    // GETIMAGE takes no settings as arguments, so they have to be in the shared block before the
    // call.
    putParams(c);
    const std::string path = dir + "/" + c.name + ".file";
    // Without this a file from an earlier run would pass for this case's output when the scan
    // leaves none.
    remove(path.c_str());
    PlatformSetLocalCeiling(library.instance, c.localCeiling);
    WORD result = GETIMAGE(path.c_str(), host, 0);
    // Lifts the ceiling at once, so the 8000 of a "-tight" case does not reach the work that
    // follows.
    PlatformSetLocalCeiling(library.instance, 0);
    // Empties the message queue, so nothing posted during this case is delivered in the next one.
    PlatformFlushMessages();
    DosRemoveDevice("KDSCAN$$");
    writeText(dir + "/" + c.name + ".result", std::to_string(result) + "\n");
    writeText(dir + "/" + c.name + ".wire", log.text);
}

struct PreviewCase {
    std::string name;
    WORD dataType;
    BYTE sequence;
    WORD width;
    WORD height;
};

// Two sizes for each type and sequence: the model's whole preview area, and a tiny 24 by 7 one.
std::vector<PreviewCase> previewCases() {
    std::vector<PreviewCase> cases;
    for (WORD type : AllTypes) {
        std::vector<BYTE> sequences = {LineSequential};
        if (isColourType(type)) sequences.push_back(PageSequential);
        for (BYTE sequence : sequences) {
            cases.push_back({"preview-" + typeName(type, sequence), type, sequence, modelProfile.previewArea.width,
                             modelProfile.previewArea.height});
            cases.push_back({"preview-small-" + typeName(type, sequence), type, sequence, 24, 7});
        }
    }
    return cases;
}

void recordPreview(const PreviewCase& c, HWND dialog, const std::string& dir) {
    simulator::ScannerConfig config;
    config.model = modelProfile.moduleName;
    simulator::VirtualScanner scanner(config);
    WireLog log;
    log.scanner = &scanner;
    installLoggedScanner(log);
    // A private copy of the defaults: prescan gets its settings by pointer, so the library's
    // current block is not written here.
    std::vector<BYTE> p(library.defaultParamsImage, library.defaultParamsImage + ScanParamsSize);
    putWord(p.data(), DataTypeOffset, c.dataType);
    putWord(p.data(), ResolutionXOffset, 50);
    putWord(p.data(), ResolutionYOffset, 50);
    putWord(p.data(), ZoomXOffset, 50);
    putWord(p.data(), ZoomYOffset, 50);
    putWord(p.data(), AreaLeftOffset, 0);
    putWord(p.data(), AreaTopOffset, 0);
    putWord(p.data(), AreaWidthOffset, c.width);
    putWord(p.data(), AreaHeightOffset, c.height);
    p[ColourSequenceOffset] = c.sequence;
    p[UseFeederOffset] = 0;
    p[UseTransparencyUnitOffset] = 0;
    p[PageCountOffset] = 1;
    // The returned block belongs to the caller, which frees it below once its bytes are saved; 0
    // means no picture was made.
    HGLOBAL picture = prescan(p.data(), dialog);
    PlatformFlushMessages();
    DosRemoveDevice("KDSCAN$$");
    if (picture != 0) {
        const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(picture));
        writeFile(dir + "/" + c.name + ".picture", bytes, GlobalSize(picture));
        GlobalUnlock(picture);
        GlobalFree(picture);
    }
    writeText(dir + "/" + c.name + ".result", picture != 0 ? "picture\n" : "none\n");
    writeText(dir + "/" + c.name + ".wire", log.text);
}

}   // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The result is ignored so that an existing folder can be used again. Only the last part of
    // the path is created; its parents must exist.
    mkdir(dir.c_str(), 0777);
    HINSTANCE host = PlatformStartHost(4096);
    PlatformSetHostResources(&kdModuleResources);
    library.instance = host;
    // putParams writes into the current block and both recorders copy the default image, so no
    // case can run without them.
    if (!ensureBlocks()) {
        fprintf(stderr, "the library's blocks cannot be made\n");
        return 1;
    }
    HWND hostWindow = createTestWindow("KdCorpusHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    for (const PageCase& c : pageCases()) recordPage(c, hostWindow, dir);
    HWND dialog = createTestWindow("KdCorpusBusy", "Busy", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 400, 300);
    for (const PreviewCase& c : previewCases()) recordPreview(c, dialog, dir);
    DestroyWindow(dialog);
    DestroyWindow(hostWindow);
    // The tables are built again just for their sizes; they depend only on the linked profile, so
    // the counts match what was run.
    printf("%s: %zu page cases, %zu preview cases in %s\n", modelProfile.moduleName, pageCases().size(),
           previewCases().size(), dir.c_str());
    return 0;
}
