/*
 * A virtual X server of the test's own (Xvfb choosing a free display number)
 * with the test's connection to it, and what the tests do there as a person
 * at the screen would: find a window by its title, read its pixels, press
 * keys and buttons through XTest.
 */
#ifndef TESTS_GUI_X_SERVER_H
#define TESTS_GUI_X_SERVER_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break headers included after it.
#include <X11/Xlib.h>

namespace gui_test {

using Clock = std::chrono::steady_clock;

bool onPath(const std::string& program);
// Starts a program with the test's environment, DISPLAY set to `display`
// (unset when empty); output to the files given, `extraFd` (when given) as
// its descriptor 3.
pid_t startProgram(const std::vector<std::string>& words, const std::string& display, const std::string& directory,
                   const std::string& outFile, const std::string& errFile, int extraFd = -1);
// The exit status, or 128 + signal; a process still running at the deadline is killed.
int finishProgram(pid_t pid, Clock::duration timeout);
bool waitUntil(const std::function<bool()>& ready, Clock::duration timeout);

class XServer {
public:
    ~XServer() { close(); }
    // screen: "WIDTHxHEIGHTxDEPTH"; dpi 0: the server's default.
    bool open(const std::string& scratch, const std::string& screen = "1024x768x24", int dpi = 0);
    void close();
    const std::string& name() const { return name_; }
    Display* connection() const { return connection_; }

    // The top-level window with that title, 0 when none.
    Window windowNamed(const std::string& title) const;
    std::string titleOf(Window window) const;
    // One pixel of a window as 0xRRGGBB (24-bit true colour).
    unsigned long pixel(Window window, int x, int y) const;
    // The pixels of a rectangle of a window, row by row (empty when it cannot be read).
    std::vector<unsigned long> pixels(Window window, int x, int y, int width, int height) const;
    // The number of different colours in a window (stops counting at `enough`).
    size_t colours(Window window, size_t enough) const;
    // Saves a window's pixels as PNG (through Pillow, as a person's screenshot tool would).
    bool savePng(Window window, const std::string& path) const;

    // Input as from the keyboard and mouse (XTest), flushed to the server.
    void moveTo(int x, int y) const;
    void button(unsigned number, bool press) const;
    void click(unsigned number) const;
    void key(const char* keysymName, bool press) const;
    void tap(const char* keysymName) const;
    // Types letters, digits and '.', as tapped keys.
    void type(const std::string& text) const;
    // A press with Alt held (a mnemonic).
    void altTap(const char* keysymName) const;
    // The window manager's close button: WM_DELETE_WINDOW sent to the window.
    void closeWindow(Window window) const;

private:
    pid_t server_ = -1;
    std::string name_;
    Display* connection_ = nullptr;
};

}   // namespace gui_test

#endif
