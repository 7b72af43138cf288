/*
 * Fuzz target: the resource compiler (tools/kdrc) on any script text, with
 * the driver's own scripts beside it to include, and the macros of one of
 * the four models.
 *
 * Input: the model whose macros are defined (MODEL_..., GENERATION_...),
 * then the script's text.  An input whose #include names a path with a
 * slash is skipped: the compiler opens what a script names, as it must,
 * and the target keeps it inside its own directory.
 *
 * Oracle: the compiler either gives the generated source (which defines the
 * table) or stops with its diagnostic "file:line: error: ..." naming a
 * file it read and a line that file has; nothing else escapes it.
 */
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "compiler.h"
#include "fuzz_oracle.h"

namespace {

std::string& scriptDirectory() {
    static std::string directory;
    return directory;
}

// The driver's scripts, copied beside the fuzzed one so that it can include them.
void copyDriverScripts() {
    scriptDirectory() = fuzz::scratchDirectory() + "/scripts";
    std::string command = "mkdir -p '" + scriptDirectory() + "' && cp " KD_SOURCE_DIR "/driver/resources/*.rc '" +
                          scriptDirectory() + "/'";
    FUZZ_CHECK(system(command.c_str()) == 0, "the driver's scripts are copied");
}

bool includesOutside(const std::string& text) {
    size_t at = 0;
    while ((at = text.find("include", at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        std::string rest = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (rest.find('/') != std::string::npos || rest.find('\\') != std::string::npos) return true;
        at += 7;
    }
    return false;
}

size_t lineCount(const std::string& path) {
    std::vector<uint8_t> bytes = fuzz::readWholeFile(path);
    return std::count(bytes.begin(), bytes.end(), '\n') + 1;
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    copyDriverScripts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    static const char* const models[] = {"MODEL_KD7310", "MODEL_KD7320", "MODEL_KD5210", "MODEL_KD5220"};
    const unsigned model = input.choice(4);
    const std::vector<uint8_t> text = input.rest();
    const std::string script(text.begin(), text.end());
    if (includesOutside(script)) return 0;

    kdrc::CompileOptions options;
    options.scriptPath = scriptDirectory() + "/fuzzed.rc";
    options.styleHeader = KD_SOURCE_DIR "/platform/include/platform/user.h";
    options.macros[models[model]] = 1;
    options.macros[model < 2 ? "GENERATION_OPTION_UNIT" : "GENERATION_EARLIER"] = 1;
    writeWholeFile(options.scriptPath, text);

    try {
        kdrc::CompileResult result = kdrc::compileScript(options);
        trace("compiled: " + std::to_string(result.source.size()) + " bytes of source");
        FUZZ_CHECK(result.source.find(options.symbol) != std::string::npos, "the generated source defines the table");
    } catch (const kdrc::CompileError& error) {
        const std::string message = error.what();
        trace(message);
        const std::string& file = error.location.file;
        const std::string prefix = file + ":" + std::to_string(error.location.line) + ": error: ";
        FUZZ_CHECK(message.compare(0, prefix.size(), prefix) == 0 && message.size() > prefix.size(),
                   "the diagnostic begins with its place: " + message);
        if (file != "command line") {
            FUZZ_CHECK(file.compare(0, scriptDirectory().size(), scriptDirectory()) == 0 && fileExists(file),
                       "the diagnostic names a file that was read: " + message);
            FUZZ_CHECK(error.location.line >= 0 && size_t(error.location.line) <= lineCount(file),
                       "the diagnostic names a line of its file: " + message);
        }
    } catch (const std::exception& error) {
        fail(__FILE__, __LINE__, std::string("the compiler let out ") + typeid(error).name() + ": " + error.what());
    }
    return 0;
}
