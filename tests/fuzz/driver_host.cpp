/* The host side of the driver targets (see driver_host.h). */
#include "driver_host.h"

#include <stdlib.h>

#include <map>

#include "fuzz_oracle.h"

namespace fuzz {

// Keeps one started platform, one map of loaded drivers and one window for the whole process, and
// moves byte vectors into and out of global blocks. driverFor and hostWindow both call startHost
// themselves, so either may come first. driverFor looks in the map, loads on a miss and, with the
// first driver stored, queues unloadDrivers for shutDown. installParams passes its bytes through
// newBlock to the export that driverFor looked up.
const std::vector<std::string>& modelNames() {
    static const std::vector<std::string> names = {"KD-7310", "KD-7320", "KD-5210", "KD-5220"};
    return names;
}

bool optionUnitModel(const std::string& model) { return model == "KD-7310" || model == "KD-7320"; }

// The platform as the tests run it (platform/automation.h's test switches):
// a loop that waits for input nobody gives fails loudly instead of hanging.
void startHost() {
    static HINSTANCE host = [] {
        PlatformSetTestSwitches(PLATFORM_TEST_SWITCHES);
        return PlatformStartHost(4096);
    }();
    (void)host;
}

namespace {

std::map<std::string, DriverExports>& loadedDrivers() {
    static std::map<std::string, DriverExports> loaded;
    return loaded;
}

// At the end the drivers are unloaded as a host unloads them, while the
// platform's own tables are still there, so that what they hold is given
// back and not reported as lost.
void unloadDrivers() {
    for (auto& entry : loadedDrivers()) FreeLibrary(entry.second.instance);
    loadedDrivers().clear();
}

}   // namespace

void loadAllDrivers() {
    for (const std::string& model : modelNames()) driverFor(model);
}

void startDriverHost() {
    startHost();
    loadAllDrivers();
    hostWindow();
}

const DriverExports& driverFor(const std::string& model) {
    std::map<std::string, DriverExports>& loaded = loadedDrivers();
    auto found = loaded.find(model);
    if (found != loaded.end()) return found->second;
    startHost();
    DriverExports d;
    d.instance = LoadLibrary(model.c_str());
    // LoadLibrary returns an error code below 32 instead of a handle when it fails.
    FUZZ_CHECK(d.instance >= 32, "the driver " + model + " loads");
    // GetProcAddress carries no types, so each cast has to match the signature the driver really
    // exports.
    d.getScannerInfo = reinterpret_cast<HGLOBAL (*)(void)>(GetProcAddress(d.instance, "GETSCANNERINFO"));
    d.setScannerParms = reinterpret_cast<WORD (*)(HGLOBAL, HWND)>(GetProcAddress(d.instance, "SETSCANNERPARMS"));
    d.getScannerParms = reinterpret_cast<HGLOBAL (*)(WORD)>(GetProcAddress(d.instance, "GETSCANNERPARMS"));
    d.getImage = reinterpret_cast<WORD (*)(LPCSTR, HWND, WORD)>(GetProcAddress(d.instance, "GETIMAGE"));
    FUZZ_CHECK(d.getScannerInfo && d.setScannerParms && d.getScannerParms && d.getImage, model + " exports its calls");
    // Only the first driver finds the map empty, so unloadDrivers is queued once and not once per
    // model.
    if (loaded.empty()) atShutdown(unloadDrivers);
    // Adding to a std::map moves no entries, so the returned reference holds until unloadDrivers
    // clears the map.
    return loaded.emplace(model, d).first->second;
}

HWND hostWindow() {
    static HWND window = 0;
    if (window == 0) {
        startHost();
        WNDCLASS c = {};
        c.lpfnWndProc = DefWindowProc;
        c.hInstance = GetModuleHandle(NULL);
        c.lpszClassName = "KdFuzzHost";
        RegisterClass(&c);
        // Small, so that enabling and disabling it repaints little.
        window = CreateWindow("KdFuzzHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 40, 0, 0,
                              GetModuleHandle(NULL), NULL);
        FUZZ_CHECK(window != 0, "the host window exists");
    }
    return window;
}

std::vector<uint8_t> blockBytes(HGLOBAL block, size_t size) {
    // The caller must pass a size no larger than the block; it is not compared with the block
    // here.
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
    FUZZ_CHECK(p != nullptr, "a block handed to the host can be locked");
    std::vector<uint8_t> bytes(p, p + size);
    GlobalUnlock(block);
    return bytes;
}

HGLOBAL newBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(block));
    FUZZ_CHECK(p != nullptr, "the host gets a block");
    std::copy(bytes.begin(), bytes.end(), p);
    GlobalUnlock(block);
    return block;
}

WORD installParams(const DriverExports& driver, const std::vector<uint8_t>& block) {
    HGLOBAL handle = newBlock(block);
    WORD result = driver.setScannerParms(handle, 0);
    // The block stays the host's, so it is freed whether or not the driver accepted it.
    GlobalFree(handle);
    return result;
}

}   // namespace fuzz
