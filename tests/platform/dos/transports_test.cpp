#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform_testing.h"

namespace {

// A listening socket in a fresh directory; accept() gives the peer.
struct SocketPeer {
    std::string directory, path;
    int listener = -1;
    SocketPeer() {
        char pattern[] = "/tmp/kd-sock-XXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/scanner";
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
    }
    ~SocketPeer() {
        close(listener);
        unlink(path.c_str());
        rmdir(directory.c_str());
    }
};

}   // namespace

TEST(Transports, ASocketReadWaitsForTheWholeCountOrTheTimeOut) {
    SocketPeer peer;
    ASSERT_TRUE(DosInstallDeviceAt("SOCKDEV", ("unix:" + peer.path).c_str()));
    DosSetDeviceTimeout(300);
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("SOCKDEV", 2, &handle));
    int connection = accept(peer.listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);

    std::thread answer([&] {
        char command[2];
        ASSERT_EQ(read(connection, command, 2), 2);
        write(connection, "\x06", 1);
        usleep(50000);
        write(connection, "ab", 2);   // the rest of the count arrives later
    });
    ASSERT_TRUE(DosWrite(handle, "\x1bQ", 2, &result));
    char reply[3];
    ASSERT_TRUE(DosRead(handle, reply, 3, &result));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(std::string(reply, 3),
              "\x06"
              "ab");
    answer.join();

    ASSERT_TRUE(DosRead(handle, reply, 3, &result)) << "nothing comes: the time-out ends the read";
    EXPECT_EQ(result, 0);

    close(connection);
    ASSERT_TRUE(DosWrite(handle, "x", 1, &result));   // the first write after a close may still be taken
    ASSERT_TRUE(DosWrite(handle, "y", 1, &result)) << "a write to a closed peer is short, never a signal";
    EXPECT_EQ(result, 0);
    DosClose(handle, &result);
    DosSetDeviceTimeout(5000);
    DosRemoveDevice("SOCKDEV");
}

TEST(Transports, AnUnreachableSocketCannotBeOpened) {
    ASSERT_TRUE(DosInstallDeviceAt("NOBODY", "unix:/tmp/kd-no-such-socket"));
    WORD result = 0;
    EXPECT_FALSE(DosOpen("NOBODY", 2, &result));
    EXPECT_EQ(PlatformOpenDevices(), 0u);
    DosRemoveDevice("NOBODY");
    std::string tooLong = "unix:/" + std::string(200, 'x');
    EXPECT_FALSE(DosInstallDeviceAt("LONG", tooLong.c_str()));
}

TEST(Transports, ATerminalIsRawWhileOpenAndRestoredWhenClosed) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    ASSERT_TRUE(DosInstallDeviceAt("TTYDEV", name));
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("TTYDEV", 2, &handle));
    ASSERT_TRUE(DosSetDeviceInfo(handle, DEVINFO_ISDEV | DEVINFO_RAW, &result));
    termios during{};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    write(master, "\x06", 1);
    BYTE ack = 0;
    ASSERT_TRUE(DosRead(handle, &ack, 1, &result));
    EXPECT_EQ(ack, 0x06);
    DosClose(handle, &result);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    DosRemoveDevice("TTYDEV");
    close(slave);
    close(master);
}
