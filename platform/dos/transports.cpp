/*
 * The built-in device transports: a Unix stream socket to another process
 * ("unix:PATH") and a character device path.  A read waits until its count
 * is complete, the time-out passes or the peer ends, as a DOS character
 * device read does; a write to a peer that has gone is a short write, never
 * a signal, and a write the line holds back (a serial line's flow control)
 * ends at the time-out too.  A terminal is a serial line: raw mode sets its
 * speed, 8 data bits, no parity and its flow control, and it gets its modes
 * back when it is closed and when the process exits.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

// Milliseconds, shared by all streams. streamRead takes the value once as it starts, so a change
// applies from the next read.
DWORD readTimeout = 5000;

struct StreamTransport {
    std::string path;
    bool socket = false;
    int fd = -1;
    bool terminal = false;
    speed_t speed = B9600;   // a terminal's line
    bool rtscts = true;
    bool modesSaved = false;
    struct termios savedModes {};
};

struct Speed {
    DWORD baud;
    speed_t code;
};

constexpr Speed Speeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                            {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                            {230400, B230400}, {460800, B460800}, {921600, B921600}};

speed_t speedCode(DWORD baud) {
    for (const Speed& s : Speeds)
        if (s.baud == baud) return s.code;
    return B0;
}

// Terminals whose modes must come back at exit.
std::vector<StreamTransport*>& rawTerminals() {
    static std::vector<StreamTransport*> terminals;
    return terminals;
}

// The monotonic clock keeps a read's deadline right when the wall clock is changed. For example,
// 12 s and 345678901 ns give 12345.
long long nowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Lets what was written go out at the line's own speed, for at most the
// time-out: a line whose flow control holds it back must not hold the close
// (or the exit) as well, so what is left then is dropped.
void drainOutput(int fd) {
    const long long deadline = nowMs() + readTimeout;
    int queued = 0;
    while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && nowMs() < deadline) usleep(1000);
    tcflush(fd, TCOFLUSH);
}

void restoreModes(StreamTransport& stream) {
    if (!stream.modesSaved || stream.fd < 0) return;
    drainOutput(stream.fd);
    tcsetattr(stream.fd, TCSANOW, &stream.savedModes);
    stream.modesSaved = false;
    auto& list = rawTerminals();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == &stream) list.erase(list.begin() + static_cast<long>(i));
}

void restoreAllAtExit() {
    while (!rawTerminals().empty()) restoreModes(*rawTerminals().back());
}

int connectSocket(const std::string& path) {
    struct sockaddr_un address {};
    // A path as long as sun_path is refused too, since the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof address.sun_path) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A device path is opened without waiting for a serial line's carrier and
// stays non-blocking: reads and writes wait in poll, up to the time-out.
// What a terminal received while no one had it open is stale and dropped.
BOOL streamOpen(void* context) {
    auto& stream = *static_cast<StreamTransport*>(context);
    if (stream.fd >= 0) return TRUE;
    stream.fd = stream.socket ? connectSocket(stream.path)
                              : open(stream.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (stream.fd < 0) return FALSE;
    stream.terminal = !stream.socket && isatty(stream.fd);
    if (stream.terminal) tcflush(stream.fd, TCIFLUSH);
    return TRUE;
}

// Waits until fd is ready for events or the deadline passes.
bool waitReady(int fd, short events, long long deadline) {
    for (;;) {
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        struct pollfd waiting = {fd, events, 0};
        int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

void streamClose(void* context) {
    auto& stream = *static_cast<StreamTransport*>(context);
    if (stream.fd < 0) return;
    // The modes go back before the close, because tcsetattr needs the open descriptor. A repeated
    // close stops at the fd test above, which lets streamDestroy close without asking.
    restoreModes(stream);
    close(stream.fd);
    stream.fd = -1;
}

LONG streamRead(void* context, void* buffer, WORD count) {
    auto& stream = *static_cast<StreamTransport*>(context);
    if (stream.fd < 0) return -1;
    long long deadline = nowMs() + readTimeout;
    WORD done = 0;
    while (done < count) {
        if (!waitReady(stream.fd, POLLIN, deadline)) break;
        ssize_t n = read(stream.fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;   // the peer has ended
        done = static_cast<WORD>(done + n);
    }
    return done;
}

LONG streamWrite(void* context, const void* buffer, WORD count) {
    auto& stream = *static_cast<StreamTransport*>(context);
    if (stream.fd < 0) return -1;
    long long deadline = nowMs() + readTimeout;
    WORD done = 0;
    while (done < count) {
        ssize_t n = stream.socket ? send(stream.fd, static_cast<const char*>(buffer) + done, count - done, MSG_NOSIGNAL)
                                  : write(stream.fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && waitReady(stream.fd, POLLOUT, deadline)) continue;
        if (n <= 0) break;
        done = static_cast<WORD>(done + n);
    }
    return done;
}

BOOL streamSetRaw(void* context, BOOL raw) {
    auto& stream = *static_cast<StreamTransport*>(context);
    if (!stream.terminal) return TRUE;
    if (!raw) {
        restoreModes(stream);
        return TRUE;
    }
    if (stream.modesSaved) return TRUE;
    if (tcgetattr(stream.fd, &stream.savedModes) != 0) return FALSE;
    struct termios modes = stream.savedModes;
    cfmakeraw(&modes);
    cfsetispeed(&modes, stream.speed);
    cfsetospeed(&modes, stream.speed);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    modes.c_cflag |= CS8 | CREAD | CLOCAL | (stream.rtscts ? CRTSCTS : 0);
    // tcsetattr succeeds when any of the changes took; a line that keeps
    // another speed or flow control is refused.
    struct termios now;
    if (tcsetattr(stream.fd, TCSANOW, &modes) != 0 || tcgetattr(stream.fd, &now) != 0 ||
        cfgetospeed(&now) != stream.speed ||
        (now.c_cflag & (CSIZE | PARENB | CRTSCTS)) != (modes.c_cflag & (CSIZE | PARENB | CRTSCTS))) {
        tcsetattr(stream.fd, TCSANOW, &stream.savedModes);
        return FALSE;
    }
    stream.modesSaved = true;
    static std::once_flag registered;
    std::call_once(registered, [] { atexit(restoreAllAtExit); });
    rawTerminals().push_back(&stream);
    return TRUE;
}

// Closing first restores the terminal and frees the descriptor while the object still exists. The
// context is invalid afterwards, so this must be the last call on it.
void streamDestroy(void* context) {
    streamClose(context);
    delete static_cast<StreamTransport*>(context);
}

}   // namespace

extern "C" {

// Only records the address; nothing is opened or connected until the device is opened by name. For
// example, "unix:/tmp/s" gives a socket with path /tmp/s, and an address without that prefix is
// taken as a device path.
BOOL DosInstallDeviceAt(LPCSTR name, LPCSTR address) {
    if (name == NULL || address == NULL || address[0] == '\0') return FALSE;
    auto* stream = new StreamTransport;
    if (strncmp(address, "unix:", 5) == 0) {
        stream->socket = true;
        stream->path = address + 5;
        if (stream->path.empty() || stream->path.size() >= sizeof(sockaddr_un{}.sun_path)) {
            delete stream;
            return FALSE;
        }
    } else {
        stream->path = address;
    }
    DeviceTransport transport = {stream, streamOpen, streamClose, streamRead, streamWrite, streamSetRaw, streamDestroy};
    // DosInstallDevice copies the transport, so the local may go out of scope. When it refuses,
    // for example because the name is already installed, it has not taken the stream, which must
    // be deleted here.
    if (!DosInstallDevice(name, &transport)) {
        delete stream;
        return FALSE;
    }
    return TRUE;
}

BOOL DosInstallSerialDeviceAt(LPCSTR name, LPCSTR path, DWORD baud, BOOL rtscts) {
    if (name == NULL || path == NULL || path[0] == '\0' || speedCode(baud) == B0) return FALSE;
    auto* stream = new StreamTransport;
    stream->path = path;
    stream->speed = speedCode(baud);
    stream->rtscts = rtscts != 0;
    DeviceTransport transport = {stream, streamOpen, streamClose, streamRead, streamWrite, streamSetRaw, streamDestroy};
    if (!DosInstallDevice(name, &transport)) {
        delete stream;
        return FALSE;
    }
    return TRUE;
}

void DosSetDeviceTimeout(DWORD milliseconds) { readTimeout = milliseconds; }

DWORD DosGetDeviceTimeout(void) { return readTimeout; }
}
