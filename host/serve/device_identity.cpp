/* The UUID file: "<uuid> <model> <device>" per line, replaced atomically. */
#include "device_identity.h"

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

constexpr const char* UuidFileName = "serve-uuids";

bool makeDirectories(const std::string& path) {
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
    std::string contents, line;
    {
        std::ifstream in(file);
        while (std::getline(in, line)) {
            size_t space = line.find(' ');
            if (space != std::string::npos && line.substr(space + 1) == key) return line.substr(0, space);
            contents += line + "\n";
        }
    }
    const std::string uuid = newUuid();
    contents += uuid + " " + key + "\n";
    const std::string temporary = file + ".new";
    bool stored = makeDirectories(directory);
    if (stored) {
        std::ofstream out(temporary, std::ios::trunc);
        out << contents;
        out.close();
        stored = out.good() && rename(temporary.c_str(), file.c_str()) == 0;
    }
    if (!stored) {
        unlink(temporary.c_str());
        warning = "cannot keep the scanner's UUID in " + file + " (" + std::strerror(errno) +
                  "); clients will see a new scanner at the next start";
    }
    return uuid;
}

}   // namespace serve
