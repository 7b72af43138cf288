/*
 * kdrc: compiles a module's UTF-8 resource script into the C++ source of
 * its resource table.
 *
 *   kdrc --styles HEADER [-DNAME[=VALUE]]... [--symbol NAME] -o OUTPUT SCRIPT
 *
 * Exit status 0 on success; 1 after a diagnostic "file:line: error: ...",
 * in which case no output is written; 2 for a bad command line.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "compiler.h"

namespace {

// Turns the arguments into CompileOptions, compiles, and writes the result. parseCommandLine fills
// a CommandLine and passes each -D to parseMacro; both report trouble as false, which main turns
// into the usage text. Compiler errors arrive as exceptions instead. The output file is opened
// only once the whole source exists, so a script error leaves an earlier output as it was.
const char usage[] = "usage: kdrc --styles HEADER [-DNAME[=VALUE]]... [--symbol NAME] -o OUTPUT SCRIPT\n";

// -DX gives 1 and -DX=0x10 gives 16. A repeated name keeps its last value.
bool parseMacro(const std::string& definition, kdrc::SymbolTable& macros) {
    size_t equals = definition.find('=');
    std::string name = definition.substr(0, equals);
    if (name.empty()) return false;
    int64_t value = 1;
    if (equals != std::string::npos) {
        std::string text = definition.substr(equals + 1);
        char* end = nullptr;
        value = std::strtoll(text.c_str(), &end, 0);
        // The empty text needs its own test: strtoll stops at once on the terminator, so *end
        // alone would accept -DX= as 0.
        if (text.empty() || *end != '\0') return false;
    }
    macros[name] = value;
    return true;
}

struct CommandLine {
    kdrc::CompileOptions options;
    std::string outputPath;
};

bool parseCommandLine(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument.compare(0, 2, "-D") == 0) {
            // Also takes the definition from the next argument. With none left, the empty
            // definition is refused by parseMacro.
            std::string definition = argument.size() > 2 ? argument.substr(2) : (hasValue ? argv[++i] : "");
            if (!parseMacro(definition, line.options.macros)) return false;
        } else if (argument == "--styles" && hasValue) {
            line.options.styleHeader = argv[++i];
        } else if (argument == "--symbol" && hasValue) {
            line.options.symbol = argv[++i];
        } else if (argument == "-o" && hasValue) {
            line.outputPath = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && line.options.scriptPath.empty()) {
            line.options.scriptPath = argument;
        } else {
            // Also reached by an option whose value is absent and by a second script path.
            return false;
        }
    }
    return !line.options.scriptPath.empty() && !line.options.styleHeader.empty() && !line.outputPath.empty();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the stream state.
    out.close();
    return static_cast<bool>(out);
}

}   // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (!parseCommandLine(argc, argv, line)) {
        std::cerr << usage;
        return 2;
    }
    try {
        kdrc::CompileResult result = kdrc::compileScript(line.options);
        if (!writeFile(line.outputPath, result.source)) {
            std::cerr << "kdrc: cannot write '" << line.outputPath << "'\n";
            // Removes a partly written file, which a build could otherwise take for a finished
            // one.
            std::remove(line.outputPath.c_str());
            return 1;
        }
    } catch (const kdrc::CompileError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        // Errors without a script position, such as an iconv lacking CP932, get the program's name
        // in front.
        std::cerr << "kdrc: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
