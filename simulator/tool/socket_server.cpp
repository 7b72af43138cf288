// The socket side of kdscan-sim.  The scanner stays powered between
// connections: the driver opens and closes the device for every command
// sequence, and each close only drops what the interface still had queued.
#include "socket_server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "server_common.h"

namespace simulator {

namespace {

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return fail("socket path is too long (" + std::to_string(path.size()) + " bytes, at most " +
                    std::to_string(sizeof address.sun_path - 1) + "): " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file left by a server that is gone is removed; one that still
// answers, or a file that is not a socket, is left alone.
bool clearStaleSocket(const std::string& path, const sockaddr_un& address) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return true;
    if (!S_ISSOCK(info.st_mode)) return fail(path + " exists and is not a socket");
    const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (live) return fail(path + " is in use by a running server");
    if (unlink(path.c_str()) != 0) return fail("cannot remove stale socket " + path + ": " + std::strerror(errno));
    return true;
}

// Binds under a umask that leaves the socket to its owner only (0600): the
// scanner takes commands from whoever can connect.  The mode is set again
// before listen in case the file system ignored the umask.
int listenOn(const std::string& path, ino_t& boundInode) {
    sockaddr_un address;
    if (!fillAddress(path, address) || !clearStaleSocket(path, address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno)), -1;
    const mode_t previousMask = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    umask(previousMask);
    struct stat info;
    const bool ready = bound && chmod(path.c_str(), 0600) == 0 && lstat(path.c_str(), &info) == 0 && listen(fd, 1) == 0;
    if (!ready) {
        fail("cannot listen on " + path + ": " + std::strerror(bound ? errno : bindError));
        close(fd);
        if (bound) unlink(path.c_str());
        return -1;
    }
    boundInode = info.st_ino;
    return fd;
}

// Removes the socket file at exit only while it is still the one this
// server made: something else may have taken the path meanwhile.
void removeOwnSocket(const std::string& path, ino_t boundInode) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == boundInode) unlink(path.c_str());
}

bool sendAll(int fd, const uint8_t* bytes, size_t count) {
    while (count) {
        const ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

void serveConnection(int fd, VirtualScanner& scanner) {
    uint8_t buffer[4096];
    while (!stopRequested() && !scanner.linkDown()) {
        pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        scanner.receive(buffer, size_t(n));
        // the client gone, or the link dropped by a fault, ends the connection
        if (!flushReplies(scanner, [fd](const uint8_t* reply, size_t n) { return sendAll(fd, reply, n); }) ||
            scanner.linkDown())
            break;
    }
    scanner.linkClosed();
}

}   // namespace

bool serveScanner(const std::string& path, VirtualScanner& scanner) {
    installStopSignals();
    ino_t boundInode = 0;
    const int listener = listenOn(path, boundInode);
    if (listener < 0) return false;
    std::fprintf(stderr, "kdscan-sim: %s on %s\n", scanner.model().name.c_str(), path.c_str());
    while (!stopRequested()) {
        pollfd p = {listener, POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready <= 0) continue;
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        serveConnection(client, scanner);
        close(client);
    }
    close(listener);
    removeOwnSocket(path, boundInode);
    return true;
}

}   // namespace simulator
