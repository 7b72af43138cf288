/*
 * Runs programs with posix_spawn in a given directory and returns their exit status and output as
 * a RunResult. A run passes through StreamFiles, which writes the input and picks the output
 * paths, then spawn, waitFor and result(), which reads those files and deletes them. For a
 * ScratchDirectory the stream files share its path as a prefix but lie outside it, so names() does
 * not list them. SimulatorProcess uses the same spawn but keeps its child until destruction. A
 * failed start travels as pid -1 and ends as status -1.
 */
#include "kdscan_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

// The environment with the user's configuration directory beside the run's
// directory (so settings a developer saved never reach a test, and a test's
// stay with it).
std::vector<char*> environmentFor(const std::string& directory, std::string& configuration) {
    // The list holds bare pointers into environ and into configuration, so the caller must keep
    // configuration alive and unchanged until the child has been started.
    std::vector<char*> list;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) list.push_back(*e);
    configuration = "XDG_CONFIG_HOME=" + directory + ".config";
    list.push_back(configuration.data());
    list.push_back(nullptr);
    return list;
}

// Starts program with args, its standard streams on the files given.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
            const std::string& inputFile, const std::string& outFile, const std::string& errFile) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop; a later
    // insertion could move them.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added: the three opens come before the change of directory, so
    // relative stream paths would still be resolved from the test's own directory.
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
#if defined(__GLIBC__)
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
#endif
    std::string configuration;
    std::vector<char*> env = environmentFor(directory, configuration);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno and may leave pid unspecified
    // on failure, hence the reset to -1 that waitFor and the callers test for.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    // Blocks until the child ends and reaps it, so a pid may be waited for once only. A child
    // killed by SIGINT (2) gives 130, as a shell reports it.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard streams of a run live in files beside the run's directory.
struct StreamFiles {
    std::string in, out, err;
    explicit StreamFiles(const std::string& directory, const std::string& input)
        : in(directory + ".in"), out(directory + ".out"), err(directory + ".err") {
        // The temporary stream is closed at the end of this statement, so the input is completely
        // on disk before a child opens it.
        std::ofstream(in, std::ios::binary) << input;
    }
    // Call this once and only after the child has ended: it reads what was written so far and then
    // removes the files.
    RunResult result(int status) const {
        RunResult r;
        r.status = status;
        r.out = readFile(out);
        r.err = readFile(err);
        unlink(in.c_str());
        unlink(out.c_str());
        unlink(err.c_str());
        return r;
    }
};

}   // namespace

ScratchDirectory::ScratchDirectory() {
    char pattern[] = "/tmp/kdscan-host-XXXXXX";
    path_ = mkdtemp(pattern);
}

ScratchDirectory::~ScratchDirectory() {
    // The siblings go too: .config is the child's configuration directory and .sim the simulator's
    // log, which SimulatorProcess leaves behind.
    std::string command = "rm -rf '" + path_ + "' '" + path_ + ".config' '" + path_ + ".sim'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

// Hidden files are listed as well, so a leftover with a leading dot is noticed. The sort is needed
// because readdir promises no order.
std::vector<std::string> ScratchDirectory::names() const {
    std::vector<std::string> list;
    if (DIR* d = opendir(path_.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) list.push_back(e->d_name);
        closedir(d);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// KDSCAN_UNDER_TEST runs the tests against another build's kdscan (an older
// commit's, to see a new test fail there).
std::string kdscanPath() {
    const char* other = std::getenv("KDSCAN_UNDER_TEST");
    // An empty variable counts as unset.
    return other && *other ? other : std::string(KD_BINARY_DIR) + "/bin/kdscan";
}

RunResult runKdscan(const std::string& directory, const std::vector<std::string>& args, const std::string& input) {
    StreamFiles files(directory, input);
    return files.result(waitFor(spawn(kdscanPath(), args, directory, files.in, files.out, files.err)));
}

RunResult runKdscanInterrupted(const std::string& directory, const std::vector<std::string>& args,
                               const std::string& trigger, int signal) {
    return runProgramInterrupted(kdscanPath(), directory, args, trigger, signal);
}

RunResult runProgramInterrupted(const std::string& program, const std::string& directory,
                                const std::vector<std::string>& args, const std::string& trigger, int signal) {
    StreamFiles files(directory, "");
    pid_t pid = spawn(program, args, directory, files.in, files.out, files.err);
    // Polls standard error every 5 ms, at most 6000 times, so for 30 seconds or a little more. If
    // the trigger has not appeared by then no signal is sent, and the final waitFor waits for a
    // normal end.
    for (int i = 0; pid > 0 && i < 6000; ++i) {
        if (readFile(files.err).find(trigger) != std::string::npos) {
            kill(pid, signal);
            break;
        }
        int status = 0;
        // WNOHANG makes this a mere look. Once it returns pid the child is reaped, so this branch
        // must return here instead of reaching waitFor below.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            RunResult r = files.result(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            r.err += "\n(the run ended before the trigger appeared)";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return files.result(waitFor(pid));
}

RunResult runProgram(const std::string& program, const std::string& directory, const std::vector<std::string>& args) {
    StreamFiles files(directory, "");
    return files.result(waitFor(spawn(program, args, directory, files.in, files.out, files.err)));
}

SimulatorProcess::SimulatorProcess(const std::string& directory, const std::vector<std::string>& options,
                                   SimulatorLine line)
    : line_(line), path_(directory + (line == SimulatorLine::Socket ? ".sock" : ".line")), log_(directory + ".sim") {
    std::vector<std::string> args = {line == SimulatorLine::Socket ? "--listen" : "--pty", path_};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = spawn(std::string(KD_BINARY_DIR) + "/bin/kdscan-sim", args, directory, "/dev/null", log_, log_);
    // Waits up to about 10 seconds for the socket or terminal to appear. A timeout is not reported
    // here, so tests check listening() before they connect.
    for (int i = 0; i < 2000 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

SimulatorProcess::~SimulatorProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaping comes before the unlink, so the simulator is gone when its path is removed.
        waitFor(pid_);
    }
    unlink(path_.c_str());
}

bool SimulatorProcess::listening() const {
    struct stat info;
    // stat follows links, so for a pseudo-terminal the link's target is examined and must be a
    // character device.
    if (stat(path_.c_str(), &info) != 0) return false;
    return line_ == SimulatorLine::Socket ? S_ISSOCK(info.st_mode) : S_ISCHR(info.st_mode);
}

std::string SimulatorProcess::log() const { return readFile(log_); }

RunResult runChecker(const std::vector<std::string>& args) {
    std::vector<std::string> words = {std::string(KD_SOURCE_DIR) + "/tests/host/check_image.py"};
    words.insert(words.end(), args.begin(), args.end());
    char pattern[] = "/tmp/kdscan-check-XXXXXX";
    std::string base = mkdtemp(pattern);
    StreamFiles files(base + "/run", "");
    RunResult r = files.result(waitFor(spawn("/usr/bin/python3", words, base, files.in, files.out, files.err)));
    // rmdir removes only an empty directory; the stream files lie inside base this time, and
    // result() has already deleted them.
    rmdir(base.c_str());
    return r;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty, which lets the polling above start before the
    // child has created its error file. On a FIFO this blocks until a writer has come and gone.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
