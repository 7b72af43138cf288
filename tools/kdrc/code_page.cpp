/*
 * iconv-based UTF-8 to CP932 conversion.  One converter serves the whole
 * run; it is reset before each text so that no shift state carries over.
 */
#include "code_page.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kdrc {

namespace {

iconv_t converter() {
    static iconv_t handle = [] {
        iconv_t opened = iconv_open("CP932", "UTF-8");
        if (opened == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert UTF-8 to CP932 on this system");
        return opened;
    }();
    return handle;
}

}   // namespace

std::optional<std::string> toCodePage932(const std::string& utf8) {
    iconv_t handle = converter();
    iconv(handle, nullptr, nullptr, nullptr, nullptr);

    std::string input = utf8;
    // CP932 never needs more bytes than UTF-8 for the same text.
    std::string output(input.size() + 4, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

}   // namespace kdrc
