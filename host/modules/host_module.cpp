/* Finding and loading kdscan's own modules. */
#include "host_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

namespace host {

namespace {

std::mutex loading;
std::map<std::string, void*> loaded;   // by module name; never closed

}  // namespace

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : exe.substr(0, slash);
}

void* hostModuleEntry(const char* module, const char* entry, std::string& error) {
    std::lock_guard<std::mutex> lock(loading);
    void*& handle = loaded[module];
    if (!handle) {
        // bin/'s parent, so that the places named in a message are plain paths
        const std::string here = executableDirectory();
        const size_t slash = here.rfind('/');
        const std::string prefix = slash == std::string::npos ? here + "/.." : here.substr(0, slash);
        std::string looked;
        for (const std::string& directory : {prefix + "/lib/kdscan", prefix + "/lib"}) {
            const std::string file = directory + "/" + module + ".so";
            looked += (looked.empty() ? "" : ", ") + file;
            if (access(file.c_str(), R_OK) != 0) continue;
            handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) return error = std::string("cannot load kdscan's module ") + module + ": " + dlerror(), nullptr;
            break;
        }
        if (!handle) return error = std::string("kdscan's module ") + module + " is not installed (looked for " + looked + ")", nullptr;
    }
    void* address = dlsym(handle, entry);
    if (!address) error = std::string("kdscan's module ") + module + " has no " + entry + "; it does not belong to this kdscan";
    return address;
}

}  // namespace host
