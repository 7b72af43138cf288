/* Reading an option line. */
#include "command_line.h"

namespace host {

namespace {

// "-vp", "-dsim", "-vdsim", "-vd sim": each letter a flag until one that
// takes a value, which takes the rest of the word or else the next word.
bool readShortGroup(const std::vector<std::string>& args, size_t& i, const OptionTable& table, ParsedOptions& parsed) {
    const std::string& arg = args[i];
    for (size_t at = 1; at < arg.size(); ++at) {
        const std::string name = std::string("-") + arg[at];
        if (table.withValue.count(name)) {
            if (at + 1 < arg.size()) {
                parsed.values[name].push_back(arg.substr(at + 1));
            } else if (i + 1 < args.size()) {
                parsed.values[name].push_back(args[++i]);
            } else {
                parsed.error = "option " + name + " needs a value";
                return false;
            }
            return true;
        }
        if (!table.flags.count(name)) {
            parsed.error = "unknown option " + (at == 1 ? arg : name + " in " + arg);
            return false;
        }
        parsed.flags.insert(name);
    }
    return true;
}

}   // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const OptionTable& table) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        } else if (arg[1] != '-' && arg.size() > 2) {
            // Short options as getopt reads them: flags grouped (-vp), and a
            // value joined to its letter (-dsim) or to the end of a group.
            if (!readShortGroup(args, i, table, parsed)) return parsed;
            continue;
        }
        if (table.optionalValue.count(name)) {
            if (inlineValue)
                parsed.values[name].push_back(value);
            else
                parsed.flags.insert(name);
        } else if (table.flags.count(name) && !inlineValue) {
            parsed.flags.insert(name);
        } else if (table.withValue.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    parsed.error = "option " + name + " needs a value";
                    return parsed;
                }
                value = args[++i];
            }
            parsed.values[name].push_back(value);
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    return parsed;
}

}   // namespace host
