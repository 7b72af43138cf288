/* Making and removing the scratch directory. */
#include "scratch_directory.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"

namespace serve {

// The name is built from TMPDIR when that is set and not empty, else from /tmp. path_ is set only
// on success, so after a failure remove() finds nothing to do.
bool ScratchDirectory::create(std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kdscan-serve-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it gets a writable, terminated copy and
    // pattern stays whole for the error text.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return host::fail(error, "cannot create a scratch directory from " + pattern + ": " + std::strerror(errno));
    path_ = name.data();
    return true;
}

void ScratchDirectory::remove() {
    if (path_.empty()) return;
    // Only files the server made live here, directly inside; nothing is followed.
    if (DIR* directory = opendir(path_.c_str())) {
        while (dirent* entry = readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            unlinkat(dirfd(directory), entry->d_name, 0);
        }
        closedir(directory);
    }
    rmdir(path_.c_str());
    // An empty path_ makes the destructor's later call a no-op.
    path_.clear();
}

}   // namespace serve
