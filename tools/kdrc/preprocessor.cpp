/*
 * Preprocessing, line by line; #error "reason" stops the compilation.  Conditionals must close in the file that
 * opened them, as in C; a name that is not defined counts as 0 in #if.
 * Lines in unselected branches are not tokenized, so they may hold
 * anything but directives.
 */
#include "preprocessor.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "expression.h"
#include "token_cursor.h"

namespace kdrc {

namespace {

// Expands a script into one flat token list and a symbol table. readFile strips comments line by
// line and hands the rest to handleLine, which tokenizes selected text lines and passes directives
// to handleDirective. An #include calls readFile again, so the included tokens land at the place
// of the directive. Tokens, symbols and file names gather in the shared result_, while the stack
// of open conditionals and the comment state belong to one file. Directives act in reading order,
// so a #define affects just the lines after it.
constexpr int MaxIncludeDepth = 16;

// One open #if, #ifdef or #ifndef. Lines are kept while the innermost entry is active, and
// branchTaken stops a later #elif or #else from being selected as well.
struct Conditional {
    SourceLocation opened;
    // Whether the lines around the #if were selected when it was opened. When false, none of its
    // branches can become active.
    bool enclosingActive;
    bool branchTaken;   // some branch of this #if has been selected already
    bool active;        // the current branch is selected
    // After #else, #endif is the one directive that may still follow for this entry.
    bool sawElse;
};

// Removes // and /* */ comments outside string literals; a block comment
// may run over several lines.
std::string stripComments(const std::string& line, bool& inBlockComment) {
    // inBlockComment carries the state from one line to the next, so the lines of a file must be
    // passed in order with the same flag.
    std::string kept;
    size_t i = 0;
    while (i < line.size()) {
        if (inBlockComment) {
            size_t close = line.find("*/", i);
            if (close == std::string::npos) return kept;
            inBlockComment = false;
            kept += ' ';
            i = close + 2;
        } else if (line[i] == '"') {
            // Copies a literal whole, so the // in "a//b" survives. A backslash skips two
            // characters, which keeps \" from ending the literal. That step, or a missing closing
            // quote, can carry j past the end of the line, hence the clamp.
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, line.size());
            kept.append(line, i, j - i);
            i = j;
        } else if (line.compare(i, 2, "//") == 0) {
            return kept;
        } else if (line.compare(i, 2, "/*") == 0) {
            inBlockComment = true;
            i += 2;
        } else {
            kept += line[i++];
        }
    }
    return kept;
}

std::string directoryOf(const std::string& path) {
    // Keeps the slash so that a file name can be appended directly: "res/main.rc" gives "res/",
    // and a bare "main.rc" gives an empty prefix.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Preprocessor {
public:
    explicit Preprocessor(const SymbolTable& predefined) { result_.symbols = predefined; }

    PreprocessedScript run(const std::string& path) {
        readFile(path, SourceLocation{path, 0}, 0);
        return std::move(result_);
    }

private:
    void readFile(const std::string& path, const SourceLocation& includedFrom, int depth);
    void handleLine(const std::string& line, const SourceLocation& where, std::vector<Conditional>& open, int depth);
    void handleDirective(const std::string& directive, TokenCursor& rest, const SourceLocation& where,
                         std::vector<Conditional>& open, int depth);
    void handleInclude(TokenCursor& rest, const SourceLocation& where, int depth);
    bool evaluateCondition(TokenCursor& rest);
    static void expectLineEnd(TokenCursor& rest, const char* directive);

    // The innermost entry is enough, because an entry is never active unless its surroundings were
    // when it was opened.
    static bool allActive(const std::vector<Conditional>& open) { return open.empty() || open.back().active; }

    PreprocessedScript result_;
};

void Preprocessor::readFile(const std::string& path, const SourceLocation& includedFrom, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CompileError(includedFrom, "cannot open '" + path + "'");
    result_.filesRead.push_back(path);

    // Starts empty in an included file, which then counts as selected; that holds because an
    // #include is followed only from a selected line.
    std::vector<Conditional> open;
    bool inBlockComment = false;
    std::string raw;
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
        // A UTF-8 byte order mark would otherwise stand before the first character and hide a # on
        // the first line.
        if (lineNumber == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        SourceLocation where{path, lineNumber};
        // Comments are stripped in unselected branches too, so a block comment opened there still
        // hides an #endif inside it.
        handleLine(stripComments(raw, inBlockComment), where, open, depth);
    }
    if (!open.empty())
        throw CompileError(open.back().opened, "unterminated #if (no #endif before the end of the file)");
}

void Preprocessor::handleLine(const std::string& line, const SourceLocation& where, std::vector<Conditional>& open,
                              int depth) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    if (line[first] != '#') {
        if (allActive(open)) {
            std::vector<Token> tokens = tokenizeLine(line, where);
            result_.tokens.insert(result_.tokens.end(), tokens.begin(), tokens.end());
        }
        return;
    }
    size_t nameStart = line.find_first_not_of(" \t", first + 1);
    // The name is the run of letters after the # and optional blanks, so #if(A) splits into "if"
    // and "(A)". A # with nothing after it gives an empty name.
    size_t nameEnd = nameStart == std::string::npos ? line.size() : nameStart;
    while (nameEnd < line.size() && std::isalpha(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
    std::string directive = nameStart == std::string::npos ? "" : line.substr(nameStart, nameEnd - nameStart);
    bool isConditional = directive == "if" || directive == "ifdef" || directive == "ifndef" || directive == "elif" ||
                         directive == "else" || directive == "endif";
    // Drops other directives in an unselected branch, so an #error or an unknown directive there
    // has no effect.
    if (!isConditional && !allActive(open)) return;
    // Only the lines that are evaluated are tokenized.
    bool closesBranch = directive == "elif" || directive == "else" || directive == "endif";
    // #elif, #else and #endif depend on the surroundings of their #if, not on the branch they end:
    // after #if 0 the current branch is off, yet the #elif expression must still be read.
    bool evaluated = closesBranch && !open.empty() ? open.back().enclosingActive : allActive(open);
    std::vector<Token> tokens = evaluated ? tokenizeLine(line.substr(nameEnd), where) : std::vector<Token>();
    TokenCursor rest(tokens, where);
    handleDirective(directive, rest, where, open, depth);
}

void Preprocessor::handleDirective(const std::string& directive, TokenCursor& rest, const SourceLocation& where,
                                   std::vector<Conditional>& open, int depth) {
    if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
        bool enclosing = allActive(open);
        bool selected = false;
        // In an unselected region the condition is not evaluated, but the entry is pushed all the
        // same, so that the matching #endif closes this one and not an outer #if.
        if (enclosing) {
            if (directive == "if") {
                selected = evaluateCondition(rest);
            } else {
                const Token& name = rest.expect(TokenKind::Name, "a name");
                expectLineEnd(rest, directive.c_str());
                // Compares "is defined" with "is #ifdef": for #ifndef and an undefined name both
                // sides are false, so the branch is selected.
                selected = (result_.symbols.count(name.text) != 0) == (directive == "ifdef");
            }
        }
        open.push_back(Conditional{where, enclosing, selected, selected, false});
        return;
    }
    if (directive == "elif" || directive == "else" || directive == "endif") {
        if (open.empty()) throw CompileError(where, "#" + directive + " without #if");
        Conditional& top = open.back();
        if (directive == "endif") {
            expectLineEnd(rest, "#endif");
            open.pop_back();
            return;
        }
        if (top.sawElse) throw CompileError(where, "#" + directive + " after #else");
        if (directive == "else") {
            expectLineEnd(rest, "#else");
            top.sawElse = true;
            top.active = top.enclosingActive && !top.branchTaken;
        } else {
            // The expression is evaluated last and only if it can matter. For #if 0, #elif 1,
            // #else, the #elif becomes active and sets branchTaken, so the #else stays off.
            top.active = top.enclosingActive && !top.branchTaken && evaluateCondition(rest);
        }
        top.branchTaken = top.branchTaken || top.active;
        return;
    }
    if (directive == "include") {
        handleInclude(rest, where, depth);
    } else if (directive == "define") {
        const Token& name = rest.expect(TokenKind::Name, "a name after #define");
        // A #define without a value gives 1, so a later #if on the name selects its branch.
        int64_t value = 1;
        if (!rest.atEnd()) {
            NameLookup lookup{[this](const Token& t) -> int64_t {
                                  auto found = result_.symbols.find(t.text);
                                  if (found == result_.symbols.end())
                                      throw CompileError(t.location, "'" + t.text + "' is not defined");
                                  return found->second;
                              },
                              {}};
            // The value is computed now and stored as a number: with A at 2, #define B A+1 records
            // 3. Unlike in #if, an undefined name is an error here.
            value = evaluateExpression(rest, lookup);
        }
        expectLineEnd(rest, "#define");
        // Statements read names after the whole script is preprocessed, so
        // a name keeps one value.
        auto existing = result_.symbols.find(name.text);
        // Repeating a #define with an equal value is accepted; predefined symbols are held to the
        // same rule.
        if (existing != result_.symbols.end() && existing->second != value)
            throw CompileError(where, "'" + name.text + "' is already defined with another value");
        result_.symbols[name.text] = value;
    } else if (directive == "error") {
        // A script stops the build with its own reason, e.g. for a missing
        // model macro; an empty one would leave the diagnostic without text.
        // Control bytes are shown as '?': a NUL would end the diagnostic
        // early and others would reach the terminal as they are.
        const bool given = rest.peek().kind == TokenKind::String && !rest.peek().text.empty();
        std::string reason = given ? rest.peek().text : "#error in script";
        for (char& c : reason)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        throw CompileError(where, reason);
    } else if (directive == "undef") {
        const Token& name = rest.expect(TokenKind::Name, "a name after #undef");
        expectLineEnd(rest, "#undef");
        // Erasing a name that is not in the map does nothing, so #undef of an undefined name is
        // accepted.
        result_.symbols.erase(name.text);
    } else {
        throw CompileError(where, "unknown directive #" + directive);
    }
}

void Preprocessor::handleInclude(TokenCursor& rest, const SourceLocation& where, int depth) {
    const Token& file = rest.expect(TokenKind::String, "a quoted file name after #include");
    expectLineEnd(rest, "#include");
    // The top script has depth 0, so 16 nested levels pass and the 17th is refused. This also ends
    // a file that keeps including itself.
    if (depth + 1 > MaxIncludeDepth) throw CompileError(where, "#include nested too deeply");
    // A relative name is taken from the directory of the including file, not the working
    // directory: "ids.h" included in "res/main.rc" opens "res/ids.h".
    std::string path = !file.text.empty() && file.text[0] == '/' ? file.text : directoryOf(where.file) + file.text;
    readFile(path, where, depth + 1);
}

bool Preprocessor::evaluateCondition(TokenCursor& rest) {
    // The first function gives an undefined name the value 0; the second tells whether a name is
    // defined, which the value cannot show for a symbol defined as 0.
    NameLookup lookup{[this](const Token& t) -> int64_t {
                          auto found = result_.symbols.find(t.text);
                          return found == result_.symbols.end() ? 0 : found->second;
                      },
                      [this](const std::string& name) { return result_.symbols.count(name) != 0; }};
    int64_t value = evaluateExpression(rest, lookup);
    expectLineEnd(rest, "#if");
    return value != 0;
}

void Preprocessor::expectLineEnd(TokenCursor& rest, const char* directive) {
    if (!rest.atEnd()) throw CompileError(rest.peek().location, std::string("unexpected text after ") + directive);
}

}   // namespace

// The predefined symbols are copied in, so the script's #define and #undef leave the caller's
// table as it was.
PreprocessedScript preprocessScript(const std::string& path, const SymbolTable& predefined) {
    return Preprocessor(predefined).run(path);
}

}   // namespace kdrc
