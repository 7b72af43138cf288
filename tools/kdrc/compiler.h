/*
 * One run of the resource compiler: style constants, preprocessing,
 * parsing and code generation, from a script path to the text of the
 * generated C++ source.  Errors arrive as CompileError with file:line.
 */
#ifndef KDRC_COMPILER_H
#define KDRC_COMPILER_H

#include <string>
#include <vector>

#include "preprocessor.h"
#include "resource_model.h"

namespace kdrc {

struct CompileOptions {
    std::string scriptPath;
    std::string styleHeader;                    // the platform header with WS_, BS_, ... constants
    SymbolTable macros;                         // -DNAME[=value] of the command line
    std::string symbol = "kdModuleResources";   // name of the generated table
};

struct CompileResult {
    ResourceModel model;
    std::vector<std::string> filesRead;
    std::string source;
};

CompileResult compileScript(const CompileOptions& options);

}   // namespace kdrc

#endif
