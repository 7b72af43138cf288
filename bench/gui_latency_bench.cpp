/*
 * Benchmark of kdscan gui on a virtual X server of its own (not part of the
 * test run): how long from an input event to the changed pixels in the
 * window, and how much of a core the program uses while it waits.
 *
 *   gui_latency_bench [--rounds N] [--idle SECONDS]
 *
 * - A button click: the two radio buttons of the setup dialog's colour
 *   sequence clicked in turn; the time from the click sent (XTest, flushed)
 *   to the first read of the window in which the chosen button shows its dot.
 * - A drag step: the preview's frame dragged by its left handle, one step of
 *   3 pixels at a time; the time from the motion sent to the frame drawn at
 *   its new place.
 * - Idle: the processor time (user + system, /proc) of the kdscan process
 *   over the wait, with the main window alone and with the setup dialog open.
 * Medians and the 90th percentile of the rounds, with the targets.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/kdscan_run.h"
#include "x_server.h"

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

// The KD-7310's host window and setup dialog at scale 1 (as the workflow test finds them).
constexpr int FileX = 25, MenuY = 31, ItemX = 60, SetupItemY = 53 + 5 * 18;
struct Spot {
    int x, y;
};
constexpr Spot LineSequential{170, 245}, PageSequential{264, 245};
constexpr Spot LeftHandle{409, 225};
constexpr int DotHalf = 3;   // the radio button's dot: a square this far around its centre

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    double median = 0, p90 = 0;
    size_t rounds = 0;
};

Figures figuresOf(std::vector<double> samples) {
    Figures f;
    f.rounds = samples.size();
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    f.median = samples[samples.size() / 2];
    f.p90 = samples[std::min(samples.size() - 1, samples.size() * 9 / 10)];
    return f;
}

// Ticks of processor time (user + system) the process has used.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return utime + stime;
}

double idlePercent(pid_t pid, int seconds) {
    long before = cpuTicks(pid);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    long after = cpuTicks(pid);
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed;
}

class Bench {
public:
    bool start(const ScratchDirectory& dir) {
        if (!server_.open(dir.path())) return fail("no Xvfb display could be started");
        pid_ = startProgram({kdscanPath(), "gui", "--model", "KD-7310", "--scale", "1"}, server_.name(), dir.path(),
                            dir / "out.txt", dir / "err.txt", true);
        if (!waitUntil(
                [&] {
                    return (window_ = server_.windowNamed("kdscan - KD-7310")) != 0 && server_.colours(window_, 4) >= 4;
                },
                20s))
            return fail("kdscan gui did not show its window: " + readFile(dir / "err.txt"));
        std::this_thread::sleep_for(1s);
        return true;
    }

    void stop() {
        if (window_) server_.closeWindow(window_);
        if (pid_ > 0) finishProgram(pid_, 10s);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }

    bool openSetup() {
        return changesArea(
            {100, 100, 200, 100},
            [&] {
                server_.moveTo(FileX, MenuY);
                server_.click(1);
                std::this_thread::sleep_for(200ms);
                server_.moveTo(ItemX, SetupItemY);
                server_.click(1);
            },
            "the setup dialog did not open");
    }

    // Click one radio button after the other; the time until the clicked one shows its dot.
    std::vector<double> clickRounds(int rounds) {
        std::vector<double> samples;
        for (int i = 0; i < rounds; ++i) {
            const Spot& target = i % 2 == 0 ? PageSequential : LineSequential;
            std::vector<unsigned long> before = dotAt(target);
            server_.moveTo(target.x, target.y);
            std::this_thread::sleep_for(30ms);
            double ms = timeToChange([&] { server_.click(1); }, [&] { return dotAt(target) != before; });
            if (ms < 0) {
                std::fprintf(stderr, "benchmark: a click on the radio button changed nothing\n");
                break;
            }
            samples.push_back(ms);
            std::this_thread::sleep_for(60ms);
        }
        return samples;
    }

    bool preview() {
        return changesArea(
            {412, 84, 200, 270}, [&] { server_.altTap("p"); }, "the preview did not appear");
    }

    // The left handle dragged 3 pixels a step, right and back; the time until the frame moved.
    std::vector<double> dragRounds(int rounds) {
        std::vector<double> samples;
        int x = LeftHandle.x;
        server_.moveTo(x, LeftHandle.y);
        server_.button(1, true);
        std::this_thread::sleep_for(100ms);
        for (int i = 0; i < rounds; ++i) {
            int next = x + ((i / 20) % 2 == 0 ? 3 : -3);
            std::vector<unsigned long> before = frameRow();
            double ms = timeToChange([&] { server_.moveTo(next, LeftHandle.y); }, [&] { return frameRow() != before; });
            if (ms < 0) {
                std::fprintf(stderr, "benchmark: a drag step did not move the frame\n");
                break;
            }
            samples.push_back(ms);
            x = next;
            std::this_thread::sleep_for(30ms);
        }
        server_.button(1, false);
        return samples;
    }

private:
    bool fail(const std::string& why) {
        std::fprintf(stderr, "benchmark: %s\n", why.c_str());
        return false;
    }

    struct Area {
        int x, y, width, height;
    };
    // Sends the input and waits until the area of the window changes, then a
    // moment more for the screen to settle; false (said) when it does not change.
    bool changesArea(const Area& a, const std::function<void()>& send, const char* failure) {
        auto read = [&] { return server_.pixels(window_, a.x, a.y, a.width, a.height); };
        std::vector<unsigned long> before = read();
        send();
        if (!waitUntil([&] { return read() != before; }, 20s)) return fail(failure);
        std::this_thread::sleep_for(1500ms);
        return true;
    }

    std::vector<unsigned long> dotAt(const Spot& s) const {
        return server_.pixels(window_, s.x - DotHalf, s.y - DotHalf, 2 * DotHalf + 1, 2 * DotHalf + 1);
    }
    // A row across the frame's left edge, above the handle (the handle itself stays under the pointer).
    std::vector<unsigned long> frameRow() const { return server_.pixels(window_, LeftHandle.x - 2, 150, 90, 1); }

    // Sends the input, then reads the window as fast as the server answers
    // until `done`: the milliseconds in between, negative after a second without.
    template <typename Send, typename Done>
    double timeToChange(Send send, Done done) {
        auto sent = Clock::now();
        send();
        for (auto deadline = sent + 1s; Clock::now() < deadline;)
            if (done()) return milliseconds(Clock::now() - sent);
        return -1;
    }

    XServer server_;
    pid_t pid_ = -1;
    Window window_ = 0;
};

}   // namespace

int main(int argc, char** argv) {
    int rounds = 60, idleSeconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--idle") == 0)
            idleSeconds = std::atoi(argv[i + 1]);
    }
    if (!onPath("Xvfb")) {
        std::fprintf(stderr, "benchmark: Xvfb is needed (Debian: xvfb)\n");
        return 1;
    }
    ScratchDirectory dir;
    Bench bench;
    if (!bench.start(dir)) return 1;
    double idleMain = idlePercent(bench.pid(), idleSeconds);
    if (!bench.openSetup()) return 1;
    double idleSetup = idlePercent(bench.pid(), idleSeconds);
    Figures click = figuresOf(bench.clickRounds(rounds));
    if (!bench.preview()) return 1;
    Figures drag = figuresOf(bench.dragRounds(rounds));
    bench.stop();

    auto line = [](const char* what, const Figures& f) {
        std::printf("%-38s median %6.2f ms  p90 %6.2f ms  of %3zu  (target: median under 16 ms: %s)\n", what, f.median,
                    f.p90, f.rounds, f.rounds > 0 && f.median < 16 ? "met" : "MISSED");
    };
    line("click on a radio button to its dot", click);
    line("drag step of the preview's frame", drag);
    std::printf("%-38s %6.2f %% of a core over %d s  (target under 0.5 %%: %s)\n", "idle, the main window", idleMain,
                idleSeconds, idleMain < 0.5 ? "met" : "MISSED");
    std::printf("%-38s %6.2f %% of a core over %d s  (target under 0.5 %%: %s)\n", "idle, the setup dialog open",
                idleSetup, idleSeconds, idleSetup < 0.5 ? "met" : "MISSED");
    return 0;
}
