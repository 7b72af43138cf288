/* Finding, reading and writing the saved block. */
#include "saved_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "param_file.h"

namespace host {

namespace {

// A variable counts only when it holds an absolute path. An unset, empty or relative
// XDG_CONFIG_HOME falls through to HOME, and "" tells the callers that neither will do.
std::string configurationDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/kdscan";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config/kdscan";
    return "";
}

// Makes each leading part in turn, since mkdir creates one level only. The search starts at 1 to
// pass over the root slash: "/a/b/c" gives "/a", "/a/b", then "/a/b/c".
bool makeDirectories(const std::string& path, std::string& error) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(error, "cannot make " + part + ": " + std::strerror(errno));
        // Tested after mkdir, because the round without a further slash is the one that makes the
        // full path.
        if (slash == std::string::npos) return true;
    }
}

}   // namespace

std::string savedSettingsPath(const std::string& model) {
    const std::string directory = configurationDirectory();
    return directory.empty() ? "" : directory + "/" + model + ".params";
}

bool loadSavedSettings(const std::string& model, Bytes& block, std::string& error) {
    // Cleared first, so that false with an empty error can mean "nothing saved yet".
    error.clear();
    const std::string path = savedSettingsPath(model);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return false;
    return readParamsFile(path, block, error);
}

bool saveSettings(const std::string& model, const Bytes& block, std::string& error) {
    const std::string path = savedSettingsPath(model);
    if (path.empty()) return fail(error, "no configuration directory: neither XDG_CONFIG_HOME nor HOME is set");
    // The directories must exist before the file is written; if making them fails, the write is
    // not tried and their error stands.
    return makeDirectories(configurationDirectory(), error) && writeParamsFile(path, block, error);
}

}   // namespace host
