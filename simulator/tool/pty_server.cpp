// The serial side of kdscan-sim: the scanner on the master side of a
// pseudo-terminal, the host on its terminal.  The host opens and closes the
// terminal for every command sequence; while no one has it open the master
// reports a hang-up, which is the scanner's "link closed", and the line's
// settings (kept by the terminal across opens) are compared with the
// scanner's at every byte the host sends.
#include "pty_server.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "server_common.h"

namespace simulator {

namespace {

struct Speed {
    unsigned baud;
    speed_t code;
};

constexpr Speed Speeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                            {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                            {230400, B230400}, {460800, B460800}, {921600, B921600}};

speed_t speedCode(unsigned baud) {
    for (const Speed& s : Speeds)
        if (s.baud == baud) return s.code;
    return B0;
}

unsigned speedBaud(speed_t code) {
    for (const Speed& s : Speeds)
        if (s.code == code) return s.baud;
    return 0;
}

// How the scanner hears the host's end of the line.
enum class Hearing { Clear, Garbled, Silent };

struct HostEnd {
    Hearing hearing = Hearing::Clear;
    std::string description;
};

HostEnd hostEnd(int master, const SerialLine& line) {
    struct termios modes;
    HostEnd end;
    if (tcgetattr(master, &modes) != 0) return end;
    const unsigned baud = speedBaud(cfgetospeed(&modes));
    const bool eightBits = (modes.c_cflag & CSIZE) == CS8, parity = (modes.c_cflag & PARENB) != 0,
               twoStops = (modes.c_cflag & CSTOPB) != 0, rtscts = (modes.c_cflag & CRTSCTS) != 0;
    end.description = std::to_string(baud) + " baud, " + (eightBits ? "8" : "fewer than 8") + " data bits, " +
                      (parity ? "parity" : "no parity") + (twoStops ? ", 2 stop bits" : "") +
                      (rtscts ? ", RTS/CTS" : ", no flow control");
    if (baud != line.baud || !eightBits || parity || twoStops)
        end.hearing = Hearing::Garbled;
    else if (rtscts != line.rtscts)
        end.hearing = Hearing::Silent;
    return end;
}

// A byte sent at one speed and read at another arrives with its high bits
// wrong; the stand-in keeps it clear of every byte the protocol gives a meaning.
uint8_t garbled(uint8_t byte) { return static_cast<uint8_t>(byte ^ 0xF0); }

constexpr uint8_t Nak = 0x15;

bool setLine(int fd, const SerialLine& line) {
    struct termios modes;
    if (tcgetattr(fd, &modes) != 0) return false;
    cfmakeraw(&modes);
    cfsetispeed(&modes, speedCode(line.baud));
    cfsetospeed(&modes, speedCode(line.baud));
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    modes.c_cflag |= CS8 | CREAD | CLOCAL | (line.rtscts ? CRTSCTS : 0);
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

// The link a previous run left (pointing nowhere) is replaced; a link to a
// terminal that exists, or any other file, is kept.
bool clearStaleLink(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return true;
    if (!S_ISLNK(info.st_mode)) return fail(path + " exists and is not a symbolic link");
    if (stat(path.c_str(), &info) == 0) return fail(path + " already leads to a terminal that is in use");
    if (unlink(path.c_str()) != 0) return fail("cannot remove the stale link " + path + ": " + std::strerror(errno));
    return true;
}

void removeOwnLink(const std::string& path, const std::string& terminal) {
    std::vector<char> target(terminal.size() + 2);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n == static_cast<ssize_t>(terminal.size()) && terminal.compare(0, terminal.size(), target.data(), n) == 0)
        unlink(path.c_str());
}

// Writes all of bytes unless the host closes the terminal meanwhile.
bool writeAll(int master, const uint8_t* bytes, size_t count) {
    while (count && !stopRequested()) {
        pollfd p = {master, POLLOUT, 0};
        if (poll(&p, 1, 200) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLHUP | POLLERR)) return false;
        if (!(p.revents & POLLOUT)) continue;
        const ssize_t n = write(master, bytes, count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return count == 0;
}

// What the host sent, as the scanner hears it.
void heard(int master, const SerialLine& line, VirtualScanner& scanner, const uint8_t* bytes, size_t count,
           Hearing& reported) {
    const HostEnd end = hostEnd(master, line);
    if (end.hearing != reported) {
        reported = end.hearing;
        if (end.hearing != Hearing::Clear)
            std::fprintf(stderr, "kdscan-sim: the host's end of the line is set to %s, the scanner's to %s: %s\n",
                         end.description.c_str(), describeLine(line).c_str(),
                         end.hearing == Hearing::Garbled ? "every byte arrives garbled"
                                                         : "the flow control holds every byte back");
    }
    if (end.hearing == Hearing::Silent || scanner.linkDown()) return;
    if (end.hearing == Hearing::Garbled) {
        // Nothing it hears is a command; each byte gets a refusal, which
        // reaches the host as garbled as the host's bytes reached the scanner.
        std::vector<uint8_t> answer(count, garbled(Nak));
        writeAll(master, answer.data(), answer.size());
        return;
    }
    scanner.receive(bytes, count);
    flushReplies(scanner, [master](const uint8_t* reply, size_t n) { return writeAll(master, reply, n); });
}

void serve(int master, const SerialLine& line, VirtualScanner& scanner) {
    uint8_t buffer[4096];
    bool hostOpen = false;
    Hearing reported = Hearing::Clear;
    while (!stopRequested()) {
        pollfd p = {master, POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) {
            // no one has the terminal open
            if (hostOpen) scanner.linkClosed();
            hostOpen = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EIO)) continue;
        if (n <= 0) break;
        hostOpen = true;
        heard(master, line, scanner, buffer, static_cast<size_t>(n), reported);
    }
    if (hostOpen) scanner.linkClosed();
}

}   // namespace

bool serialSpeedKnown(unsigned baud) { return speedCode(baud) != B0; }

std::string describeLine(const SerialLine& line) {
    return std::to_string(line.baud) + " baud, 8 data bits, no parity, " +
           (line.rtscts ? "RTS/CTS" : "no flow control");
}

bool servePseudoTerminal(const std::string& linkPath, const SerialLine& line, VirtualScanner& scanner) {
    installStopSignals();
    if (!serialSpeedKnown(line.baud)) return fail("no serial line runs at " + std::to_string(line.baud) + " baud");
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
        if (master >= 0) close(master);
        return fail(std::string("cannot make a pseudo-terminal: ") + std::strerror(errno));
    }
    const std::string terminal = ptsname(master);
    if (!setLine(master, line)) {
        close(master);
        return fail("cannot set the pseudo-terminal's line: " + std::string(std::strerror(errno)));
    }
    if (!clearStaleLink(linkPath)) {
        close(master);
        return false;
    }
    if (symlink(terminal.c_str(), linkPath.c_str()) != 0) {
        close(master);
        return fail("cannot make the link " + linkPath + ": " + std::strerror(errno));
    }
    std::fprintf(stderr, "kdscan-sim: %s on %s (%s), %s\n", scanner.model().name.c_str(), linkPath.c_str(),
                 terminal.c_str(), describeLine(line).c_str());
    serve(master, line, scanner);
    removeOwnLink(linkPath, terminal);
    close(master);
    return true;
}

}   // namespace simulator
