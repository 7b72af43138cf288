/*
 * kdscan setup --live on a virtual X server: the dialog shown in the live
 * window and ended by real X input (xdotool's key presses and clicks) or by
 * closing the window, the way a person at the screen ends it.
 */
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kdscan_run.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const WindowTitle = "kdscan setup (KD-7310)";

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        if (access((rest.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts a program with the test's environment less KD_TESTING (kdscan is
// run as a user runs it) and with DISPLAY set, the configuration directory
// beside the run's; output to the files given, and `extraFd`, when given,
// passed on as descriptor 3.
pid_t start(const std::vector<std::string>& words, const std::string& display, const std::string& directory,
            const std::string& outFile, const std::string& errFile, int extraFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KD_TESTING=", 11) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
            std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("XDG_CONFIG_HOME=" + directory + ".config");
    std::vector<std::string> argvWords = words;
    std::vector<char*> argv, envp;
    for (std::string& w : argvWords) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or 128 + signal; a process still running at the deadline is killed.
int finish(pid_t pid, Clock::duration timeout) {
    auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitUntil(const std::function<bool()>& ready, Clock::duration timeout) {
    for (auto deadline = Clock::now() + timeout; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
        if (ready()) return true;
    return false;
}

// An Xvfb of the test's own, and the test's connection to it.
struct VirtualDisplay {
    pid_t server = -1;
    std::string name;
    Display* connection = nullptr;

    // Xvfb chooses a free display number itself and writes it to -displayfd,
    // so tests running side by side never meet on one server.
    bool open(const std::string& scratch) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return false;
        server = start({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-terminate"}, "",
                       scratch, scratch + "/xvfb.out", scratch + "/xvfb.err", pipeEnds[1]);
        ::close(pipeEnds[1]);
        std::string number;
        pollfd watch{pipeEnds[0], POLLIN, 0};
        char c = 0;
        while (poll(&watch, 1, 10000) == 1 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipeEnds[0]);
        if (server < 0 || number.empty()) return false;
        name = ":" + number;
        connection = XOpenDisplay(name.c_str());
        return connection != nullptr;
    }
    void close() {
        if (connection) XCloseDisplay(connection);
        connection = nullptr;
        if (server > 0) {
            kill(server, SIGTERM);
            finish(server, 5s);
        }
        server = -1;
    }
};

class LiveSetup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed (Debian: xvfb, xdotool)";
        ASSERT_TRUE(display_.open(dir_.path())) << "no Xvfb display could be started";
    }
    void TearDown() override {
        if (kdscan_ > 0) finish(kdscan_, 0s);
        display_.close();
    }

    void startSetup() {
        kdscan_ = start({kdscanPath(), "setup", "--live", "--save-params", "p.par"}, display_.name, dir_.path(),
                        dir_ / "out.txt", dir_ / "err.txt");
        ASSERT_GT(kdscan_, 0);
    }

    // kdscan's window, once it shows the dialog (more colours than the bare desktop's).
    Window shownDialog() {
        Window found = 0;
        waitUntil([&] { return (found = windowNamed(WindowTitle)) != 0 && showsDialog(found); }, 15s);
        return found;
    }

    RunResult end() {
        RunResult r;
        r.status = finish(kdscan_, 20s);
        kdscan_ = -1;
        r.out = readFile(dir_ / "out.txt");
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"xdotool"};
        words.insert(words.end(), args.begin(), args.end());
        ASSERT_EQ(finish(start(words, display_.name, dir_.path(), dir_ / "xdotool.out", dir_ / "xdotool.err"), 10s), 0)
            << readFile(dir_ / "xdotool.err");
    }

    void closeWindow(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_.connection, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_.connection, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_.connection, window, False, NoEventMask, &event);
        XFlush(display_.connection);
    }

    ScratchDirectory dir_;
    VirtualDisplay display_;
    pid_t kdscan_ = -1;

private:
    Window windowNamed(const char* title) {
        Window root = DefaultRootWindow(display_.connection), parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (!XQueryTree(display_.connection, root, &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_.connection, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }

    static int ignoreXError(Display*, XErrorEvent*) { return 0; }

    // The window may not be mapped yet, or may be going: a failed capture is
    // "not yet", never the end of the test process.
    bool showsDialog(Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_.connection, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreXError);
        XImage* image = XGetImage(display_.connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        XSync(display_.connection, False);
        XSetErrorHandler(previous);
        if (!image) return false;
        std::set<unsigned long> colours;
        for (int y = 0; y < attributes.height && colours.size() < 4; y += 3)
            for (int x = 0; x < attributes.width && colours.size() < 4; x += 3) colours.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        return colours.size() >= 4;
    }
};

TEST_F(LiveSetup, ThePersonConfirmsWithReturnOrAClickOnOk) {
    // OK as the KD-7310's dialog places it on the 800 x 600 screen (its headless screenshot shows the same).
    const std::vector<std::vector<std::string>> endings = {
        {"key", "Return"},
        {"mousemove", "457", "393", "click", "1"},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending[0]);
        std::remove((dir_ / "p.par").c_str());
        startSetup();
        Window window = shownDialog();
        ASSERT_NE(window, 0u) << "the live window never showed the dialog\n" << readFile(dir_ / "err.txt");
        std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(window)};
        args.insert(args.end(), ending.begin(), ending.end());
        xdotool(args);
        RunResult r = end();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("confirmed"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(dir_ / "p.par").size(), 64u);
    }
}

TEST_F(LiveSetup, EscapeOrClosingTheWindowCancels) {
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "WM_DELETE_WINDOW");
        startSetup();
        Window window = shownDialog();
        ASSERT_NE(window, 0u) << "the live window never showed the dialog\n" << readFile(dir_ / "err.txt");
        if (byEscape)
            xdotool({"windowfocus", "--sync", std::to_string(window), "key", "Escape"});
        else
            closeWindow(window);
        RunResult r = end();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("cancelled"), std::string::npos) << r.out;
    }
}

TEST_F(LiveSetup, WithoutADisplayItFailsAndSaysWhy) {
    display_.close();
    kdscan_ = start({kdscanPath(), "setup", "--live"}, ":139.9", dir_.path(), dir_ / "out.txt", dir_ / "err.txt");
    RunResult r = end();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the X display"), std::string::npos) << r.err;
}

}  // namespace
