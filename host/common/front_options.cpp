/*
 * Turns a command's arguments into parsed options or an early exit code, and a requested model
 * name into a known one, with complaints going to err and help to out.
 */
#include "front_options.h"

#include "driver_session.h"

namespace host {

int usageError(const std::string& command, const std::string& message, FILE* err) {
    fprintf(err, "kdscan: %s: %s\n(see kdscan %s --help)\n", command.c_str(), message.c_str(), command.c_str());
    return ExitUsage;
}

bool readFrontOptions(const std::string& command, const std::vector<std::string>& args, const OptionTable& table,
                      void (*printHelp)(FILE*), FILE* out, FILE* err, ParsedOptions& parsed, int& exitCode,
                      bool allowOperands) {
    parsed = parseOptions(args, table);
    if (!parsed.error.empty()) {
        exitCode = usageError(command, parsed.error, err);
        return false;
    }
    // Tested before the operands, so a stray argument beside --help still gets the help and exit
    // code 0; an option that failed to parse has already ended in the usage error.
    if (parsed.has("--help") || parsed.has("-h")) {
        printHelp(out);
        exitCode = 0;
        return false;
    }
    if (!allowOperands && !parsed.operands.empty()) {
        exitCode = usageError(command, "unexpected argument '" + parsed.operands.front() + "'", err);
        return false;
    }
    // exitCode is left untouched here; it has a meaning only after false.
    return true;
}

std::string chosenModel(const std::string& requested, FILE* err) {
    if (requested.empty()) return defaultModel();
    std::string model = canonicalModel(requested);
    if (model.empty()) {
        std::string list;
        for (const std::string& m : knownModels()) list += (list.empty() ? "" : ", ") + m;
        fprintf(err, "kdscan: unknown model '%s'; the models are %s\n", requested.c_str(), list.c_str());
    }
    // Still empty after an unknown name, which is how the caller learns to stop.
    return model;
}

}   // namespace host
