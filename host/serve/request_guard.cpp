/* The same-origin and token checks. */
#include "request_guard.h"

#include <arpa/inet.h>
#include <strings.h>
#include <unistd.h>

#include <random>

namespace serve {

namespace {

// The same length and no early exit: the comparison does not tell how much of a guess was right.
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}   // namespace

// A port and one trailing dot are cut off before comparing, so "scanner.local.:8080" is judged as
// "scanner.local". A header that is empty after that is refused.
bool acceptableHost(const std::string& header, const std::string& machine) {
    std::string host = header;
    // An IPv6 address has colons of its own, so the bracketed form is handled before the cut at
    // the first colon below: "[::1]:80" gives "::1".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos) return false;
        host = host.substr(1, close - 1);
        in6_addr v6;
        return inet_pton(AF_INET6, host.c_str(), &v6) == 1;
    }
    host = host.substr(0, host.find(':'));
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return false;
    in_addr v4;
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return true;
    const std::string local = ".local";
    if (strcasecmp(host.c_str(), "localhost") == 0) return true;
    // The name must be longer than the suffix, so ".local" alone does not pass, and the pointer
    // arithmetic stays inside the string.
    if (host.size() > local.size() && strcasecmp(host.c_str() + host.size() - local.size(), local.c_str()) == 0)
        return true;
    // An empty machine, which machineName() returns on failure, matches nothing.
    return !machine.empty() && strcasecmp(host.c_str(), machine.c_str()) == 0;
}

std::string machineName() {
    char name[256] = {};
    // The array starts as zeros and its last byte is never offered to gethostname, so a cut-off
    // name still ends in a zero.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

bool isBrowserRequest(const HttpRequest& request) {
    return request.hasHeader("origin") || request.hasHeader("sec-fetch-site");
}

std::string refuseAction(const HttpRequest& request, const std::string& origin, const std::string& token) {
    if (!isBrowserRequest(request)) return "";
    // Each header is compared when it is present, and isBrowserRequest() has ensured that at least
    // one is. The token is then asked for whichever of them came.
    if (request.hasHeader("sec-fetch-site") && request.header("sec-fetch-site") != "same-origin")
        return "only the scanner's own page may do this";
    if (request.hasHeader("origin") && (origin.empty() || request.header("origin") != origin))
        return "only the scanner's own page may do this";
    if (token.empty() || !sameSecret(request.header(TokenHeader), token))
        return "the page's anti-forgery token is missing or wrong; reload the page";
    return "";
}

std::string newToken() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    // The mask keeps four random bits for each digit, so the 32 digits carry 128 bits.
    for (int i = 0; i < 32; ++i) token += digits[random() & 15];
    return token;
}

}   // namespace serve
