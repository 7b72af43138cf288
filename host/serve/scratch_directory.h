/*
 * The server's private scratch directory: made with mode 0700 under the
 * temporary directory, holding only the pages being scanned and converted,
 * and removed with everything in it when the server ends (also on SIGTERM,
 * which the serve command turns into an orderly end).
 */
#ifndef HOST_SERVE_SCRATCH_DIRECTORY_H
#define HOST_SERVE_SCRATCH_DIRECTORY_H

#include <string>

namespace serve {

class ScratchDirectory {
public:
    ScratchDirectory() = default;
    ~ScratchDirectory() { remove(); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool create(std::string& error);
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}   // namespace serve

#endif
