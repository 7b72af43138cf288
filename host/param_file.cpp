/*
 * Loads and stores a scan parameter block as a bare binary file, checking only its length on
 * reading and never the values in it.
 */
#include "param_file.h"

#include <fstream>
#include <iterator>

namespace host {

bool readParamsFile(const std::string& path, Bytes& block, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot read the parameter file " + path, false;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != params::Size)
        return error = path + " is not a parameter block: it has " + std::to_string(bytes.size()) + " bytes, not 64", false;
    // Assigned only after the length check, so a failed read leaves the caller's block as it was.
    block = bytes;
    return true;
}

bool writeParamsFile(const std::string& path, const Bytes& block, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // If the open failed, this write does nothing and the check below reports it.
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (file.good()) return true;
    error = "cannot write the parameter block to " + path;
    return false;
}

}  // namespace host
