/* One driver with its device: opening, the blocks, installing a block. */
#include "device_probe.h"
#include "failure.h"
#include "host_window.h"
#include "param_check.h"
#include "result_codes.h"
#include "scan_job.h"

namespace host {

// Defined here so that the header needs only a forward declaration and not host_window.h.
struct ScanSession::Window {
    HostWindow window;
};

ScanSession::ScanSession() = default;
// Defaulted here and not in the header: unique_ptr can delete a Window only where the type is
// complete.
ScanSession::~ScanSession() = default;

// The device goes in before the driver library is loaded, and the window comes last. The first
// step to fail ends the call with its reason in error; what earlier steps set up is not undone
// here.
bool ScanSession::open(const std::string& model, const DeviceChoice& device, int source, int sheets,
                       std::string& error) {
    model_ = model;
    choice_ = device;
    if (!device_.install(device, model, source, sheets, error)) return false;
    if (!driver_.load(model, error)) return false;
    window_ = std::make_unique<Window>();
    if (!window_->window.handle()) return fail(error, "cannot create the host window");
    return true;
}

// Gives 0 until open has got as far as making the window.
HWND ScanSession::hostWindow() const { return window_ ? window_->window.handle() : 0; }

bool ScanSession::readInfo(Bytes& info, std::string& error) const {
    if (driver_.readInfo(info)) return true;
    return fail(error, "the driver has no memory for its information block");
}

// The flag passed to readParams is the only difference from readCurrent: false asks for the
// defaults, true for the current block.
bool ScanSession::readDefaults(Bytes& params, std::string& error) const {
    if (driver_.readParams(false, params)) return true;
    return fail(error, "the driver has no memory for its parameter blocks");
}

bool ScanSession::readCurrent(Bytes& params, std::string& error) const {
    if (driver_.readParams(true, params)) return true;
    return fail(error, "the driver has no memory for its parameter blocks");
}

std::string ScanSession::mismatchText(const DeviceAnswer& answer) const {
    return "the device " + choice_.text + " answers as " + describeAnswer(answer) + ", not as a " + model_ +
           ": the model does not fit the device; run `kdscan -L -d " + choice_.text +
           "` to see what is attached, and choose its model with --model";
}

// A result of 0 means the driver took the block. Otherwise the explanation is worked out on the
// host's side, by checking the block against a freshly read information block. If that cannot be
// read, error holds readInfo's reason instead of a field list.
bool ScanSession::install(const Bytes& params, std::string& error) const {
    if (driver_.installParams(params, 0) == 0) return true;
    Bytes info;
    if (!readInfo(info, error)) return false;
    error = model_ + " rejected these settings:\n";
    const std::vector<std::string> problems = findRejectedFields(params, info);
    for (const std::string& problem : problems) error += "  " + problem + "\n";
    // The driver's refusal stands even when the host's check finds nothing, so the message says so
    // and leaves no empty list.
    if (problems.empty()) error += "  (the host finds no field out of range; the driver may be stricter)\n";
    // Comes last because the advice for code 1 points back to the values above it.
    error += describeResult(1);
    return false;
}

}   // namespace host
