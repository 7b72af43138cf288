/*
 * Reads "#define NAME value" lines of a C header.  Values may refer to
 * names defined earlier in it (WS_OVERLAPPEDWINDOW is an | of others).
 */
#include "style_constants.h"

#include <fstream>
#include <regex>

#include "diagnostics.h"
#include "expression.h"
#include "lexer.h"
#include "token_cursor.h"

namespace kdrc {

bool isStyleConstantName(const std::string& name) {
    static const std::regex pattern("(WS|DS|BS|SS|ES|CBS|SBS)_[A-Z0-9_]+|ID(OK|CANCEL|ABORT|RETRY|IGNORE|YES|NO)");
    return std::regex_match(name, pattern);
}

void loadStyleConstants(const std::string& headerPath, SymbolTable& constants) {
    std::ifstream in(headerPath);
    if (!in) throw CompileError(SourceLocation{headerPath, 0}, "cannot open the style constants header");
    static const std::regex define(R"(^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(.*?)\s*(/\*.*)?$)");
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::smatch match;
        if (!std::regex_match(line, match, define) || !isStyleConstantName(match[1])) continue;
        SourceLocation where{headerPath, lineNumber};
        try {
            std::vector<Token> tokens = tokenizeLine(match[2], where);
            TokenCursor cursor(tokens, where);
            NameLookup lookup{[&constants](const Token& t) -> int64_t {
                                  auto found = constants.find(t.text);
                                  if (found == constants.end()) throw CompileError(t.location, "not a constant");
                                  return found->second;
                              },
                              {}};
            int64_t value = evaluateExpression(cursor, lookup);
            if (cursor.atEnd()) constants[match[1]] = value;
        } catch (const CompileError&) {
            // Not a plain constant (a macro call, a cast): not a style name.
        }
    }
    if (constants.count("WS_CHILD") == 0)
        throw CompileError(SourceLocation{headerPath, 0}, "no window style constants found in the header");
}

}   // namespace kdrc
