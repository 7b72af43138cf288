/*
 * Constant integer expressions, with C's operators and precedence, for
 * #if lines, ids, coordinates and style bit masks.
 */
#ifndef KDRC_EXPRESSION_H
#define KDRC_EXPRESSION_H

#include <cstdint>
#include <functional>

#include "token_cursor.h"

namespace kdrc {

struct NameLookup {
    // The value of a name in an operand position; throws when it has none.
    std::function<int64_t(const Token& name)> value;
    // Answers defined(NAME); when empty, "defined" is an ordinary name.
    std::function<bool(const std::string& name)> isDefined;
};

// Lowest precedence an expression may use: Everything takes || and &&;
// AboveBitOr stops at a top-level '|' so that a style list can be read
// term by term.
enum class Precedence { Everything = 0, AboveBitOr = 4 };

int64_t evaluateExpression(TokenCursor& cursor, const NameLookup& names, Precedence lowest = Precedence::Everything);

}   // namespace kdrc

#endif
