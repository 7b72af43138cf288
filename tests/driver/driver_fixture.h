/*
 * A driver library loaded through the platform as a host loads it, with its
 * entry points looked up by name.
 */
#ifndef TESTS_DRIVER_DRIVER_FIXTURE_H
#define TESTS_DRIVER_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_testing.h"

struct DriverEntryPoints {
    HGLOBAL (*getScannerInfo)(void) = nullptr;
    int16_t (*wep)(int16_t) = nullptr;
    WORD (*setScannerParms)(HGLOBAL, HWND) = nullptr;
    HGLOBAL (*getScannerParms)(WORD) = nullptr;
    WORD (*getImage)(LPCSTR, HWND, WORD) = nullptr;
};

inline const std::vector<std::string>& allModels() {
    static const std::vector<std::string> models = {"KD-7310", "KD-7320", "KD-5210", "KD-5220"};
    return models;
}

inline bool isOptionUnitModel(const std::string& model) { return model == "KD-7310" || model == "KD-7320"; }

inline void startTestHost() {
    static HINSTANCE host = PlatformStartHost(4096);
    (void)host;
}

class LoadedDriver {
public:
    explicit LoadedDriver(const std::string& model) {
        startTestHost();
        instance_ = LoadLibrary(model.c_str());
        if (instance_ < 32) return;
        entry_.getScannerInfo = reinterpret_cast<HGLOBAL (*)(void)>(GetProcAddress(instance_, "GETSCANNERINFO"));
        entry_.wep = reinterpret_cast<int16_t (*)(int16_t)>(GetProcAddress(instance_, "WEP"));
        entry_.setScannerParms = reinterpret_cast<WORD (*)(HGLOBAL, HWND)>(GetProcAddress(instance_, "SETSCANNERPARMS"));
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
