/*
 * Statement parser.  Every text is converted to code page 932 where it is
 * read, so a character without a CP932 form is reported at its own line.
 */
#include "parser.h"

#include <strings.h>

#include <algorithm>
#include <map>

#include "code_page.h"
#include "expression.h"
#include "token_cursor.h"

namespace kdrc {

namespace {

// Turns a resource script's tokens into a ResourceModel by recursive descent. Parser::parse looks
// at the next tokens to pick a statement, and the parse methods consume them through one shared
// cursor, so each must leave it just past its own statement. Coordinates, ids and styles are
// evaluated as expressions over the symbol table, while strings and captions go through readText.
// CLASS declarations take effect in script order, so a class must be declared before the control
// that uses it. The first error throws CompileError and no model is returned.
struct Shorthand {
    const char* keyword;
    const char* className;
    // Names, not values: parseShorthand resolves them through the symbol table. A row with fewer
    // than three leaves null pointers in the remaining slots, which that loop skips.
    const char* defaultStyles[3];
    // False where the statement starts with the id, as in EDITTEXT 101, 5, 5, 80, 12; the item's
    // text then stays empty.
    bool hasText;
};

// A new row needs style names that the symbol table contains, or styleValue stops the compilation
// once the shorthand is used. The class name here does not pass through checkClass.
const Shorthand shorthands[] = {
    {"LTEXT", "static", {"SS_LEFT", "WS_GROUP"}, true},
    {"CTEXT", "static", {"SS_CENTER", "WS_GROUP"}, true},
    {"RTEXT", "static", {"SS_RIGHT", "WS_GROUP"}, true},
    {"PUSHBUTTON", "button", {"BS_PUSHBUTTON", "WS_TABSTOP"}, true},
    {"DEFPUSHBUTTON", "button", {"BS_DEFPUSHBUTTON", "WS_TABSTOP"}, true},
    {"CHECKBOX", "button", {"BS_CHECKBOX", "WS_TABSTOP"}, true},
    {"AUTOCHECKBOX", "button", {"BS_AUTOCHECKBOX", "WS_TABSTOP"}, true},
    {"RADIOBUTTON", "button", {"BS_RADIOBUTTON"}, true},
    {"AUTORADIOBUTTON", "button", {"BS_AUTORADIOBUTTON"}, true},
    {"GROUPBOX", "button", {"BS_GROUPBOX"}, true},
    {"EDITTEXT", "edit", {"ES_LEFT", "WS_BORDER", "WS_TABSTOP"}, false},
    {"COMBOBOX", "combobox", {"CBS_DROPDOWNLIST", "WS_VSCROLL", "WS_TABSTOP"}, false},
    {"SCROLLBAR", "scrollbar", {"SBS_HORZ", "WS_TABSTOP"}, false},
};

// The platform's own control classes; a module's registered classes are
// declared in the script with CLASS "name".
const char* const systemClasses[] = {"button", "static", "edit", "combobox", "listbox", "scrollbar"};

// Controls that are never addressed carry this id; it may repeat.
constexpr uint16_t UnaddressedControlId = 0xFFFF;

// Accepted and dropped by skipLoadOptions; they leave no trace in the model.
const char* const loadOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE", "IMPURE"};

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The first character of the text that has no CP932 form, for the message.
std::string firstUnconvertible(const std::string& utf8) {
    // Steps by whole UTF-8 sequences, whose lead byte gives the length: 0xE3 opens a 3-byte
    // character, so three bytes are tested together and i moves on by 3. Testing single bytes
    // would report a fragment of a character. If each character converts by itself, the whole text
    // is returned.
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string character = utf8.substr(i, length);
        if (!toCodePage932(character)) return character;
        i += length;
    }
    return utf8;
}

// Serves a single parse() call: the cursor is left at the end of the tokens and the model is moved
// out. The read helpers consume tokens, so the order of calls in a parse method is the grammar of
// its statement.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const SymbolTable& names, const SourceLocation& end)
        : cursor_(tokens, end), names_(names) {}

    ResourceModel parse();

private:
    void parseStringTable();
    void parseDialog(const Token& name);
    void parseCursor(const Token& name);
    void parseClass();
    DialogItem parseControl();
    void checkClass(const Token& className) const;
    void checkUniqueId(const DialogResource& dialog, const DialogItem& item, const SourceLocation& where) const;
    DialogItem parseShorthand(const Shorthand& shorthand);

    void skipLoadOptions();
    void expectBlockOpen();
    bool acceptBlockClose();
    std::string readText(const char* what);
    int64_t readNumber(int64_t low, int64_t high, const char* what);
    int16_t readCoordinate() { return static_cast<int16_t>(readNumber(-32768, 32767, "coordinate")); }
    // Takes signed and unsigned spellings of a 16-bit id: -1 & 0xFFFF gives 65535, the same
    // unaddressed id as writing 65535.
    uint16_t readControlId() { return static_cast<uint16_t>(readNumber(-32768, 65535, "control id") & 0xFFFF); }
    uint32_t readStyles(uint32_t defaults);
    uint32_t styleValue(const char* name) const;
    void readComma() { cursor_.expectPunct(",", "','"); }
    // x, y, width, height: the place of a dialog or a control, in dialog units.
    template <typename Placed>
    void readPlace(Placed& placed) {
        placed.x = readCoordinate();
        readComma();
        placed.y = readCoordinate();
        readComma();
        placed.cx = readCoordinate();
        readComma();
        placed.cy = readCoordinate();
    }

    TokenCursor cursor_;
    // Held by reference, so the table must outlive the parser.
    const SymbolTable& names_;
    ResourceModel model_;
    // Kept across STRINGTABLE blocks, so an id repeated in a later table is caught and its first
    // place can be named.
    std::map<uint16_t, SourceLocation> stringIds_;
    std::vector<std::string> registeredClasses_;
    std::vector<SourceLocation> itemLines_;   // of the dialog being read, for messages
};

ResourceModel Parser::parse() {
    while (!cursor_.atEnd()) {
        if (cursor_.isKeyword("STRINGTABLE")) {
            cursor_.next();
            parseStringTable();
            continue;
        }
        if (cursor_.isKeyword("CLASS")) {
            cursor_.next();
            parseClass();
            continue;
        }
        const Token& name = cursor_.peek();
        if (name.kind != TokenKind::Name && name.kind != TokenKind::String)
            throw CompileError(name.location, "expected STRINGTABLE, CLASS or a resource name");
        Token nameCopy = cursor_.next();
        if (cursor_.isKeyword("DIALOG")) {
            cursor_.next();
            parseDialog(nameCopy);
        } else if (cursor_.isKeyword("CURSOR")) {
            cursor_.next();
            parseCursor(nameCopy);
        } else {
            throw CompileError(cursor_.peek().location, "expected DIALOG or CURSOR after '" + nameCopy.text + "'");
        }
    }
    // Ids are unique by now, so the result does not depend on how the script spreads its tables,
    // and an unstable sort is enough.
    std::sort(model_.strings.begin(), model_.strings.end(),
              [](const StringResource& a, const StringResource& b) { return a.id < b.id; });
    // model_ is a member, so a plain return would copy it.
    return std::move(model_);
}

void Parser::parseStringTable() {
    skipLoadOptions();
    expectBlockOpen();
    while (!acceptBlockClose()) {
        SourceLocation where = cursor_.peek().location;
        uint16_t id = static_cast<uint16_t>(readNumber(0, 65535, "string id"));
        // The comma may be left out: 5 "text" and 5, "text" read alike.
        cursor_.acceptPunct(",");
        std::string text = readText("the string's text");
        auto [previous, inserted] = stringIds_.emplace(id, where);
        if (!inserted)
            throw CompileError(where, "string " + std::to_string(id) + " is already defined at " +
                                          previous->second.file + ":" + std::to_string(previous->second.line));
        model_.strings.push_back(StringResource{id, text});
    }
}

void Parser::parseDialog(const Token& name) {
    // Names are compared among dialogs alone, so a cursor may carry the same name as a dialog.
    for (const DialogResource& dialog : model_.dialogs)
        if (sameName(dialog.name, name.text))
            throw CompileError(name.location, "dialog '" + name.text + "' is already defined");
    DialogResource dialog;
    dialog.name = name.text;
    itemLines_.clear();
    skipLoadOptions();
    readPlace(dialog);
    // Stands when the script gives no STYLE. A STYLE clause replaces it outright, because
    // readStyles starts from 0 there, whereas a control's style list builds on its defaults.
    dialog.style = styleValue("WS_POPUP") | styleValue("WS_BORDER") | styleValue("WS_SYSMENU");
    // STYLE and CAPTION may come in either order, and a repeated clause overrides the earlier one.
    for (;;) {
        if (cursor_.isKeyword("STYLE")) {
            cursor_.next();
            dialog.style = readStyles(0);
        } else if (cursor_.isKeyword("CAPTION")) {
            cursor_.next();
            dialog.caption = readText("the caption");
        } else {
            break;
        }
    }
    expectBlockOpen();
    while (!acceptBlockClose()) {
        SourceLocation where = cursor_.peek().location;
        DialogItem item;
        if (cursor_.isKeyword("CONTROL")) {
            cursor_.next();
            item = parseControl();
        } else {
            const Shorthand* shorthand = nullptr;
            for (const Shorthand& candidate : shorthands)
                if (cursor_.isKeyword(candidate.keyword)) shorthand = &candidate;
            if (!shorthand) throw CompileError(where, "expected a control statement or the end of the dialog");
            cursor_.next();
            item = parseShorthand(*shorthand);
        }
        // Must run before the push, or the item would collide with itself. dialog.items and
        // itemLines_ grow together, so index i means the same control in both.
        checkUniqueId(dialog, item, where);
        dialog.items.push_back(std::move(item));
        itemLines_.push_back(where);
    }
    if (dialog.items.size() > 0xFFFF) throw CompileError(name.location, "too many controls");
    model_.dialogs.push_back(std::move(dialog));
}

// Here the script names the class itself, so it is checked, and the style list is required.
// WS_CHILD and WS_VISIBLE are set even if the list omits them; NOT takes them away.
DialogItem Parser::parseControl() {
    DialogItem item;
    item.text = readText("the control's text");
    readComma();
    item.id = readControlId();
    readComma();
    const Token& className = cursor_.next();
    if (className.kind != TokenKind::String && className.kind != TokenKind::Name)
        throw CompileError(className.location, "expected the control's class name");
    checkClass(className);
    item.className = className.text;
    readComma();
    item.style = readStyles(styleValue("WS_CHILD") | styleValue("WS_VISIBLE"));
    readComma();
    readPlace(item);
    return item;
}

DialogItem Parser::parseShorthand(const Shorthand& shorthand) {
    DialogItem item;
    item.className = shorthand.className;
    if (shorthand.hasText) {
        item.text = readText("the control's text");
        readComma();
    }
    item.id = readControlId();
    readComma();
    readPlace(item);
    uint32_t defaults = styleValue("WS_CHILD") | styleValue("WS_VISIBLE");
    for (const char* style : shorthand.defaultStyles)
        if (style) defaults |= styleValue(style);
    // With the usual Win32 values, PUSHBUTTON starts from WS_CHILD 0x40000000, WS_VISIBLE
    // 0x10000000 and WS_TABSTOP 0x00010000, together 0x50010000; a trailing ", NOT WS_TABSTOP"
    // leaves 0x50000000.
    item.style = cursor_.acceptPunct(",") ? readStyles(defaults) : defaults;
    return item;
}

void Parser::parseCursor(const Token& name) {
    for (const CursorResource& cursor : model_.cursors)
        if (sameName(cursor.name, name.text))
            throw CompileError(name.location, "cursor '" + name.text + "' is already defined");
    CursorResource cursor;
    cursor.name = name.text;
    skipLoadOptions();
    cursor.hotX = static_cast<uint16_t>(readNumber(0, 255, "hot spot x"));
    readComma();
    cursor.hotY = static_cast<uint16_t>(readNumber(0, 255, "hot spot y"));
    expectBlockOpen();
    while (!acceptBlockClose()) {
        // Rows are taken token by token and not with readText, which would join the adjacent
        // literals into one long row.
        const Token& row = cursor_.expect(TokenKind::String, "a picture row");
        if (row.text.find_first_not_of("#. ") != std::string::npos)
            throw CompileError(row.location, "a cursor row holds only '#' (black), '.' (white) and ' ' (transparent)");
        if (!cursor.rows.empty() && row.text.size() != cursor.rows.front().size())
            throw CompileError(row.location, "cursor rows differ in length");
        // Tested before the push, so with 256 rows stored the next one is refused. Empty rows are
        // refused here as well, so a stored row has at least one pixel.
        if (row.text.empty() || row.text.size() > 256 || cursor.rows.size() >= 256)
            throw CompileError(row.location, "a cursor is 1 to 256 pixels wide and high");
        cursor.rows.push_back(row.text);
    }
    if (cursor.rows.empty()) throw CompileError(name.location, "cursor '" + name.text + "' has no picture");
    // The size is known only after the last row. Positions count from 0: in a cursor 32 pixels
    // wide, x may be 31 but not 32. The check for an empty picture must come first, as front()
    // needs a row.
    if (cursor.hotX >= cursor.rows.front().size() || cursor.hotY >= cursor.rows.size())
        throw CompileError(name.location, "the hot spot lies outside the cursor");
    model_.cursors.push_back(std::move(cursor));
}

void Parser::parseClass() {
    const Token& name = cursor_.expect(TokenKind::String, "a quoted class name after CLASS");
    if (name.text.empty() || name.text.find_first_of(" \"\\") != std::string::npos)
        throw CompileError(name.location, "bad class name");
    // Declaring a class again, even in different case, is accepted and changes nothing; the first
    // spelling stays.
    for (const std::string& known : registeredClasses_)
        if (sameName(known, name.text)) return;
    registeredClasses_.push_back(name.text);
}

void Parser::checkClass(const Token& className) const {
    for (const char* known : systemClasses)
        if (sameName(known, className.text)) return;
    for (const std::string& known : registeredClasses_)
        if (sameName(known, className.text)) return;
    throw CompileError(className.location, "unknown control class '" + className.text +
                                               "' (declare a module's own class with CLASS \"name\")");
}

// Compares the new control with those already accepted for the same dialog, so an id may recur in
// another dialog.
void Parser::checkUniqueId(const DialogResource& dialog, const DialogItem& item, const SourceLocation& where) const {
    if (item.id == UnaddressedControlId) return;
    for (size_t i = 0; i < dialog.items.size(); ++i)
        if (dialog.items[i].id == item.id)
            throw CompileError(where, "control id " + std::to_string(item.id) + " is already used in dialog '" +
                                          dialog.name + "' at line " + std::to_string(itemLines_[i].line));
}

void Parser::skipLoadOptions() {
    // Repeats passes over the list until one finds nothing, so options may come in whatever order.
    // For PURE PRELOAD the first pass takes PURE, the second PRELOAD, and the third ends the loop.
    for (bool skipped = true; skipped;) {
        skipped = false;
        for (const char* option : loadOptions) {
            if (cursor_.isKeyword(option)) {
                cursor_.next();
                skipped = true;
            }
        }
    }
}

void Parser::expectBlockOpen() {
    if (cursor_.isKeyword("BEGIN"))
        cursor_.next();
    else
        cursor_.expectPunct("{", "'{' or BEGIN");
}

// False means another entry follows, which the calling loop then reads. Running out of tokens
// throws, so those loops cannot go on past the end of the script.
bool Parser::acceptBlockClose() {
    if (cursor_.isKeyword("END")) {
        cursor_.next();
        return true;
    }
    if (cursor_.atEnd()) throw CompileError(cursor_.peek().location, "missing '}' or END");
    return cursor_.acceptPunct("}");
}

// Adjacent literals join, as in C, so long texts can be split over lines.
std::string Parser::readText(const char* what) {
    const Token& first = cursor_.expect(TokenKind::String, what);
    std::string utf8 = first.text;
    while (cursor_.peek().kind == TokenKind::String) utf8 += cursor_.next().text;
    std::optional<std::string> converted = toCodePage932(utf8);
    if (!converted) throw CompileError(first.location, "'" + firstUnconvertible(utf8) + "' has no code page 932 form");
    // The limit counts converted bytes, not UTF-8 ones: a hiragana letter takes 3 bytes in the
    // script and 2 here.
    if (converted->find('\0') != std::string::npos || converted->size() > 0xFFFF)
        throw CompileError(first.location, "text too long or holding a zero byte");
    return *converted;
}

// Evaluates a full expression; both limits are inclusive. Callers narrow the result with a cast,
// so the limits they pass must keep that cast meaningful.
int64_t Parser::readNumber(int64_t low, int64_t high, const char* what) {
    // Taken before the evaluation moves the cursor, so a range error points at the start of the
    // expression.
    SourceLocation where = cursor_.peek().location;
    NameLookup lookup{[this](const Token& t) -> int64_t {
                          auto found = names_.find(t.text);
                          if (found == names_.end()) throw CompileError(t.location, "unknown name '" + t.text + "'");
                          return found->second;
                      },
                      {}};
    int64_t value = evaluateExpression(cursor_, lookup);
    if (value < low || value > high)
        throw CompileError(where, std::string(what) + " " + std::to_string(value) + " out of range");
    return value;
}

// Gathers added and removed bits apart and applies the removal last, so NOT wins wherever it
// stands: WS_BORDER | NOT WS_BORDER and the reverse order both leave the bit clear.
uint32_t Parser::readStyles(uint32_t defaults) {
    NameLookup lookup{[this](const Token& t) -> int64_t {
                          auto found = names_.find(t.text);
                          if (found == names_.end())
                              throw CompileError(t.location, "unknown style name '" + t.text + "'");
                          return found->second;
                      },
                      {}};
    uint32_t added = 0;
    uint32_t removed = 0;
    do {
        bool negated = cursor_.isKeyword("NOT");
        if (negated) cursor_.next();
        SourceLocation where = cursor_.peek().location;
        // Stopping above | leaves that operator to this loop, so NOT covers a single term. A full
        // evaluation would draw the following terms into the negated one.
        int64_t value = evaluateExpression(cursor_, lookup, Precedence::AboveBitOr);
        // Signed and unsigned 32-bit spellings both pass; the cast wraps modulo 2^32, so -1
        // becomes 0xFFFFFFFF.
        if (value < -0x80000000LL || value > 0xFFFFFFFFLL) throw CompileError(where, "style value out of range");
        (negated ? removed : added) |= static_cast<uint32_t>(value);
    } while (cursor_.acceptPunct("|"));
    return (defaults | added) & ~removed;
}

// For constants named by this code and not by the script. No token carries the name, so a missing
// one is reported at the cursor's current position.
uint32_t Parser::styleValue(const char* name) const {
    auto found = names_.find(name);
    if (found == names_.end())
        throw CompileError(cursor_.peek().location, std::string("the style constants lack ") + name);
    return static_cast<uint32_t>(found->second);
}

}   // namespace

ResourceModel parseScript(const std::vector<Token>& tokens, const SymbolTable& names, const SourceLocation& scriptEnd) {
    return Parser(tokens, names, scriptEnd).parse();
}

}   // namespace kdrc
