/*
 * Tokens of a resource script line: names, numbers, string literals (with
 * their escapes already resolved, still UTF-8) and operator punctuation.
 */
#ifndef KDRC_LEXER_H
#define KDRC_LEXER_H

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace kdrc {

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // name, punctuation, or the string's UTF-8 value
    int64_t number = 0;
    SourceLocation location;
};

// Splits one line (comments already removed) into tokens.
std::vector<Token> tokenizeLine(const std::string& line, const SourceLocation& where);

}   // namespace kdrc

#endif
