/*
 * The script preprocessor: removes comments, follows #include "file",
 * keeps the lines that #if/#ifdef/#ifndef/#elif/#else/#endif select, and
 * records #define/#undef symbols.  Its result is the token stream of the
 * selected lines, each token still knowing its file and line.
 */
#ifndef KDRC_PREPROCESSOR_H
#define KDRC_PREPROCESSOR_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lexer.h"

namespace kdrc {

using SymbolTable = std::map<std::string, int64_t>;

struct PreprocessedScript {
    std::vector<Token> tokens;
    SymbolTable symbols;                  // as they stand at the end of the script
    std::vector<std::string> filesRead;   // the script and every file it included
};

PreprocessedScript preprocessScript(const std::string& path, const SymbolTable& predefined);

}   // namespace kdrc

#endif
