/* The shared pieces of the fuzz targets (see fuzz_oracle.h). */
#include "fuzz_oracle.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// Empty until scratchDirectory has made one; removeScratch reads the same string to know whether
// there is anything to remove.
std::string& madeDirectory() {
    static std::string directory;
    return directory;
}

void removeScratch() {
    if (madeDirectory().empty()) return;
    std::string command = "rm -rf '" + madeDirectory() + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "fuzz: could not remove %s\n", madeDirectory().c_str());
}

}   // namespace

void fail(const char* file, int line, const std::string& reason) {
    fprintf(stderr, "\n==== oracle: %s (%s:%d)\n", reason.c_str(), file, line);
    // abort need not flush open streams, so the reason is pushed out first.
    fflush(stderr);
    abort();
}

namespace {

std::vector<void (*)()>& shutdownWork() {
    static std::vector<void (*)()> work;
    return work;
}

}   // namespace

void atShutdown(void (*work)()) { shutdownWork().push_back(work); }

void shutDown() {
    // The last registered runs first, so later work is undone before what it was built on. Work
    // must not call atShutdown itself: growing the vector could invalidate this loop's iterators.
    for (auto work = shutdownWork().rbegin(); work != shutdownWork().rend(); ++work) (*work)();
    shutdownWork().clear();
}

void trace(const std::string& line) {
    static const bool on = getenv("KD_FUZZ_TRACE") != nullptr && getenv("KD_FUZZ_TRACE")[0] == '1';
    if (on) fprintf(stderr, "trace: %s\n", line.c_str());
}

const std::string& scratchDirectory() {
    std::string& directory = madeDirectory();
    if (directory.empty()) {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kd-fuzz-XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) fail(__FILE__, __LINE__, "cannot make a scratch directory");
        directory = name.data();
        // Registered after the static string was constructed, so the handler runs before that
        // string is destroyed.
        atexit(removeScratch);
    }
    return directory;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, just like an empty one; fileExists tells them
    // apart.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) fail(__FILE__, __LINE__, "cannot write " + path);
}

}   // namespace fuzz
