/* The info and params commands. */
#include "block_commands.h"

#include "command_line.h"
#include "driver_session.h"

namespace host {

namespace {

// The flush is part of the test because fwrite may only fill the stream's buffer; a full disk can
// first show up when that buffer is written out.
int writeRaw(const Bytes& bytes, FILE* out, FILE* err) {
    if (fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fflush(out) != 0) {
        fprintf(err, "kdscan: cannot write the block to standard output\n");
        return 1;
    }
    return 0;
}

}  // namespace

// An empty request means the default model. An unknown name yields "" once the message is printed,
// so callers need only test for empty and return.
std::string chosenModel(const std::string& requested, FILE* err) {
    if (requested.empty()) return defaultModel();
    std::string model = canonicalModel(requested);
    if (model.empty()) {
        std::string list;
        for (const std::string& m : knownModels()) list += (list.empty() ? "" : ", ") + m;
        fprintf(err, "kdscan: unknown model '%s'; the models are %s\n", requested.c_str(), list.c_str());
    }
    return model;
}

// Returns 2 for a usage error or unknown model, 1 when the driver or the raw output fails, and 0
// on success or after help.
int runInfoCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions options = parseOptions(args, {{"--model", "-m"}, {"--raw", "--help", "-h"}});
    // Tested before help, so "info --help extra" is a usage error with exit code 2. An option
    // error takes precedence over a stray operand in the message.
    if (!options.error.empty() || !options.operands.empty()) {
        fprintf(err, "kdscan: info: %s\nusage: kdscan info [--model M] [--raw]\n",
                options.error.empty() ? "unexpected operand" : options.error.c_str());
        return 2;
    }
    if (options.has("--help") || options.has("-h")) {
        fprintf(out, "usage: kdscan info [--model M] [--raw]\n"
                     "Prints the model's information block; --raw writes its 256 bytes to standard output.\n");
        return 0;
    }
    // The -m value is the fallback for --model.
    std::string model = chosenModel(options.value("--model", options.value("-m")), err);
    if (model.empty()) return 2;
    DriverSession session;
    std::string error;
    Bytes info;
    if (!session.load(model, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return 1;
    }
    if (!session.readInfo(info)) {
        fprintf(err, "kdscan: the driver has no memory for its information block\n");
        return 1;
    }
    // Raw output returns here so that no descriptive text mixes with the block's bytes.
    if (options.has("--raw")) return writeRaw(info, out, err);
    // fputs, not fprintf: a '%' in the description must not be read as a format directive.
    fputs(describeInfo(info, session.description()).c_str(), out);
    return 0;
}

// Follows the same order and exit codes as runInfoCommand: options, help, model, driver, output.
// Help is answered before a session is made, so it works even if the driver cannot load.
int runParamsCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions options = parseOptions(args, {{"--model", "-m"}, {"--raw", "--default", "--help", "-h"}});
    if (!options.error.empty() || !options.operands.empty()) {
        fprintf(err, "kdscan: params: %s\nusage: kdscan params [--model M] [--default] [--raw]\n",
                options.error.empty() ? "unexpected operand" : options.error.c_str());
        return 2;
    }
    if (options.has("--help") || options.has("-h")) {
        fprintf(out, "usage: kdscan params [--model M] [--default] [--raw]\n"
                     "Prints the current (or, with --default, the default) parameter block;\n"
                     "--raw writes its 64 bytes to standard output.\n");
        return 0;
    }
    std::string model = chosenModel(options.value("--model", options.value("-m")), err);
    // chosenModel has already printed the reason.
    if (model.empty()) return 2;
    DriverSession session;
    std::string error;
    Bytes params;
    if (!session.load(model, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return 1;
    }
    // The first argument selects the current block, hence the negation: --default passes false,
    // and its absence passes true.
    if (!session.readParams(!options.has("--default"), params)) {
        fprintf(err, "kdscan: the driver has no memory for its parameter blocks\n");
        return 1;
    }
    if (options.has("--raw")) return writeRaw(params, out, err);
    fputs(describeParams(params).c_str(), out);
    return 0;
}

}  // namespace host
