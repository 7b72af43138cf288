/*
 * Precedence-climbing evaluator over 64-bit integers; the results are
 * range-checked by whoever stores them.
 */
#include "expression.h"

#include <map>

namespace kdrc {

namespace {

// Computes the value while reading, without building a tree. evaluateBinary takes an operand from
// evaluateOperand and folds operators onto it through applyBinary as long as this table ranks them
// high enough; evaluateOperand calls back into it for parentheses. All of them advance the same
// TokenCursor, which is left at the first token that cannot continue the expression. What a name
// is worth is decided by the caller's NameLookup.
const std::map<std::string, int> binaryPrecedence = {
    {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {"<=", 7},
    {">", 7},  {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
};

int64_t applyBinary(const Token& op, int64_t left, int64_t right) {
    const std::string& o = op.text;
    if ((o == "/" || o == "%") && right == 0) throw CompileError(op.location, "division by zero");
    // C++ leaves negative counts and counts of 64 or more undefined for a 64-bit value, so they
    // must be stopped before the shifts below.
    if ((o == "<<" || o == ">>") && (right < 0 || right > 62))
        throw CompileError(op.location, "shift count out of range");
    if (o == "||") return left || right;
    if (o == "&&") return left && right;
    if (o == "|") return left | right;
    if (o == "^") return left ^ right;
    if (o == "&") return left & right;
    if (o == "==") return left == right;
    if (o == "!=") return left != right;
    if (o == "<") return left < right;
    if (o == "<=") return left <= right;
    if (o == ">") return left > right;
    if (o == ">=") return left >= right;
    if (o == "<<") return left << right;
    if (o == ">>") return left >> right;
    if (o == "+") return left + right;
    if (o == "-") return left - right;
    if (o == "*") return left * right;
    if (o == "/") return left / right;
    return left % right;
}

int64_t evaluateBinary(TokenCursor& cursor, const NameLookup& names, int lowest);

// Takes the name without asking for its value, so testing an undefined name raises no error. The
// parentheses are optional, but an opened one must be closed.
int64_t evaluateDefined(TokenCursor& cursor, const NameLookup& names) {
    bool parenthesised = cursor.acceptPunct("(");
    const Token& name = cursor.expect(TokenKind::Name, "a name after defined");
    if (parenthesised) cursor.expectPunct(")", "')' after defined(NAME");
    return names.isDefined(name.text) ? 1 : 0;
}

int64_t evaluateOperand(TokenCursor& cursor, const NameLookup& names) {
    const Token& token = cursor.next();
    if (token.kind == TokenKind::Number) return token.number;
    if (token.kind == TokenKind::Name) {
        if (names.isDefined && token.text == "defined") return evaluateDefined(cursor, names);
        return names.value(token);
    }
    if (token.kind == TokenKind::Punct) {
        if (token.text == "(") {
            int64_t value = evaluateBinary(cursor, names, 1);
            cursor.expectPunct(")", "')'");
            return value;
        }
        // Unary operators recurse into evaluateOperand, not evaluateBinary, so they bind tighter
        // than any binary operator: -2 + 3 is 1, not -5.
        if (token.text == "!") return !evaluateOperand(cursor, names);
        if (token.text == "~") return ~evaluateOperand(cursor, names);
        if (token.text == "-") return -evaluateOperand(cursor, names);
        if (token.text == "+") return evaluateOperand(cursor, names);
    }
    throw CompileError(token.location,
                       token.kind == TokenKind::End ? "expression expected at end of line" : "expression expected");
}

int64_t evaluateBinary(TokenCursor& cursor, const NameLookup& names, int lowest) {
    int64_t left = evaluateOperand(cursor, names);
    for (;;) {
        const Token& op = cursor.peek();
        if (op.kind != TokenKind::Punct) return left;
        auto found = binaryPrecedence.find(op.text);
        if (found == binaryPrecedence.end() || found->second < lowest) return left;
        // A copy, because evaluating the right side moves the cursor on while applyBinary still
        // needs the operator and its location.
        Token opCopy = cursor.next();
        // The + 1 makes equal ranks group to the left. In 10 - 4 - 3 the right side may use only
        // rank 10 and up, so it takes just 4; the loop then computes 6 - 3 = 3.
        int64_t right = evaluateBinary(cursor, names, found->second + 1);
        left = applyBinary(opCopy, left, right);
    }
}

}   // namespace

int64_t evaluateExpression(TokenCursor& cursor, const NameLookup& names, Precedence lowest) {
    // The enum values are ranks of the table above. AboveBitOr is 4, one over '|', so for A | B
    // the call returns A and leaves the cursor on '|'. Renumbering the table means changing the
    // enum too.
    return evaluateBinary(cursor, names, lowest == Precedence::Everything ? 1 : static_cast<int>(lowest));
}

}   // namespace kdrc
