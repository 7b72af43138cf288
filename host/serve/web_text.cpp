/* Form decoding and JSON writing. */
#include "web_text.h"

#include <cstdio>

namespace serve {

namespace {

// Turns url-encoded form bodies into a map of fields and writes values out as JSON text. parseForm
// splits a body at '&' and '=' before decode sees the pieces, so an escaped separator such as %26
// stays inside its value. On the way out, jsonArray joins elements that are already JSON, for
// example literals from jsonString.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // An escape needs two more characters: in "%4" the index 0 + 2 reaches the size 2, so
            // the text is refused before the reads below could pass its end.
            if (i + 2 >= text.size()) return false;
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return true;
}

}   // namespace

bool parseForm(const std::string& body, std::map<std::string, std::string>& fields) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string item = body.substr(start, end - start);
        if (!item.empty()) {
            const size_t equals = item.find('=');
            std::string name, value;
            if (!decode(item.substr(0, equals), name)) return false;
            if (equals != std::string::npos && !decode(item.substr(equals + 1), value)) return false;
            // A field without '=' is kept with an empty value, but "=x" has no name and is
            // refused. Names are compared decoded, so "a=1&%61=2" counts as a repeat.
            if (name.empty() || fields.count(name)) return false;
            fields[name] = value;
        }
        start = end + 1;
    }
    return true;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                char escaped[8];
                snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string jsonArray(const std::vector<std::string>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
    return out + "]";
}

}   // namespace serve
