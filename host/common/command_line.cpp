/* Reading an option line. */
#include "command_line.h"

namespace host {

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
