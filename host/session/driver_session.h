/*
 * One driver library loaded through the platform, as a host application
 * loads it, with its exported entry points.
 */
#ifndef HOST_DRIVER_SESSION_H
#define HOST_DRIVER_SESSION_H

#include <string>
#include <vector>

#include "host_blocks.h"
#include "platform.h"

namespace host {

const std::vector<std::string>& knownModels();
const char* defaultModel();
// The model's proper spelling, or "" when it is not one of the four.
std::string canonicalModel(const std::string& name);

class DriverSession {
public:
    DriverSession() = default;
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Loads the library; on failure returns false with a message in error.
    bool load(const std::string& model, std::string& error);
    HINSTANCE instance() const { return instance_; }
    std::string description() const;

    bool readInfo(Bytes& info) const;
    bool readParams(bool current, Bytes& params) const;
    // SETSCANNERPARMS with a copy of the bytes; returns its result code.
    WORD installParams(const Bytes& params, HWND owner) const;
    // GETIMAGE: one page into path; nextPage 0 starts a run.
    WORD getImage(const std::string& path, HWND window, bool nextPage) const;

private:
    HINSTANCE instance_ = 0;
    HGLOBAL (*getScannerInfo_)(void) = nullptr;
    WORD (*setScannerParms_)(HGLOBAL, HWND) = nullptr;
    HGLOBAL (*getScannerParms_)(WORD) = nullptr;
    WORD (*getImage_)(LPCSTR, HWND, WORD) = nullptr;
};

}   // namespace host

#endif
