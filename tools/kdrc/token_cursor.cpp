/*
 * Token cursor helpers that report what was expected where.
 */
#include "token_cursor.h"

#include <strings.h>

namespace kdrc {

namespace {

std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::Name: return "'" + token.text + "'";
    case TokenKind::Number: return "number " + std::to_string(token.number);
    case TokenKind::String: return "a string";
    case TokenKind::Punct: return "'" + token.text + "'";
    case TokenKind::End: break;
    }
    return "end of script";
}

}   // namespace

bool TokenCursor::isKeyword(const char* keyword, size_t ahead) const {
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Name && strcasecmp(token.text.c_str(), keyword) == 0;
}

void TokenCursor::expectPunct(const char* text, const char* what) {
    if (!acceptPunct(text))
        throw CompileError(peek().location, std::string("expected ") + what + ", found " + describe(peek()));
}

const Token& TokenCursor::expect(TokenKind kind, const char* what) {
    if (peek().kind != kind)
        throw CompileError(peek().location, std::string("expected ") + what + ", found " + describe(peek()));
    return next();
}

}   // namespace kdrc
