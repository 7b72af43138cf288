/*
 * A read position in a token sequence, shared by the directive evaluator
 * and the statement parser.  Reading past the end yields an End token that
 * carries the location of the last real one, so errors still point at a line.
 */
#ifndef KDRC_TOKEN_CURSOR_H
#define KDRC_TOKEN_CURSOR_H

#include <string>
#include <vector>

#include "lexer.h"

namespace kdrc {

class TokenCursor {
public:
    TokenCursor(const std::vector<Token>& tokens, const SourceLocation& endLocation) : tokens_(tokens) {
        end_.location = tokens.empty() ? endLocation : tokens.back().location;
    }

    const Token& peek(size_t ahead = 0) const {
        return position_ + ahead < tokens_.size() ? tokens_[position_ + ahead] : end_;
    }
    const Token& next() {
        const Token& token = peek();
        if (position_ < tokens_.size()) ++position_;
        return token;
    }
    bool atEnd() const { return position_ >= tokens_.size(); }

    bool isPunct(const char* text, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Punct && peek(ahead).text == text;
    }
    // Case-insensitive, as the old resource compilers read their keywords.
    bool isKeyword(const char* keyword, size_t ahead = 0) const;

    bool acceptPunct(const char* text) {
        if (!isPunct(text)) return false;
        next();
        return true;
    }
    void expectPunct(const char* text, const char* what);
    const Token& expect(TokenKind kind, const char* what);

private:
    const std::vector<Token>& tokens_;
    size_t position_ = 0;
    Token end_;
};

}   // namespace kdrc

#endif
