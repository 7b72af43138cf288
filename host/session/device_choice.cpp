/* Parsing and installing the scanner device. */
#include "device_choice.h"

#include <cstdlib>
#include <sstream>

#include "device_check.h"
#include "failure.h"
#include "host_blocks.h"
#include "platform.h"
#include "simulator/virtual_scanner.h"

namespace host {

namespace {

constexpr const char* DeviceName = "KDSCAN$$";
constexpr long MaxSheets = 100000;   // in the built-in feeder
const std::string BuiltInPrefix = "sim:", SocketPrefix = "unix:";

bool parseSimOption(const std::string& item, SimOptions& sim, std::string& error) {
    size_t equals = item.find('=');
    if (equals == std::string::npos) {
        error = "sim option '" + item + "' needs a value (NAME=VALUE)";
        return false;
    }
    std::string name = item.substr(0, equals), value = item.substr(equals + 1);
    char* end = nullptr;
    if (name == "image") {
        sim.image = value;
    } else if (name == "tpu-image") {
        sim.transparencyImage = value;
    } else if (name == "dpi") {
        sim.dpi = std::strtod(value.c_str(), &end);
        if (value.empty() || *end || sim.dpi <= 0) return fail(error, "sim dpi must be a positive number");
    } else if (name == "sheets") {
        long sheets = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || sheets < 0 || sheets > MaxSheets)
            return fail(error, "sim sheets must be a number of sheets");
        sim.sheets = static_cast<int>(sheets);
    } else if (name == "unit") {
        if (value != "none" && value != "adf" && value != "tpu") return fail(error, "sim unit is none, adf or tpu");
        sim.unit = value;
    } else if (name == "fault") {
        // Checked here, so that a fault not understood is refused with the list, as any other word of the line.
        simulator::Faults faults;
        std::string why;
        if (!simulator::parseFault(value, faults, &why))
            return fail(error, "sim: " + why + "; the faults are:\n" + simulator::faultHelp());
        sim.faults += (sim.faults.empty() ? "" : ";") + value;
    } else {
        error = "unknown sim option '" + name + "' (image, tpu-image, dpi, sheets, unit, fault)";
        return false;
    }
    return true;
}

std::shared_ptr<const simulator::Document> loadDocument(const std::string& path, double dpi, std::string& error) {
    std::string why;
    auto document = simulator::Document::fromFile(path, dpi, &why);
    if (!document) error = "cannot use " + path + " as the document: " + why;
    return document;
}

}   // namespace

std::string chosenDeviceText(const std::string& option) {
    if (!option.empty()) return option;
    const char* environment = std::getenv("KDSCAN_DEVICE");
    return environment && *environment ? environment : "sim";
}

bool parseDeviceChoice(const std::string& text, DeviceChoice& choice, std::string& error) {
    choice = DeviceChoice();
    choice.text = text;
    if (text == "sim" || text.compare(0, BuiltInPrefix.size(), BuiltInPrefix) == 0) {
        choice.kind = DeviceKind::BuiltIn;
        std::stringstream items(text.size() > BuiltInPrefix.size() ? text.substr(BuiltInPrefix.size()) : "");
        std::string item;
        while (std::getline(items, item, ','))
            if (!item.empty() && !parseSimOption(item, choice.sim, error)) return false;
        return true;
    }
    if (text.compare(0, SocketPrefix.size(), SocketPrefix) == 0) {
        choice.kind = DeviceKind::Socket;
        choice.target = text.substr(SocketPrefix.size());
        if (choice.target.empty()) return fail(error, "unix: needs a socket path");
        return true;
    }
    if (text.find('/') != std::string::npos) {
        choice.kind = DeviceKind::CharacterDevice;
        choice.target = text;
        return true;
    }
    error = "unknown device '" + text + "' (sim[:OPTIONS], unix:PATH or a device path such as /dev/ttyS0)";
    return false;
}

InstalledDevice::InstalledDevice() = default;

std::string InstalledDevice::documentProblem() const { return scanner_ ? scanner_->documentProblem() : ""; }

size_t InstalledDevice::unitsSent() const { return scanner_ ? scanner_->unitsSent() : 0; }

InstalledDevice::~InstalledDevice() {
    if (installed_) DosRemoveDevice(DeviceName);
}

bool InstalledDevice::install(const DeviceChoice& choice, const std::string& model, int source, int pages,
                              std::string& error) {
    if (choice.kind != DeviceKind::BuiltIn) {
        if (!checkDevicePath(choice, error)) return false;
        installed_ = DosInstallDeviceAt(DeviceName, choice.kind == DeviceKind::Socket ? choice.text.c_str()
                                                                                      : choice.target.c_str()) != 0;
        if (!installed_) error = "cannot install the scanner device " + choice.text;
        description_ = choice.kind == DeviceKind::Socket ? "kdscan-sim at " + choice.target : "device " + choice.target;
        return installed_;
    }
    simulator::ScannerConfig config;
    config.model = model;
    config.transcriptLimit = 0;
    const SimOptions& sim = choice.sim;
    std::string unit = sim.unit.empty() ? (source == SourceFeeder         ? "adf"
                                           : source == SourceTransparency ? "tpu"
                                                                          : "none")
                                        : sim.unit;
    config.optionUnit = unit == "adf"   ? simulator::OptionUnit::Feeder
                        : unit == "tpu" ? simulator::OptionUnit::TransparencyUnit
                                        : simulator::OptionUnit::None;
    config.feederSheets = static_cast<unsigned>(sim.sheets >= 0 ? sim.sheets : pages);
    if (!sim.image.empty() && !(config.document = loadDocument(sim.image, sim.dpi, error))) return false;
    config.transparencyDocument = config.document;
    if (!sim.transparencyImage.empty() &&
        !(config.transparencyDocument = loadDocument(sim.transparencyImage, sim.dpi, error)))
        return false;
    std::stringstream faults(sim.faults);
    std::string fault;
    while (std::getline(faults, fault, ';')) {
        std::string why;
        if (!simulator::parseFault(fault, config.faults, &why)) return fail(error, "sim fault: " + why);
    }
    scanner_ = std::make_unique<simulator::VirtualScanner>(config);
    installed_ = simulator::installVirtualScanner(DeviceName, *scanner_);
    if (!installed_) error = "cannot install the built-in virtual scanner";
    description_ = "built-in virtual scanner (" + model + ", " +
                   (sim.image.empty() ? std::string("test chart") : sim.image) +
                   (unit == "adf"   ? ", feeder with " + std::to_string(config.feederSheets) + " sheets"
                    : unit == "tpu" ? std::string(", transparency unit")
                                    : std::string()) +
                   ")";
    return installed_;
}

}   // namespace host
