/* Loading a driver library and calling its block exports. */
#include "driver_session.h"

#include <algorithm>
#include <cstring>

namespace host {

// LoadLibrary answers a value below this for an error, as the old platform's did.
constexpr HINSTANCE LoadErrorLimit = 32;

namespace {

// Copies size bytes out while the block is locked, so the block must hold at least that many. On a
// failed lock, out is left unchanged.
bool readBlock(HGLOBAL block, size_t size, Bytes& out) {
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (p == nullptr) return false;
    out.assign(p, p + size);
    GlobalUnlock(block);
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

}   // namespace

const std::vector<std::string>& knownModels() {
    static const std::vector<std::string> models = {"KD-7310", "KD-7320", "KD-5210", "KD-5220"};
    return models;
}

const char* defaultModel() { return "KD-7310"; }

// Case and the hyphen are optional: "kd7320" becomes "KD7320", matches the bare form of the second
// model and returns "KD-7320".
std::string canonicalModel(const std::string& name) {
    std::string wanted = upper(name);
    for (const std::string& model : knownModels()) {
        std::string bare = model;
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        if (wanted == model || wanted == bare) return model;
    }
    return "";
}

DriverSession::~DriverSession() {
    // Values below the limit are error codes or the unloaded 0, not handles to free.
    if (instance_ >= LoadErrorLimit) FreeLibrary(instance_);
}

bool DriverSession::load(const std::string& model, std::string& error) {
    instance_ = LoadLibrary(model.c_str());
    if (instance_ < LoadErrorLimit) {
        error = "cannot load the driver library " + model + " (error " + std::to_string(instance_) + "; is " + model +
                ".so in the lib directory beside kdscan, or on KD_MODULE_PATH?)";
        // Reset only after the message has quoted the error code.
        instance_ = 0;
        return false;
    }
    getScannerInfo_ = reinterpret_cast<HGLOBAL (*)(void)>(GetProcAddress(instance_, "GETSCANNERINFO"));
    setScannerParms_ = reinterpret_cast<WORD (*)(HGLOBAL, HWND)>(GetProcAddress(instance_, "SETSCANNERPARMS"));
    getScannerParms_ = reinterpret_cast<HGLOBAL (*)(WORD)>(GetProcAddress(instance_, "GETSCANNERPARMS"));
    getImage_ = reinterpret_cast<WORD (*)(LPCSTR, HWND, WORD)>(GetProcAddress(instance_, "GETIMAGE"));
    // The instance is kept when an entry point is missing, and the destructor frees it.
    if (!getScannerInfo_ || !setScannerParms_ || !getScannerParms_ || !getImage_) {
        error = "the driver library " + model + " lacks its entry points";
        return false;
    }
    return true;
}

std::string DriverSession::description() const {
    const ModuleDescriptor* descriptor = GetModuleDescriptor(instance_);
    return descriptor && descriptor->description ? descriptor->description : "";
}

bool DriverSession::readInfo(Bytes& info) const {
    // Before a successful load the pointer is null and the read simply fails; installParams and
    // getImage have no such check and need a loaded driver.
    HGLOBAL block = getScannerInfo_ ? getScannerInfo_() : 0;
    return block != 0 && readBlock(block, info::Size, info);
}

bool DriverSession::readParams(bool current, Bytes& params) const {
    HGLOBAL block = getScannerParms_ ? getScannerParms_(current ? 1 : 0) : 0;
    return block != 0 && readBlock(block, params::Size, params);
}

WORD DriverSession::installParams(const Bytes& params, HWND owner) const {
    // GHND zero-fills the block, so a parameter set shorter than params::Size is padded with
    // zeros; a longer one is cut by the min below.
    HGLOBAL block = GlobalAlloc(GHND, params::Size);
    // A block that cannot be allocated or locked is reported as 1, without calling the driver.
    if (block == 0) return 1;
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) {
        GlobalFree(block);
        return 1;
    }
    memcpy(p, params.data(), std::min<size_t>(params.size(), params::Size));
    GlobalUnlock(block);
    WORD result = setScannerParms_(block, owner);
    // The block belongs to the host, so the handle is valid for the driver only during the call.
    GlobalFree(block);
    return result;
}

WORD DriverSession::getImage(const std::string& path, HWND window, bool nextPage) const {
    return getImage_(path.c_str(), window, nextPage ? 1 : 0);
}

}   // namespace host
