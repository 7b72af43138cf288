/* The info, params and -L commands. */
#include "block_commands.h"

#include "command_line.h"
#include "device_probe.h"
#include "front_options.h"
#include "param_check.h"
#include "param_file.h"
#include "saved_settings.h"
#include "scan_job.h"

namespace host {

namespace {

// Prints parameter and information blocks as text or raw bytes, and reports which drivers load and
// what answers on a device. Each command parses its options first and settles usage errors and
// help before it touches a driver. Printing a block needs a model and an open session, except that
// a block file needs neither and saved settings need only the model. The listing opens no scan
// session: it loads each known driver in turn, then installs the chosen device and probes it.
// Mistakes in the options give ExitUsage, and failures while working give ExitFailure.
int writeRaw(const Bytes& bytes, FILE* out, FILE* err) {
    // The flush is part of the test because fwrite may only fill the stream's buffer; a full disk
    // or closed pipe could otherwise go unnoticed and the command would return 0.
    if (fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fflush(out) != 0) {
        fprintf(err, "kdscan: cannot write the block to standard output\n");
        return ExitFailure;
    }
    return 0;
}

int commandUsage(FILE* err, const char* command, const std::string& problem, const char* usage) {
    fprintf(err, "kdscan: %s: %s\nusage: %s\n", command, problem.c_str(), usage);
    return ExitUsage;
}

// The model's session on the chosen device; false after saying why.
bool openSession(const ParsedOptions& options, const std::string& model, ScanSession& session, FILE* err) {
    DeviceChoice choice;
    std::string error;
    // -d wins over --device-name, which is only its fallback. The session is opened only when the
    // device text parsed, so the one error text belongs to whichever step failed.
    if (!parseDeviceChoice(chosenDeviceText(options.value("-d", options.value("--device-name"))), choice, error) ||
        !session.open(model, choice, 0, 1, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return false;
    }
    return true;
}

}   // namespace

int runInfoCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    static const char* Usage = "kdscan info [--model M] [-d DEVICE] [--raw]";
    ParsedOptions options =
        parseOptions(args, {{"--model", "-m", "-d", "--device-name"}, {"--raw", "--help", "-h"}, {}});
    // Tested before help, so "info --help extra" is a usage error and not a help request.
    if (!options.error.empty() || !options.operands.empty())
        return commandUsage(err, "info", options.error.empty() ? "unexpected operand" : options.error, Usage);
    if (options.has("--help") || options.has("-h")) {
        fprintf(out,
                "usage: %s\n"
                "Prints the model's information block, asked of the driver with the device set up (so the\n"
                "option units attached to the device show); --raw writes its 256 bytes to standard output.\n",
                Usage);
        return 0;
    }
    std::string model = chosenModel(options.value("--model", options.value("-m")), err);
    // chosenModel has already printed the reason, so only the exit code is left to give.
    if (model.empty()) return ExitUsage;
    ScanSession session;
    std::string error;
    Bytes info;
    if (!openSession(options, model, session, err)) return ExitFailure;
    if (!session.readInfo(info, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitFailure;
    }
    if (options.has("--raw")) return writeRaw(info, out, err);
    fputs(describeInfo(info, session.driver().description()).c_str(), out);
    return 0;
}

int runParamsCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    static const char* Usage = "kdscan params [--model M] [-d DEVICE] [--default | --saved] [--raw] [FILE]";
    ParsedOptions options = parseOptions(
        args, {{"--model", "-m", "-d", "--device-name"}, {"--raw", "--default", "--saved", "--help", "-h"}, {}});
    if (!options.error.empty() || options.operands.size() > 1)
        return commandUsage(err, "params", options.error.empty() ? "more than one FILE" : options.error, Usage);
    if (options.has("--help") || options.has("-h")) {
        fprintf(out,
                "usage: %s\n"
                "Prints a parameter block field by field: FILE (a block saved with --save-params or by\n"
                "kdscan setup), the settings saved for the model (--saved), the model's defaults\n"
                "(--default), or else the driver's current block; --raw writes its 64 bytes.\n",
                Usage);
        return 0;
    }
    std::string error;
    Bytes params;
    // A FILE takes precedence over --saved and --default, and it is handled before the model is
    // looked at, so a --model given with it goes unchecked.
    if (options.operands.size() == 1) {
        if (!readParamsFile(options.operands[0], params, error)) {
            fprintf(err, "kdscan: params: %s\n", error.c_str());
            return ExitFailure;
        }
        // The comma expression discards the result of fputs and yields 0, which gives both arms an
        // int exit code.
        return options.has("--raw") ? writeRaw(params, out, err) : (fputs(describeParams(params).c_str(), out), 0);
    }
    std::string model = chosenModel(options.value("--model", options.value("-m")), err);
    if (model.empty()) return ExitUsage;
    // Saved settings are read without opening a session, so no device is needed; --saved wins when
    // --default is given too.
    if (options.has("--saved")) {
        if (!loadSavedSettings(model, params, error)) {
            // An empty error after a failed load means that nothing is saved for the model, as
            // opposed to settings that could not be read. The joined text is a temporary that
            // lives until fprintf returns; keeping its c_str() in a variable beforehand would
            // leave a dangling pointer.
            fprintf(err, "kdscan: params: %s\n",
                    error.empty()
                        ? ("no settings are saved for " + model + " (" + savedSettingsPath(model) + ")").c_str()
                        : error.c_str());
            return ExitFailure;
        }
        return options.has("--raw") ? writeRaw(params, out, err) : (fputs(describeParams(params).c_str(), out), 0);
    }
    ScanSession session;
    if (!openSession(options, model, session, err)) return ExitFailure;
    // Without --default the driver's current block is read; both calls fill the same params and
    // error.
    if (!(options.has("--default") ? session.readDefaults(params, error) : session.readCurrent(params, error))) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitFailure;
    }
    if (options.has("--raw")) return writeRaw(params, out, err);
    fputs(describeParams(params).c_str(), out);
    return 0;
}

int runListCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions options = parseOptions(args, {{"-d", "--device-name", "--model", "-m"}, {}, {}});
    if (!options.error.empty() || !options.operands.empty()) {
        fprintf(err, "usage: kdscan -L [-d DEVICE] [--model M]\n");
        return ExitUsage;
    }
    int found = 0;
    for (const std::string& model : knownModels()) {
        // Declared inside the loop, so each model gets a fresh session and the previous one is
        // destroyed before the next driver loads.
        DriverSession session;
        std::string error;
        // A driver that does not load is left out of the list without a message; only finding none
        // at all is a failure.
        if (!session.load(model, error)) continue;
        fprintf(out, "model %-8s %s\n", model.c_str(), session.description().c_str());
        ++found;
    }
    if (found == 0) {
        fprintf(out, "no driver library found (looked beside kdscan in ../lib and on KD_MODULE_PATH)\n");
        return ExitFailure;
    }
    DeviceChoice choice;
    std::string text = chosenDeviceText(options.value("-d", options.value("--device-name"))), error;
    if (!parseDeviceChoice(text, choice, error)) {
        fprintf(err, "kdscan: %s\n", error.c_str());
        return ExitUsage;
    }
    const char* kind = choice.kind == DeviceKind::BuiltIn  ? "the built-in virtual scanner"
                       : choice.kind == DeviceKind::Socket ? "a kdscan-sim on a Unix socket"
                                                           : "a character device";
    // The built-in scanner plays the model asked for (the default one otherwise).
    const std::string model = chosenModel(options.value("--model", options.value("-m")), err);
    if (model.empty()) return ExitUsage;
    InstalledDevice device;
    // Must come before the probe, which takes no argument and so can only ask the device that is
    // installed. A failure is printed to out, as part of the device's report.
    if (!device.install(choice, model, 0, 1, error)) {
        fprintf(out, "device %s (%s): cannot be installed: %s\n", text.c_str(), kind, error.c_str());
        return ExitFailure;
    }
    const DeviceAnswer answer = probeDevice();
    fprintf(out, "device %s (%s)\n  answers: %s\n", text.c_str(), kind, describeAnswer(answer).c_str());
    // Line advice is given only for a character device that stayed silent or sent something
    // unrecognised; the second argument tells these two cases apart.
    if (choice.kind == DeviceKind::CharacterDevice &&
        (answer.kind == DeviceAnswer::Kind::NoAnswer || answer.kind == DeviceAnswer::Kind::Unrecognised))
        fprintf(out, "  as a serial line: %s\n",
                serialLineAdvice(choice, answer.kind == DeviceAnswer::Kind::Unrecognised).c_str());
    // The exit code follows this: 0 only when one of the two scanner generations answered, even if
    // drivers were listed and the device installed.
    const bool answered =
        answer.kind == DeviceAnswer::Kind::OptionUnitGeneration || answer.kind == DeviceAnswer::Kind::EarlierGeneration;
    if (answered)
        fprintf(out, "  use it with: --model %s\n",
                answer.kind == DeviceAnswer::Kind::OptionUnitGeneration ? "KD-7310 or KD-7320" : "KD-5210 or KD-5220");
    return answered ? 0 : ExitFailure;
}

}   // namespace host
