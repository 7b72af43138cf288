/*
 * The compiler's pipeline.  Style constants are handed to the
 * preprocessor as predefined names, so a script that redefines one with
 * another value is stopped at its own #define line, and #ifdef sees them.
 */
#include "compiler.h"

#include <cctype>

#include "emitter.h"
#include "parser.h"
#include "style_constants.h"

namespace kdrc {

namespace {

bool isIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}   // namespace

CompileResult compileScript(const CompileOptions& options) {
    if (!isIdentifier(options.symbol))
        throw CompileError(SourceLocation{"command line", 0}, "'" + options.symbol + "' is not a C++ name");
    SymbolTable predefined;
    loadStyleConstants(options.styleHeader, predefined);
    for (const auto& [name, value] : options.macros) {
        auto existing = predefined.find(name);
        if (existing != predefined.end() && existing->second != value)
            throw CompileError(SourceLocation{"command line", 0}, "-D" + name + " redefines a style constant");
        predefined[name] = value;
    }

    PreprocessedScript script = preprocessScript(options.scriptPath, predefined);
    CompileResult result;
    result.model = parseScript(script.tokens, script.symbols, SourceLocation{options.scriptPath, 0});
    result.filesRead = std::move(script.filesRead);
    result.source = emitResourceTable(result.model, options.scriptPath, options.symbol);
    return result;
}

}   // namespace kdrc
