/* Parameter blocks in files of their own, written whole or not at all. */
#include "param_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "failure.h"
#include "page_placement.h"

namespace host {

// Loads and saves a parameter block as a bare file of params::Size bytes, with no header around
// it. Reading fills the caller's block only once the size has proved right, so a failure leaves it
// unchanged. Saving goes through planDestination, a scratch file and placeScratch, in that order.
bool readParamsFile(const std::string& path, Bytes& block, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot read the parameter file " + path + ": " + std::strerror(errno));
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != params::Size)
        return fail(error,
                    path + " is not a parameter block: it has " + std::to_string(bytes.size()) + " bytes, not 64");
    block = bytes;
    return true;
}

bool writeParamsFile(const std::string& path, const Bytes& block, std::string& error, bool replaceWriteProtected) {
    // Locals are destroyed in reverse order, so the scratch file goes before the private directory
    // that may hold it.
    PrivateDirectory privateDirectory;
    Destination destination;
    ScratchFile scratch;
    // planDestination takes an empty path to mean the descriptor, which is -1 here.
    if (path.empty()) return fail(error, "no file name for the parameter block");
    if (!planDestination(path, -1, privateDirectory, destination, error, replaceWriteProtected) ||
        !scratch.create(destination.scratchDirectory, error))
        return fail(error, "cannot save the parameter block to " + path + ": " + error);
    const ssize_t written = write(scratch.fd(), block.data(), block.size());
    // There is no retry: a short write counts as failure, before the destination is touched.
    if (written != static_cast<ssize_t>(block.size()))
        return fail(error, "cannot save the parameter block to " + path + ": " +
                               (written < 0 ? std::strerror(errno) : "the disk took only part of it"));
    if (!placeScratch(scratch, destination, nullptr, error))
        return fail(error, "cannot save the parameter block to " + path + ": " + error);
    return true;
}

}   // namespace host
