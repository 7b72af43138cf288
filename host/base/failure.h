/*
 * The host's one way to report a failure: a routine that can fail returns
 * false (or null) and leaves why in the caller's text, so that the caller
 * can add its own context before it reaches the person.
 *
 *     if (!in) return fail(error, "cannot read " + path);
 */
#ifndef HOST_BASE_FAILURE_H
#define HOST_BASE_FAILURE_H

#include <string>
#include <utility>

namespace host {

// Records why and gives the false that reports it.
inline bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// The same for a routine whose failure value is a null pointer.
inline std::nullptr_t failNull(std::string& error, std::string why) {
    error = std::move(why);
    return nullptr;
}

}   // namespace host

#endif
