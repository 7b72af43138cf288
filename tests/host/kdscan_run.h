/*
 * Running the built kdscan as a user does, in a fresh directory, and reading
 * what it left there.
 */
#ifndef TESTS_HOST_KDSCAN_RUN_H
#define TESTS_HOST_KDSCAN_RUN_H

#include <string>
#include <vector>

struct RunResult {
    int status = -1;       // exit status, or 128 + signal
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
// kdscan with the arguments, in `directory`, without the test environment's
// KD_TESTING, standard input from `input`.
RunResult runKdscan(const std::string& directory, const std::vector<std::string>& args, const std::string& input = "");
// As runKdscan, but sends SIGINT once standard error contains `trigger`.
RunResult runKdscanInterrupted(const std::string& directory, const std::vector<std::string>& args,
                               const std::string& trigger);
// The independent reader: Debian's python3 with Pillow on tests/host/check_image.py.
RunResult runChecker(const std::vector<std::string>& args);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

#endif
