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

// Turns the user's device text into a DeviceChoice and installs the device it names under one
// fixed DOS name. parseDeviceChoice sorts the text by prefix or slash into built-in, socket or
// character device and passes options on to the helper parsers. InstalledDevice::install then
// checks a path in the file system, or builds a simulator configuration, before it registers the
// device. The object owns the simulator, so it must live as long as the device is in use; its
// destructor removes the device name.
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
        // The empty check comes first, then *end catches trailing text, so "300x" is refused. Zero
        // is refused too: as the default in SimOptions it stands for no dpi given.
        if (value.empty() || *end || sim.dpi <= 0) return fail(error, "sim dpi must be a positive number");
    } else if (name == "sheets") {
        long sheets = std::strtol(value.c_str(), &end, 10);
        // The limit is tested on the long, before the cast to int. strtol returns LONG_MAX for an
        // overflowing number, which is above the limit as well. 0 is accepted and means an empty
        // feeder, unlike the default -1.
        if (value.empty() || *end || sheets < 0 || sheets > MaxSheets)
            return fail(error, "sim sheets must be a number of sheets");
        sim.sheets = static_cast<int>(sheets);
    } else if (name == "unit") {
        if (value != "none" && value != "adf" && value != "tpu") return fail(error, "sim unit is none, adf or tpu");
        sim.unit = value;
    } else if (name == "fault") {
        // Checked here, so that a fault not understood is refused with the list, as any other word of the line.
        simulator::Faults faults;
        // This parse is a trial whose result is dropped. The text itself is kept, and install
        // parses it again into the simulator's configuration.
        std::string why;
        if (!simulator::parseFault(value, faults, &why))
            return fail(error, "sim: " + why + "; the faults are:\n" + simulator::faultHelp());
        // Repeated fault options add up, while for the other options the last one wins. The
        // separator is ';' because ',' already divides the sim options.
        sim.faults += (sim.faults.empty() ? "" : ";") + value;
    } else {
        error = "unknown sim option '" + name + "' (image, tpu-image, dpi, sheets, unit, fault)";
        return false;
    }
    return true;
}

constexpr unsigned SerialSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

bool parseSerialOption(const std::string& item, SerialOptions& serial, std::string& error) {
    size_t equals = item.find('=');
    // Without '=' the whole item becomes the name and the value is empty, so a bare "baud" gets
    // the message about speeds rather than the one about unknown options.
    const std::string name = item.substr(0, equals), value = equals == std::string::npos ? "" : item.substr(equals + 1);
    if (name == "baud") {
        for (unsigned speed : SerialSpeeds)
            if (value == std::to_string(speed)) return serial.baud = speed, true;
        return fail(error,
                    "baud is a serial line speed: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, "
                    "460800 or 921600, not '" +
                        value + "'");
    }
    if (name == "flow") {
        if (value != "rtscts" && value != "none") return fail(error, "flow is rtscts or none, not '" + value + "'");
        serial.rtscts = value == "rtscts";
        return true;
    }
    return fail(error, "unknown serial line option '" + item + "' (baud=N, flow=rtscts|none)");
}

// "PATH" or "PATH:baud=N,flow=F"; a colon with no option after it belongs to the path.
bool parseDevicePath(const std::string& text, DeviceChoice& choice, std::string& error) {
    choice.kind = DeviceKind::CharacterDevice;
    choice.target = text;
    const size_t colon = text.rfind(':');
    // The last colon starts options only if it stands after the last slash and a '=' follows it.
    // "/dev/ttyS0:baud=19200" splits into path and option, while "/dev/bus:1/line" and
    // "/dev/line:1" stay whole paths.
    if (colon == std::string::npos || colon < text.rfind('/') || text.find('=', colon) == std::string::npos)
        return true;
    choice.target = text.substr(0, colon);
    std::stringstream items(text.substr(colon + 1));
    std::string item;
    // Empty items are skipped, so a doubled or trailing comma does no harm. A later option
    // overrides an earlier one of the same name.
    while (std::getline(items, item, ','))
        if (!item.empty() && !parseSerialOption(item, choice.serial, error)) return false;
    return true;
}

// Returns null with error set when the file cannot be used; install tests the pointer and stops
// there.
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
    // A variable that is set but empty counts as not set and gives "sim".
    return environment && *environment ? environment : "sim";
}

bool parseDeviceChoice(const std::string& text, DeviceChoice& choice, std::string& error) {
    // Starts from the defaults, so options from an earlier parse into the same object do not carry
    // over.
    choice = DeviceChoice();
    choice.text = text;
    if (text == "sim" || text.compare(0, BuiltInPrefix.size(), BuiltInPrefix) == 0) {
        choice.kind = DeviceKind::BuiltIn;
        // Plain "sim" is shorter than the prefix, and substr past the end would throw, hence the
        // size test. Both "sim" and "sim:" give no options.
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
    // A slash is what marks a device path: "ttyS0" is refused as unknown, "./ttyS0" is taken as a
    // path.
    if (text.find('/') != std::string::npos) return parseDevicePath(text, choice, error);
    error = "unknown device '" + text +
            "' (sim[:OPTIONS], unix:PATH or a device path such as /dev/ttyS0[:baud=N,flow=rtscts|none])";
    return false;
}

std::string describeSerialLine(const SerialOptions& serial) {
    return std::to_string(serial.baud) + " baud, 8 data bits, no parity, " +
           (serial.rtscts ? "RTS/CTS" : "no flow control");
}

// Picks the advice from whether anything came back. Silence points to power, cable or handshake,
// so it suggests the flow setting opposite to the current one; unreadable bytes point to the wrong
// speed.
std::string serialLineAdvice(const DeviceChoice& choice, bool answered) {
    const std::string& path = choice.target;
    const std::string line = describeSerialLine(choice.serial);
    if (!answered) {
        // Rounds milliseconds up to whole seconds: 1500 gives 2499 / 1000 = 2, and 1000 stays 1.
        const unsigned seconds = (DosGetDeviceTimeout() + 999) / 1000;
        return "the line went silent: nothing came back on " + path + " (" + line + ") for " + std::to_string(seconds) +
               " s; check that the scanner is switched on and its cable connected" +
               (choice.serial.rtscts ? "; a cable without RTS and CTS needs -d " + path + ":flow=none"
                                     : "; a scanner that uses RTS/CTS needs -d " + path + ":flow=rtscts");
    }
    return "what came back on " + path + " is not the scanner's protocol: the line is set to " + line +
           ", and a scanner set to another speed answers like this; give the scanner's speed with -d " + path +
           ":baud=N (its manual or its switches tell it)";
}

// Defined here and not in the header, where VirtualScanner is only declared: the unique_ptr needs
// the complete type to destroy it.
InstalledDevice::InstalledDevice() = default;

std::string InstalledDevice::documentProblem() const { return scanner_ ? scanner_->documentProblem() : ""; }

size_t InstalledDevice::unitsSent() const { return scanner_ ? scanner_->unitsSent() : 0; }

InstalledDevice::~InstalledDevice() {
    // The destructor body runs before the members are destroyed, so the name is gone before the
    // scanner behind it is freed.
    if (installed_) DosRemoveDevice(DeviceName);
}

bool InstalledDevice::install(const DeviceChoice& choice, const std::string& model, int source, int pages,
                              std::string& error) {
    // The path check comes first because its message names the cause, where a failed installation
    // below can only say that it failed.
    if (choice.kind != DeviceKind::BuiltIn && !checkDevicePath(choice, error)) return false;
    if (choice.kind == DeviceKind::Socket) {
        // The installer gets the full text with its unix: prefix, not the bare path in target.
        installed_ = DosInstallDeviceAt(DeviceName, choice.text.c_str()) != 0;
        if (!installed_) error = "cannot install the scanner device " + choice.text;
        description_ = "kdscan-sim at " + choice.target;
        return installed_;
    }
    if (choice.kind == DeviceKind::CharacterDevice) {
        installed_ = DosInstallSerialDeviceAt(DeviceName, choice.target.c_str(), choice.serial.baud,
                                              choice.serial.rtscts ? TRUE : FALSE) != 0;
        if (!installed_) error = "cannot install the scanner device " + choice.text;
        description_ = "device " + choice.target + " (as a serial line: " + describeSerialLine(choice.serial) + ")";
        return installed_;
    }
    simulator::ScannerConfig config;
    config.model = model;
    config.transcriptLimit = 0;
    const SimOptions& sim = choice.sim;
    // A unit named by the user wins over the scan's source, so "unit=none" with a feeder scan
    // leaves the simulator without a feeder.
    std::string unit = sim.unit.empty() ? (source == SourceFeeder         ? "adf"
                                           : source == SourceTransparency ? "tpu"
                                                                          : "none")
                                        : sim.unit;
    config.optionUnit = unit == "adf"   ? simulator::OptionUnit::Feeder
                        : unit == "tpu" ? simulator::OptionUnit::TransparencyUnit
                                        : simulator::OptionUnit::None;
    // A negative count means none was given, and the run's page count is used; an explicit 0 is
    // kept.
    config.feederSheets = static_cast<unsigned>(sim.sheets >= 0 ? sim.sheets : pages);
    if (!sim.image.empty() && !(config.document = loadDocument(sim.image, sim.dpi, error))) return false;
    // The transparency window shows the table's document unless an image of its own replaces it
    // below. With neither image given both pointers stay null.
    config.transparencyDocument = config.document;
    if (!sim.transparencyImage.empty() &&
        !(config.transparencyDocument = loadDocument(sim.transparencyImage, sim.dpi, error)))
        return false;
    std::stringstream faults(sim.faults);
    std::string fault;
    // Each fault is parsed into the same config.faults, so they accumulate in the order written.
    while (std::getline(faults, fault, ';')) {
        std::string why;
        if (!simulator::parseFault(fault, config.faults, &why)) return fail(error, "sim fault: " + why);
    }
    // The scanner is stored in the member before it is registered, because the installed device
    // goes on using this object after install returns.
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
