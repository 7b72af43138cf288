/*
 * The scanner device kdscan installs as KDSCAN$$ before it loads a driver:
 * the built-in virtual scanner ("sim", with its options), a kdscan-sim on a
 * Unix socket ("unix:PATH"), or a character device path, a serial line with
 * its speed and flow control ("PATH:baud=N,flow=rtscts|none").
 */
#ifndef HOST_DEVICE_CHOICE_H
#define HOST_DEVICE_CHOICE_H

#include <memory>
#include <string>

namespace simulator {
class VirtualScanner;
}

namespace host {

enum class DeviceKind { BuiltIn, Socket, CharacterDevice };

// What the built-in scanner is given; the option unit follows the source
// the scan asks for unless the choice names one.
struct SimOptions {
    std::string image;               // document on the table (and the feeder); "" = the test chart
    std::string transparencyImage;   // document in the transparency window; "" = the table's
    double dpi = 0;                  // dpi of the images where their files give none
    int sheets = -1;                 // sheets in the feeder; -1 = as many as the run asks for
    std::string unit;                // "none", "adf", "tpu"; "" = what the source needs
    std::string faults;              // ';'-separated faults in kdscan-sim's text form
};

// A character device's line, when it is a terminal: 8 data bits, no parity.
struct SerialOptions {
    unsigned baud = 9600;
    bool rtscts = true;
};

struct DeviceChoice {
    DeviceKind kind = DeviceKind::BuiltIn;
    std::string text;     // as the user wrote it
    std::string target;   // socket path or device path
    SimOptions sim;
    SerialOptions serial;
};

// "-d DEVICE", else KDSCAN_DEVICE, else "sim".
std::string chosenDeviceText(const std::string& option);
// False with a reason for a device text that cannot be understood.
bool parseDeviceChoice(const std::string& text, DeviceChoice& choice, std::string& error);
// "9600 baud, 8 data bits, no parity, RTS/CTS".
std::string describeSerialLine(const SerialOptions& serial);
// What a serial line's silence (answered false) or unreadable answer
// (answered true) most likely means, and what to do; for a character device.
std::string serialLineAdvice(const DeviceChoice& choice, bool answered);

// The installed device; removing it on destruction.
class InstalledDevice {
public:
    InstalledDevice();
    ~InstalledDevice();
    InstalledDevice(const InstalledDevice&) = delete;
    InstalledDevice& operator=(const InstalledDevice&) = delete;

    // source: 0 document table, 1 feeder, 2 transparency unit; pages: the
    // run's page count (the built-in feeder's default number of sheets).
    bool install(const DeviceChoice& choice, const std::string& model, int source, int pages, std::string& error);
    std::string description() const { return description_; }
    // What the built-in scanner could not read of its document in the last scan; "" when nothing.
    std::string documentProblem() const;
    // The image units (blocks, or lines on the earlier generation) the built-in scanner sent in its last scan; 0 for
    // any other device.
    size_t unitsSent() const;

private:
    std::unique_ptr<simulator::VirtualScanner> scanner_;
    bool installed_ = false;
    std::string description_;
};

}   // namespace host

#endif
