/* The test's virtual X server, its programs and its input. */
#include "x_server.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

// Runs the tests' programs and plays the user's side of X: it starts a virtual server, finds and
// captures windows on it and fakes mouse and keyboard input. XServer::open comes first, since the
// window and input methods use its connection without checking it; XServer::close ends the
// connection and then the server. A process from startProgram has to be reaped with finishProgram.
// The input methods finish with XSync, so the server has handled a request before the next call is
// made.
extern char** environ;

namespace gui_test {

using namespace std::chrono_literals;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    // For "a:b" the rounds start at 0 and 2; the last one sets start to 4, past the size of 3, and
    // the loop ends.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        if (access((rest.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Gives the process id, or -1 if the program could not be started. The first word is the program,
// looked up on PATH, so words must not be empty.
pid_t startProgram(const std::vector<std::string>& words, const std::string& display, const std::string& directory,
                   const std::string& outFile, const std::string& errFile, int extraFd) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The inherited DISPLAY is dropped, so an empty display argument means none at all, and a
        // given one is not there twice.
        if (std::strncmp(*e, "DISPLAY=", 8) == 0) continue;
        env.push_back(*e);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<std::string> argvWords = words;
    std::vector<char*> argv, envp;
    // The pointers go into the strings' own buffers, so both string lists must be complete first
    // and live until the spawn; a later push_back could move them.
    for (std::string& w : argvWords) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child gets this descriptor as number 3, whatever its number is here.
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    // The actions run in the order they were added: relative output file names are therefore
    // resolved against the caller's directory, not this one.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Gives the exit status, or 128 plus the signal's number: a program killed at the time-out gives
// 128 + 9 = 137.
int finishProgram(pid_t pid, Clock::duration timeout) {
    auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG, so the killed process is reaped and status holds its signal.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitUntil(const std::function<bool()>& ready, Clock::duration timeout) {
    for (auto deadline = Clock::now() + timeout; Clock::now() < deadline; std::this_thread::sleep_for(20ms))
        if (ready()) return true;
    // Asks once more, so a change during the last sleep still counts, and a time-out of zero asks
    // at least once.
    return ready();
}

bool XServer::open(const std::string& scratch, const std::string& screen, int dpi) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    // With -displayfd the server picks a free display itself and writes its number to descriptor 3
    // once it is ready, so no number has to be guessed.
    std::vector<std::string> words = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    if (dpi > 0) words.insert(words.end(), {"-dpi", std::to_string(dpi)});
    server_ = startProgram(words, "", scratch, scratch + "/xvfb.out", scratch + "/xvfb.err", pipeEnds[1]);
    ::close(pipeEnds[1]);
    std::string number;
    // This process has closed its writing end, so a server that dies at once gives end of file
    // instead of a long wait. Each character may take up to 10 seconds; "12" and a line feed lead
    // to the name ":12".
    pollfd watch{pipeEnds[0], POLLIN, 0};
    char c = 0;
    while (poll(&watch, 1, 10000) == 1 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeEnds[0]);
    if (server_ < 0 || number.empty()) return false;
    name_ = ":" + number;
    connection_ = XOpenDisplay(name_.c_str());
    // A capture of a window that is not mapped yet, or already going, fails
    // with BadMatch; Xlib's default handler would end the test process.  The
    // capture then gives no image and the test's wait goes on.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return connection_ != nullptr;
}

void XServer::close() {
    // The connection goes before the server, because Xlib ends the process when it finds its
    // server gone. The resets below make a second call harmless.
    if (connection_) XCloseDisplay(connection_);
    connection_ = nullptr;
    if (server_ > 0) {
        kill(server_, SIGTERM);
        finishProgram(server_, 5s);
    }
    server_ = -1;
}

Window XServer::windowNamed(const std::string& title) const {
    // Only direct children of the root are looked at, which is where top-level windows are as long
    // as no window manager puts them into frames.
    Window root = DefaultRootWindow(connection_), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(connection_, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(connection_, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

std::string XServer::titleOf(Window window) const {
    char* name = nullptr;
    std::string title;
    if (XFetchName(connection_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Values come row by row, so the pixel at column c and row r is at r * width + c. A failed capture
// gives an empty list.
std::vector<unsigned long> XServer::pixels(Window window, int x, int y, int width, int height) const {
    std::vector<unsigned long> values;
    XImage* image = XGetImage(connection_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return values;
    values.reserve(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) values.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return values;
}

unsigned long XServer::pixel(Window window, int x, int y) const {
    XImage* image = XGetImage(connection_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // No colour can equal this value, as real ones are masked to 24 bits, so a polling test just
    // goes on.
    if (!image) return ~0ul;
    unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

size_t XServer::colours(Window window, size_t enough) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(connection_, window, &a)) return 0;
    XImage* image = XGetImage(connection_, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return 0;
    std::set<unsigned long> seen;
    // Only every second pixel each way is looked at, and counting stops at enough, so the result
    // is a lower bound and not the exact number of colours.
    for (int y = 0; y < a.height && seen.size() < enough; y += 2)
        for (int x = 0; x < a.width && seen.size() < enough; x += 2) seen.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return seen.size();
}

bool XServer::savePng(Window window, const std::string& path) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(connection_, window, &a)) return false;
    XImage* image = XGetImage(connection_, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // No error handlers were given, so a libpng error jumps back to this setjmp with a nonzero
    // value; ok becomes false and control goes on to the cleanup. The order of the conditions
    // keeps setjmp from being reached without a png structure.
    bool ok = file && png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(a.width), static_cast<png_uint_32>(a.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(a.width) * 3);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                // The casts keep the low 8 bits: 0x12AB34 gives 0x12, 0xAB and 0x34.
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after an error; its own failure, such as
    // a full disk, also makes the result false.
    if (file) ok = std::fclose(file) == 0 && ok;
    XDestroyImage(image);
    return ok;
}

void XServer::moveTo(int x, int y) const {
    XTestFakeMotionEvent(connection_, DefaultScreen(connection_), x, y, CurrentTime);
    XSync(connection_, False);
}

void XServer::button(unsigned number, bool press) const {
    XTestFakeButtonEvent(connection_, number, press ? True : False, CurrentTime);
    XSync(connection_, False);
}

void XServer::click(unsigned number) const {
    button(number, true);
    button(number, false);
}

void XServer::key(const char* keysymName, bool press) const {
    // The name is X's own for the key, such as "Right" or "Shift_L". Only the key itself is
    // pressed, so a capital letter needs Shift held by the caller.
    KeyCode code = XKeysymToKeycode(connection_, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(connection_, code, press ? True : False, CurrentTime);
    XSync(connection_, False);
}

void XServer::tap(const char* keysymName) const {
    key(keysymName, true);
    key(keysymName, false);
}

void XServer::type(const std::string& text) const {
    for (char c : text) {
        // For letters and digits the character is its own keysym name; punctuation has names in
        // words, of which only the full stop is translated here.
        const std::string name = c == '.' ? "period" : std::string(1, c);
        tap(name.c_str());
    }
}

void XServer::altTap(const char* keysymName) const {
    key("Alt_L", true);
    tap(keysymName);
    key("Alt_L", false);
}

// Sends the message a window manager sends when the user closes a window. The window is not
// destroyed by it; its program decides what to do.
void XServer::closeWindow(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    // With no event mask the event goes to the client that created the window.
    XSendEvent(connection_, window, False, NoEventMask, &event);
    XSync(connection_, False);
}

}   // namespace gui_test
