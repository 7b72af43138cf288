/*
 * Running the built kdscan as a user does, in a fresh directory, and reading
 * what it left there.
 */
#ifndef TESTS_HOST_KDSCAN_RUN_H
#define TESTS_HOST_KDSCAN_RUN_H

#include <string>
#include <vector>

struct RunResult {
    int status = -1;   // exit status, or 128 + signal
    std::string out, err;
};

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const;   // sorted

private:
    std::string path_;
};

std::string kdscanPath();
// kdscan with the arguments, in `directory`, standard input from `input`.
RunResult runKdscan(const std::string& directory, const std::vector<std::string>& args, const std::string& input = "");
// As runKdscan, but sends `signal` once standard error contains `trigger`.
RunResult runKdscanInterrupted(const std::string& directory, const std::vector<std::string>& args,
                               const std::string& trigger, int signal = 2);
// A program other than kdscan, run the same way.
RunResult runProgram(const std::string& program, const std::string& directory, const std::vector<std::string>& args);
RunResult runProgramInterrupted(const std::string& program, const std::string& directory,
                                const std::vector<std::string>& args, const std::string& trigger, int signal);

// kdscan-sim serving one scanner beside `directory` while the object lives:
// on a socket, or on a pseudo-terminal (a serial line) whose link device() names.
enum class SimulatorLine { Socket, PseudoTerminal };
class SimulatorProcess {
public:
    SimulatorProcess(const std::string& directory, const std::vector<std::string>& options,
                     SimulatorLine line = SimulatorLine::Socket);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    bool listening() const;
    std::string device() const { return line_ == SimulatorLine::Socket ? "unix:" + path_ : path_; }
    std::string log() const;   // what it said on standard error so far

private:
    SimulatorLine line_;
    std::string path_, log_;
    int pid_ = -1;
};
// The independent reader: Debian's python3 with Pillow on tests/host/check_image.py.
RunResult runChecker(const std::vector<std::string>& args);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

#endif
