/*
 * The one driver fixture every driver test stands on:
 *  - the four models and the two generations, for suites instantiated over
 *    the models a behaviour applies to;
 *  - what the platform holds (windows, contexts, drawing objects, memory
 *    and its locks, open files and devices), taken before a test and
 *    compared after it, so every test also proves it left nothing behind;
 *  - DriverObjectsTest: the library's objects linked into the test with one
 *    model's profile and resources, on a started host;
 *  - LoadedDriver: a driver library loaded through the platform as a host
 *    loads it, with its entry points looked up by name.
 */
#ifndef TESTS_DRIVER_DRIVER_FIXTURE_H
#define TESTS_DRIVER_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_testing.h"

inline const std::vector<std::string>& allModels() {
    static const std::vector<std::string> models = {"KD-7310", "KD-7320", "KD-5210", "KD-5220"};
    return models;
}

inline const std::vector<std::string>& optionUnitModels() {
    static const std::vector<std::string> models = {"KD-7310", "KD-7320"};
    return models;
}

inline const std::vector<std::string>& earlierModels() {
    static const std::vector<std::string> models = {"KD-5210", "KD-5220"};
    return models;
}

inline bool isOptionUnitModel(const std::string& model) {
    const auto& models = optionUnitModels();
    return std::find(models.begin(), models.end(), model) != models.end();
}

// "7310" for a suite instantiated over models.
inline std::string modelTestName(const ::testing::TestParamInfo<std::string>& info) { return info.param.substr(3); }

inline HINSTANCE startTestHost() {
    static HINSTANCE host = PlatformStartHost(4096);
    return host;
}

// What the platform holds at one moment.
struct LiveResources {
    DWORD windows, contexts, objects, globals, globalLocks, locals, localLocks;

    static LiveResources now() {
        return {PlatformLiveWindows(),      PlatformLiveDeviceContexts(), PlatformLiveGdiObjects(),
                PlatformLiveGlobalBlocks(), PlatformHeldGlobalLocks(),    PlatformLiveLocalBlocks(0),
                PlatformHeldLocalLocks(0)};
    }

    // Everything as before, and no file or device left open.
    void expectAgain() const {
        const LiveResources after = now();
        EXPECT_EQ(PlatformOpenDosHandles(), 0u) << "files and devices are closed on every path";
        EXPECT_EQ(after.windows, windows) << "windows";
        EXPECT_EQ(after.contexts, contexts) << "device contexts";
        EXPECT_EQ(after.objects, objects) << "drawing objects";
        EXPECT_EQ(after.globals, globals) << "global blocks";
        EXPECT_EQ(after.globalLocks, globalLocks) << "global locks";
        EXPECT_EQ(after.locals, locals) << "local blocks";
        EXPECT_EQ(after.localLocks, localLocks) << "local locks";
    }
};

extern "C" const ResourceTable kdModuleResources;

// The library's objects on a started host: its resources are the host's,
// its instance the host's.  Defined in the test executables that link the
// objects with one model's profile.
void useDriverObjects(HINSTANCE host);

class DriverObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = startTestHost();
        useDriverObjects(host_);
        PlatformClearFaults();
        before_ = LiveResources::now();
    }
    void TearDown() override {
        PlatformScriptClear();
        PlatformFlushMessages();
        PlatformSetLocalCeiling(host_, 0);
        PlatformClearFaults();
        before_.expectAgain();
    }

    HINSTANCE host_ = 0;

private:
    LiveResources before_{};
};

struct DriverEntryPoints {
    HGLOBAL (*getScannerInfo)(void) = nullptr;
    int16_t (*wep)(int16_t) = nullptr;
    WORD (*setScannerParms)(HGLOBAL, HWND) = nullptr;
    HGLOBAL (*getScannerParms)(WORD) = nullptr;
    WORD (*getImage)(LPCSTR, HWND, WORD) = nullptr;
};

class LoadedDriver {
public:
    explicit LoadedDriver(const std::string& model) {
        startTestHost();
        instance_ = LoadLibrary(model.c_str());
        if (instance_ < 32) return;
        entry_.getScannerInfo = reinterpret_cast<HGLOBAL (*)(void)>(GetProcAddress(instance_, "GETSCANNERINFO"));
        entry_.wep = reinterpret_cast<int16_t (*)(int16_t)>(GetProcAddress(instance_, "WEP"));
        entry_.setScannerParms =
            reinterpret_cast<WORD (*)(HGLOBAL, HWND)>(GetProcAddress(instance_, "SETSCANNERPARMS"));
        entry_.getScannerParms = reinterpret_cast<HGLOBAL (*)(WORD)>(GetProcAddress(instance_, "GETSCANNERPARMS"));
        entry_.getImage = reinterpret_cast<WORD (*)(LPCSTR, HWND, WORD)>(GetProcAddress(instance_, "GETIMAGE"));
    }
    ~LoadedDriver() { unload(); }
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    bool loaded() const { return instance_ >= 32; }
    HINSTANCE instance() const { return instance_; }
    const DriverEntryPoints& entry() const { return entry_; }
    void unload() {
        if (loaded()) FreeLibrary(instance_);
        instance_ = 0;
    }

private:
    HINSTANCE instance_ = 0;
    DriverEntryPoints entry_;
};

/* The bytes of a global block, read through its handle as a host reads them. */
inline std::vector<BYTE> blockBytes(HGLOBAL block, size_t size) {
    std::vector<BYTE> bytes;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p == nullptr) return bytes;
    bytes.assign(p, p + size);
    GlobalUnlock(block);
    return bytes;
}

inline HGLOBAL blockWith(const std::vector<BYTE>& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    std::copy(bytes.begin(), bytes.end(), p);
    GlobalUnlock(block);
    return block;
}

#endif
