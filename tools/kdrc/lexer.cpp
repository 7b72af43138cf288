/*
 * The script's lexical rules: C-like names and numbers (decimal or 0x hex,
 * with an ignored L/U suffix), double-quoted strings with the escapes \n,
 * \" and \\, and the operators the expressions use.
 */
#include "lexer.h"

#include <cctype>

namespace kdrc {

namespace {

// Cuts a line into tokens in one pass from left to right. tokenizeLine chooses by a token's first
// character and hands strings to readString and numbers to readNumber; both return the index just
// past what they consumed, where the scan resumes. Every token gets the location passed in for the
// line, and errors are thrown with it. No End token is appended, so the end of the vector is the
// end of the line.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The cast is needed for bytes above 0x7F: a negative char is undefined input for the ctype
// functions.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char* const twoCharOperators[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
const std::string singleCharOperators = "{}(),|&!~+-*/%<>^=";

size_t readString(const std::string& line, size_t start, const SourceLocation& where, std::string& value) {
    size_t i = start + 1;
    // Scanning byte by byte is enough, since every byte of a multi-byte UTF-8 character is 0x80 or
    // above and cannot look like a quote or a backslash.
    while (i < line.size() && line[i] != '"') {
        if (line[i] != '\\') {
            value += line[i++];
            continue;
        }
        if (i + 1 >= line.size()) break;
        char escaped = line[i + 1];
        if (escaped == 'n')
            value += '\n';
        else if (escaped == '"' || escaped == '\\')
            value += escaped;
        else
            throw CompileError(where, std::string("unknown escape \\") + escaped + " in string");
        // Steps over both characters, so that an escaped quote is not taken for the closing one.
        i += 2;
    }
    if (i >= line.size()) throw CompileError(where, "unterminated string");
    return i + 1;
}

// A leading zero does not mean octal: 010 reads as 10.
size_t readNumber(const std::string& line, size_t start, const SourceLocation& where, int64_t& value) {
    size_t i = start;
    int base = 10;
    if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    size_t digitsStart = i;
    value = 0;
    // Accepts hex digits in decimal numbers too, so that 12AB is reported as a bad digit.
    while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
        int digit =
            std::isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : std::tolower(line[i]) - 'a' + 10;
        if (digit >= base) throw CompileError(where, "bad digit in number");
        value = value * base + digit;
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow 64 bits.
        if (value > 0xFFFFFFFFLL) throw CompileError(where, "number too large");
        ++i;
    }
    // Reached by a bare 0x.
    if (i == digitsStart) throw CompileError(where, "number without digits");
    while (i < line.size() && (line[i] == 'L' || line[i] == 'l' || line[i] == 'U' || line[i] == 'u')) ++i;
    if (i < line.size() && isNameChar(line[i])) throw CompileError(where, "bad character after number");
    return i;
}

}   // namespace

std::vector<Token> tokenizeLine(const std::string& line, const SourceLocation& where) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        Token token;
        token.location = where;
        if (c == '"') {
            token.kind = TokenKind::String;
            i = readString(line, i, where, token.text);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = TokenKind::Number;
            i = readNumber(line, i, where, token.number);
        } else if (isNameStart(c)) {
            token.kind = TokenKind::Name;
            size_t start = i;
            while (i < line.size() && isNameChar(line[i])) ++i;
            token.text = line.substr(start, i - start);
        } else {
            token.kind = TokenKind::Punct;
            // Longer operators come first, or <= would be split into < and =. At the last
            // character compare sees one character only, so none of them matches.
            for (const char* op : twoCharOperators) {
                if (line.compare(i, 2, op) == 0) {
                    token.text = op;
                    break;
                }
            }
            if (token.text.empty()) {
                if (singleCharOperators.find(c) == std::string::npos)
                    throw CompileError(where, std::string("unexpected character '") + c + "'");
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        tokens.push_back(token);
    }
    return tokens;
}

}   // namespace kdrc
