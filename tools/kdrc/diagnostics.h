/*
 * Errors of the resource compiler.  Every error names the script line it
 * comes from, so that a build log points straight at the text to fix.
 */
#ifndef KDRC_DIAGNOSTICS_H
#define KDRC_DIAGNOSTICS_H

#include <stdexcept>
#include <string>

namespace kdrc {

struct SourceLocation {
    std::string file;
    int line = 0;
};

// Thrown inside the compiler and caught once, at its entry point; the
// message already carries "file:line: ".
class CompileError : public std::runtime_error {
public:
    CompileError(const SourceLocation& where, const std::string& message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message), location(where) {}

    SourceLocation location;
};

}   // namespace kdrc

#endif
