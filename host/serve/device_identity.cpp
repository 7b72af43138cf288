/* The UUID file: "<uuid> <model> <device>" per line, replaced atomically under a lock. */
#include "device_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "job_manager.h"

namespace serve {

namespace {

// Looks up a model and device pair in a small text file and returns the UUID stored there, adding
// a line with a new one when the pair is missing. The lookup and the rewrite happen under one
// exclusive lock. Each failure path still returns a usable UUID and fills the warning.
constexpr const char* UuidFileName = "serve-uuids";

bool makeDirectories(const std::string& path) {
    // The search starts at 1 to skip the root slash. "/home/u/.local" tries "/home", "/home/u",
    // then the whole path, where npos makes substr take everything.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Device texts are one line; anything that would break the line format is replaced.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

}   // namespace

std::string stateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::string(state) + "/kdscan";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/kdscan";
}

std::string deviceUuid(const std::string& model, const std::string& device, std::string& warning) {
    const std::string directory = stateDirectory();
    const std::string file = directory + "/" + UuidFileName;
    const std::string key = model + " " + oneLine(device);
    const std::string uuid = newUuid();
    auto cannotKeep = [&](const std::string& why) {
        warning = "cannot keep the scanner's UUID in " + file + " (" + why +
                  "); clients will see a new scanner at the next start";
        return uuid;
    };
    if (!makeDirectories(directory)) return cannotKeep(std::strerror(errno));
    // Servers started together each read and extend the file under this lock, so none drops another's line.
    const int lock = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock sits on its own file because the rename below replaces the data file, and a lock on
    // a replaced file would not hold off a process opening the new one.
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        const std::string why = std::strerror(errno);
        if (lock >= 0) close(lock);
        return cannotKeep(why);
    }
    std::string contents, line, found;
    {
        std::ifstream in(file);
        while (found.empty() && std::getline(in, line)) {
            // Only the first space separates, since the key itself holds spaces. The loop stops at
            // a match, so contents is complete only when nothing was found, the one case that uses
            // it.
            size_t space = line.find(' ');
            if (space != std::string::npos && line.substr(space + 1) == key) found = line.substr(0, space);
            contents += line + "\n";
        }
    }
    if (!found.empty()) {
        close(lock);
        return found;
    }
    contents += uuid + " " + key + "\n";
    std::string temporary = file + ".XXXXXX";
    const int out = mkostemp(&temporary[0], O_CLOEXEC);
    bool stored = out >= 0;
    for (size_t done = 0; stored && done < contents.size();) {
        const ssize_t n = write(out, contents.data() + done, contents.size() - done);
        stored = n > 0;
        done += stored ? static_cast<size_t>(n) : 0;
    }
    // Flushed before the rename, so that a crash cannot leave the final name on unwritten data.
    stored = stored && fsync(out) == 0;
    if (out >= 0 && close(out) != 0) stored = false;
    stored = stored && rename(temporary.c_str(), file.c_str()) == 0;
    // Taken before unlink and close, which may change errno.
    const std::string why = std::strerror(errno);
    if (!stored && out >= 0) unlink(temporary.c_str());
    close(lock);
    if (!stored) return cannotKeep(why);
    return uuid;
}

}   // namespace serve
