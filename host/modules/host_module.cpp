/* Finding and loading kdscan's own modules. */
#include "host_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

#include "failure.h"

namespace host {

namespace {

// Held through the whole of hostModuleEntry, so two threads that want the same module cannot both
// load it or change the map together.
std::mutex loading;
std::map<std::string, void*> loaded;   // by module name; never closed

// Works on the text alone: "/usr/bin" gives "/usr", "/bin" gives "/", and a path without a slash,
// such as ".", gives "./..".
std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path + "/.." : slash == 0 ? "/" : path.substr(0, slash);
}

// The directory of the running program ("." when it cannot be told).
std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink writes no terminator, so the string is built from the length it returned.
    return parentOf(std::string(path, static_cast<size_t>(n)));
}

}   // namespace

// Two steps up from the program file: /opt/k/bin/kdscan, then /opt/k/bin, then /opt/k.
std::string installPrefix() { return parentOf(executableDirectory()); }

void* hostModuleEntry(const char* module, const char* entry, std::string& error) {
    std::lock_guard<std::mutex> lock(loading);
    void*& handle = loaded[module];
    if (!handle) {
        const std::string prefix = installPrefix();
        std::string looked;
        for (const std::string& directory : {prefix + "/lib/kdscan", prefix + "/lib"}) {
            const std::string file = directory + "/" + module + ".so";
            looked += (looked.empty() ? "" : ", ") + file;
            if (access(file.c_str(), R_OK) != 0) continue;
            handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return failNull(error, std::string("cannot load kdscan's module ") + module + ": " + dlerror());
            break;
        }
        if (!handle)
            return failNull(error,
                            std::string("kdscan's module ") + module + " is not installed (looked for " + looked + ")");
    }
    void* address = dlsym(handle, entry);
    if (!address)
        error = std::string("kdscan's module ") + module + " has no " + entry + "; it does not belong to this kdscan";
    return address;
}

}   // namespace host
