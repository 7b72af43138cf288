/*
 * A small option reader in the usual style: --name VALUE, --name=VALUE,
 * -x VALUE, flags, and the remaining operands in order.
 */
#ifndef HOST_COMMON_COMMAND_LINE_H
#define HOST_COMMON_COMMAND_LINE_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace host {

struct OptionTable {
    OptionTable(std::set<std::string> withValueNames, std::set<std::string> flagNames,
                std::set<std::string> optionalValueNames = {})
        : withValue(std::move(withValueNames)),
          flags(std::move(flagNames)),
          optionalValue(std::move(optionalValueNames)) {}
    std::set<std::string> withValue;       // "--model", "-d", ...
    std::set<std::string> flags;           // "--raw", ...
    std::set<std::string> optionalValue;   // a value only as --name=VALUE; bare, a flag ("--batch")
};

struct ParsedOptions {
    std::map<std::string, std::vector<std::string>> values;   // every occurrence, in order
    std::set<std::string> flags;
    std::vector<std::string> operands;
    std::string error;   // empty when the line was understood

    bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
    std::string value(const std::string& name, const std::string& fallback = "") const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second.back();
    }
};

// Parses args (without the command word); "--" ends the options.
ParsedOptions parseOptions(const std::vector<std::string>& args, const OptionTable& table);

}   // namespace host

#endif
