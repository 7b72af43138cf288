/* Stop signals and the next-page prompt. */
#include "terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "scratch_files.h"

namespace host {

namespace {

volatile sig_atomic_t caught = 0;
bool watchStandardOutput = false;
std::chrono::steady_clock::time_point lastOutputCheck;

void onStopSignal(int signal) {
    if (caught != 0) {
        // Asked twice: no waiting for the driver any more.
        removeScratchNow();
        _exit(128 + caught);
    }
    caught = signal;
}

// A pipe or socket on standard output whose reader has gone away.
bool standardOutputClosed() {
    if (!watchStandardOutput) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastOutputCheck < std::chrono::milliseconds(20)) return false;
    lastOutputCheck = now;
    pollfd out = {STDOUT_FILENO, 0, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

}   // namespace

void installStopSignals() {
    struct stat info;
    watchStandardOutput = fstat(STDOUT_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old = {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN && signal != SIGPIPE) continue;
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a read waiting at the prompt returns with EINTR.
        action.sa_flags = 0;
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() {
    if (caught == 0 && standardOutputClosed()) caught = SIGPIPE;
    return caught;
}

bool stopRequested() { return stopSignal() != 0; }

bool askForNextPage(FILE* prompts, long page, long count) {
    if (count > 0)
        fprintf(prompts, "Place page %ld of %ld on the scanner and press Enter (q and Enter to stop): ", page, count);
    else
        fprintf(prompts, "Place page %ld on the scanner and press Enter (q and Enter to stop): ", page);
    fflush(prompts);
    std::string line;
    for (;;) {
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            if (stopRequested()) {
                fputc('\n', prompts);
                return false;
            }
            continue;
        }
        if (n <= 0) {
            if (line.empty()) return false;   // end of input: no one to place a page
            break;
        }
        if (c == '\n') break;
        line += c;
    }
    const size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || (line[first] != 'q' && line[first] != 'Q');
}

}   // namespace host
