/*
 * The statement grammar of a resource script, over the preprocessed token
 * stream:
 *
 *   STRINGTABLE { id, "text" ... }
 *   CLASS "name"                        a window class the module registers
 *   name DIALOG x, y, cx, cy  [STYLE styles] [CAPTION "text"]  { controls }
 *   name CURSOR hotX, hotY { "row" ... }
 *
 * BEGIN/END may stand for the braces.  Controls are
 *   CONTROL "text", id, "class", styles, x, y, cx, cy
 * or one of the shorthands LTEXT, CTEXT, RTEXT, PUSHBUTTON, DEFPUSHBUTTON,
 * CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX
 * ("text", id, x, y, cx, cy [, styles]) and EDITTEXT, COMBOBOX, SCROLLBAR
 * (id, x, y, cx, cy [, styles]), whose styles are added to the shorthand's
 * own; "NOT name" in a style list removes bits.  A control's class is one of
 * the platform's or one declared with CLASS, compared ignoring case.
 * Cursor rows hold '#' black, '.' white and ' ' transparent pixels.
 */
#ifndef KDRC_PARSER_H
#define KDRC_PARSER_H

#include <vector>

#include "lexer.h"
#include "preprocessor.h"
#include "resource_model.h"

namespace kdrc {

// names: the script's #define values and the style constants.
ResourceModel parseScript(const std::vector<Token>& tokens, const SymbolTable& names, const SourceLocation& scriptEnd);

}   // namespace kdrc

#endif
