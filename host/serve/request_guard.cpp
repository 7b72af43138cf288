/* The same-origin and token checks. */
#include "request_guard.h"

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

}  // namespace

bool isBrowserRequest(const HttpRequest& request) {
    return request.hasHeader("origin") || request.hasHeader("sec-fetch-site");
}

std::string refuseAction(const HttpRequest& request, const std::string& origin, const std::string& token) {
    if (!isBrowserRequest(request)) return "";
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
    for (int i = 0; i < 32; ++i) token += digits[random() & 15];
    return token;
}

}  // namespace serve
