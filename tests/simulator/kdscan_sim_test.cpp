// kdscan-sim end to end: a socket client plays the driver across reconnects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "scanner_link.h"

using namespace simtest;

namespace {

// Runs the built simulator binary as a child process, talks to it over a Unix socket or a
// pseudo-terminal, and checks the reply bytes, the exit status and what is left in the file
// system. runSim handles command lines on which the simulator ends by itself, while Server keeps a
// child running for the length of a scope and ask carries one exchange over an open descriptor.
// File names carry the test's process id, so test processes running side by side do not collide.
// Servers on the default path share one name within a process, so they must not overlap.
const std::string simPath = std::string(KD_BINARY_DIR) + "/bin/kdscan-sim";

// Waits for the simulator to exit, so a command line that starts it serving would hang the test.
// Arguments pass through the shell in single quotes and must not contain one themselves.
int runSim(const std::vector<std::string>& args) {
    std::string command = simPath;
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(command.c_str()));
}

// Owns the child process. The destructor stops it, so a test that leaves early through an ASSERT
// does not leave a simulator behind.
class Server {
public:
    explicit Server(std::vector<std::string> args, std::string path = "", const char* listenOption = "--listen")
        : path_(path.empty() ? "/tmp/kdsim-test-" + std::to_string(getpid()) + ".sock" : path) {
        // The first string becomes argv[0], since execv takes the program's path separately. With
        // {"--model", "KD-7320"} the child sees: kdscan-sim --listen <path> --model KD-7320.
        args.insert(args.begin(), {"kdscan-sim", listenOption, path_});
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            freopen("/dev/null", "w", stderr);
            execv(simPath.c_str(), argv.data());
            // Reached when execv fails. _exit skips the exit handlers and buffered output that the
            // child inherited from the test process.
            _exit(127);
        }
        // Waits up to about 2 s (200 tries, 10 ms apart) for the socket to accept. Running out of
        // tries raises no error here, so tests check their own connectClient result. The
        // successful probe is itself a connection that sends nothing. A pseudo-terminal has no
        // socket to probe; waitForLink does the waiting there.
        for (int i = 0; i < 200 && std::string(listenOption) != "--pty"; ++i) {
            const int probe = connectClient();
            if (probe >= 0) {
                close(probe);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Server() { stop(); }
    int stop() {
        // Covers a failed fork and a second call, such as the destructor's after an explicit stop.
        // It also keeps kill from getting 0 or -1, which would signal a whole group of processes.
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& path() const { return path_; }

    // Returns a descriptor the caller must close, or -1 if nobody accepts.
    int connectClient() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

private:
    std::string path_;
    pid_t pid_ = 0;
};

// Writes the bytes and reads until `expected` bytes arrived or a second passed.
std::string ask(int fd, const Bytes& bytes, size_t expected) {
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    Bytes got;
    // Replies may arrive in pieces. The one-second limit starts anew with each wait, and surplus
    // bytes from the same read are kept, so an unexpected extra byte shows up in the comparison.
    while (got.size() < expected) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        uint8_t buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return hex(got);
}

TEST(KdscanSim, KeepsTheScannerStateAcrossConnections) {
    Server server({"--model", "KD-7320", "--option-unit", "tpu"});
    int fd = server.connectClient();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ask(fd, {0x1B, 'e', 0x01}, 2), "06 06");
    close(fd);
    fd = server.connectClient();
    ASSERT_GE(fd, 0);
    // Values are sent low byte first: 20 03 is 0x0320, or 800.
    EXPECT_EQ(ask(fd, {0x1B, 'R', 0x20, 0x03, 0x20, 0x03}, 2), "06 06") << "800 dpi: a KD-7320";
    EXPECT_EQ(ask(fd, {0x1B, 'e', 0x00}, 2), "06 06");
    close(fd);
    EXPECT_EQ(server.stop(), 0);
    struct stat info;
    EXPECT_NE(lstat(server.path().c_str(), &info), 0) << "socket file removed on exit";
}

TEST(KdscanSim, SocketIsForItsOwnerOnlyWhateverTheUmask) {
    // The child inherits this mask, which strips no permission bits, so the 0600 checked below
    // must come from the simulator itself.
    const mode_t previous = umask(0);
    for (const char* option : {"--listen", "--socket"}) {
        Server server({}, "", option);
        struct stat info;
        ASSERT_EQ(lstat(server.path().c_str(), &info), 0) << option;
        EXPECT_TRUE(S_ISSOCK(info.st_mode)) << option;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << option;
    }
    umask(previous);
}

TEST(KdscanSim, NeverRemovesAFileThatIsNotASocket) {
    const std::string path = "/tmp/kdsim-plain-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("keep me", f);
    std::fclose(f);
    EXPECT_EQ(runSim({"--listen", path}), 1);
    char text[16] = {};
    f = std::fopen(path.c_str(), "r");
    ASSERT_TRUE(f) << "the file is still there";
    EXPECT_STREQ(std::fgets(text, sizeof text, f), "keep me");
    std::fclose(f);
    std::remove(path.c_str());
}

TEST(KdscanSim, AppliesFaultsFromTheCommandLine) {
    Server server({"--fault", "refuse:C", "--fault", "long-status"});
    const int fd = server.connectClient();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ask(fd, {0x1B, 'C'}, 1), "15");
    // The reply is a 4-byte header and 40 data bytes (28 00, low byte first), 44 in all. The first
    // 11 characters are the header's four hex pairs with three spaces.
    EXPECT_EQ(ask(fd, {0x1B, 'f'}, 44).substr(0, 11), "02 00 28 00");
    close(fd);
}

TEST(KdscanSim, ReplacesAStaleSocketFile) {
    const std::string path = "/tmp/kdsim-stale-" + std::to_string(getpid()) + ".sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);   // leaves the file with nobody listening
    // Connecting to the leftover file is refused, so the client below gets through only if the
    // simulator has put its own socket there.
    Server server({}, path);
    const int client = server.connectClient();
    ASSERT_GE(client, 0);
    EXPECT_EQ(ask(client, {0x1B, 'L', 0x00}, 2), "06 06");
    close(client);
}

TEST(KdscanSim, RejectsBadCommandLines) {
    EXPECT_EQ(runSim({}), 2) << "no socket";
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--model", "KD-9999"}), 2);
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--fault", "meltdown"}), 2);
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--document", "/nonexistent.bmp"}), 2);
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--sheet-document", "/nonexistent.ppm"}), 2);
    // This path is well beyond the 108 bytes Linux gives sun_path.
    EXPECT_EQ(runSim({"--listen", std::string(200, 'a')}), 1) << "path too long for a socket";
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--fault", "refuse-raw"}), 2) << "a fault the socket cannot show";
    EXPECT_EQ(runSim({"--help"}), 0);
    EXPECT_EQ(runSim({"--listen", "/tmp/x.sock", "--pty", "/tmp/x.line"}), 2) << "one line at a time";
    EXPECT_EQ(runSim({"--pty", "/tmp/x.line", "--baud", "12345"}), 2);
    EXPECT_EQ(runSim({"--pty", "/tmp/x.line", "--flow", "xon"}), 2);
}

// The host's end of the serial line: the terminal behind the link, raw, at a speed.
int openLine(const std::string& link, speed_t speed) {
    // O_NOCTTY keeps the line from becoming the test's controlling terminal.
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    tcgetattr(fd, &modes);
    cfmakeraw(&modes);
    cfsetspeed(&modes, speed);
    tcsetattr(fd, TCSANOW, &modes);
    return fd;
}

bool waitForLink(const std::string& link) {
    struct stat info;
    for (int i = 0; i < 500; ++i) {
        // stat follows the link, so a dangling one fails and the wait goes on, for up to about 5
        // s.
        if (stat(link.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(KdscanSim, ServesASerialLineOnAPseudoTerminal) {
    const std::string link = "/tmp/kdsim-line-" + std::to_string(getpid());
    ASSERT_EQ(symlink("/dev/pts/no-such-terminal", link.c_str()), 0) << "a link an earlier run left";
    {
        Server line({"--baud", "19200", "--model", "KD-5220"}, link, "--pty");
        ASSERT_TRUE(waitForLink(link)) << "the stale link is replaced by one to the terminal";
        // Opened without openLine, which would overwrite the very modes checked here.
        int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
        termios modes{};
        tcgetattr(fd, &modes);
        EXPECT_EQ(cfgetospeed(&modes), speed_t(B19200)) << "the line comes set as the scanner's";
        EXPECT_NE(modes.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(modes.c_lflag & ICANON, 0u);
        close(fd);

        fd = openLine(link, B19200);
        EXPECT_EQ(ask(fd, {0x1B, 'L', 0x00}, 2), "06 06") << "at the scanner's speed";
        EXPECT_EQ(ask(fd, {0x1B, 'f'}, 1), "15") << "the earlier generation refuses the status question";
        close(fd);
        fd = openLine(link, B9600);
        EXPECT_EQ(ask(fd, {0x1B, 'L'}, 2), "E5 E5") << "at another speed each byte is answered garbled";
        close(fd);
        fd = openLine(link, B19200);
        EXPECT_EQ(ask(fd, {0x1B, 'L', 0x01}, 2), "06 06") << "and at the right one the scanner answers again";
        close(fd);
        EXPECT_EQ(line.stop(), 0);
    }
    struct stat info;
    EXPECT_NE(lstat(link.c_str(), &info), 0) << "its own link is removed at the end";

    std::FILE* f = std::fopen(link.c_str(), "w");
    std::fputs("keep me", f);
    std::fclose(f);
    EXPECT_EQ(runSim({"--pty", link}), 1);
    // lstat looks at the path itself, so a link put in the file's place would not pass for a
    // regular file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "a file that is not a link is kept";
    std::remove(link.c_str());
}

}   // namespace
