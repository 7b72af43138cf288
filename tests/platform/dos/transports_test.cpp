/*
 * Runs the device calls over real channels: a Unix socket with the test as the peer, and
 * pseudo-terminals whose slave side is the device and whose master side is the far end of the
 * line. Each test installs a name for an address, opens it through DosOpen and watches the other
 * end or the terminal's modes. The time-out is one setting for all devices, so a test that
 * shortens it puts 5000 back.
 */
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
    // The socket is already listening when the constructor returns, so a test can open the device
    // first and accept afterwards on the same thread: the connection waits in the backlog.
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
    // The socket's file goes first, since rmdir removes only an empty directory.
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

    // The peer answers from a thread of its own because DosRead blocks the test's thread. One byte
    // comes at once and two more 50 ms later, so a read that returned with the first arrival would
    // give 1 instead of 3.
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
    // The literal is split because a and b are hexadecimal digits and would otherwise be taken
    // into the \x06 escape.
    EXPECT_EQ(std::string(reply, 3),
              "\x06"
              "ab");
    answer.join();

    ASSERT_TRUE(DosRead(handle, reply, 3, &result)) << "nothing comes: the time-out ends the read";
    EXPECT_EQ(result, 0);

    close(connection);
    ASSERT_TRUE(DosWrite(handle, "x", 1, &result));   // the first write after a close may still be taken
    // Writing to a closed stream raises SIGPIPE by default, which would end the whole test program
    // before the count could be checked.
    ASSERT_TRUE(DosWrite(handle, "y", 1, &result)) << "a write to a closed peer is short, never a signal";
    EXPECT_EQ(result, 0);
    DosClose(handle, &result);
    DosSetDeviceTimeout(5000);
    DosRemoveDevice("SOCKDEV");
}

TEST(Transports, AnUnreachableSocketCannotBeOpened) {
    // Installing only notes the address; the connection is tried at the open, and that is where a
    // missing socket shows. A path too long for a socket address is refused at installation
    // already.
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
    // The test keeps its own slave descriptor, through which it reads the modes of the same
    // terminal the device changes.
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
    // A single byte with no line end: in canonical mode the terminal would hold it back until a
    // newline came.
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

TEST(Transports, ASerialLineGetsItsSpeedAndFlowControlInRawMode) {
    struct Line {
        DWORD baud;
        BOOL rtscts;
        speed_t speed;
    } lines[] = {{9600, TRUE, B9600}, {115200, FALSE, B115200}};
    for (const Line& line : lines) {
        int master = -1, slave = -1;
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios before{};
        tcgetattr(slave, &before);
        // 2400 is neither of the speeds asked for, so the later checks tell a speed the device set
        // from one it found, and a restored line from one left alone.
        cfsetspeed(&before, B2400);   // a line left at another speed by some other program
        tcsetattr(slave, TCSANOW, &before);
        ASSERT_TRUE(DosInstallSerialDeviceAt("TTYLINE", name, line.baud, line.rtscts));
        WORD handle = 0, result = 0;
        ASSERT_TRUE(DosOpen("TTYLINE", 2, &handle));
        ASSERT_TRUE(DosSetDeviceInfo(handle, DEVINFO_ISDEV | DEVINFO_RAW, &result));
        termios during{};
        tcgetattr(slave, &during);
        EXPECT_EQ(cfgetospeed(&during), line.speed);
        EXPECT_EQ(cfgetispeed(&during), line.speed);
        EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB), 0u) << "no parity, one stop bit";
        // Both sides are reduced to true or false, since CRTSCTS is a high bit and would not equal
        // a BOOL of 1.
        EXPECT_EQ((during.c_cflag & CRTSCTS) != 0, line.rtscts != 0);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u) << "XON, XOFF and CR pass as data";
        EXPECT_EQ(during.c_oflag & OPOST, 0u);
        DosClose(handle, &result);
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_EQ(cfgetospeed(&after), speed_t(B2400)) << "the line's own modes come back";
        EXPECT_NE(after.c_lflag & ICANON, 0u);
        DosRemoveDevice("TTYLINE");
        close(slave);
        close(master);
    }
    EXPECT_FALSE(DosInstallSerialDeviceAt("TTYLINE", "/dev/ttyS0", 12345, TRUE)) << "no line runs at 12345 baud";
}

TEST(Transports, AWriteTheLineHoldsBackEndsAtTheTimeOut) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_TRUE(DosInstallSerialDeviceAt("TTYHELD", name, 9600, TRUE));
    DosSetDeviceTimeout(300);
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("TTYHELD", 2, &handle));
    ASSERT_TRUE(DosSetDeviceInfo(handle, DEVINFO_ISDEV | DEVINFO_RAW, &result));
    // Nothing reads the other end: the terminal's buffer fills and the write waits.
    std::string block(60000, 'x');
    WORD total = 0;
    // Each block of 60000 bytes fits the WORD count, and up to 480000 bytes are offered, stopping
    // at the first short write. total holds the last write's count, not a sum, so it is below
    // 60000 only when a write came back short.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(DosWrite(handle, block.data(), static_cast<WORD>(block.size()), &result));
        total = result;
        if (result < block.size()) break;
    }
    EXPECT_LT(total, block.size()) << "a write the line never takes is short after the time-out, not stuck";
    DosSetDeviceTimeout(5000);
    DosClose(handle, &result);
    DosRemoveDevice("TTYHELD");
    close(slave);
    close(master);
}
