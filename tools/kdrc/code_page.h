/*
 * Conversion of script text (UTF-8) into the code page 932 bytes the
 * modules store, through the C library's iconv.
 */
#ifndef KDRC_CODE_PAGE_H
#define KDRC_CODE_PAGE_H

#include <optional>
#include <string>

namespace kdrc {

// The CP932 bytes of the text, or nothing when a character has no CP932
// form (or the text is not valid UTF-8).
std::optional<std::string> toCodePage932(const std::string& utf8);

}   // namespace kdrc

#endif
