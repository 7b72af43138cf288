/*
 * Who may scan or delete.  A browser request (one that carries Origin or
 * Sec-Fetch-Site, as every browser's fetch does) must come from the page's
 * own origin and carry the server's anti-forgery token; another site's page
 * can neither read the token nor pass the origin check.  eSCL applications
 * send neither header and are served as eSCL expects.
 */
#ifndef HOST_SERVE_REQUEST_GUARD_H
#define HOST_SERVE_REQUEST_GUARD_H

#include <string>

#include "http_server.h"

namespace serve {

constexpr const char* TokenHeader = "x-kdscan-token";

bool isBrowserRequest(const HttpRequest& request);
// "" when the request may act; otherwise why not (a 403).  origin: "http://HOST" of the request.
std::string refuseAction(const HttpRequest& request, const std::string& origin, const std::string& token);
// A browser's request must name the scanner by an address of its own (an IP
// address, localhost, a .local name or this machine's name): a name of
// another site that resolves here (DNS rebinding) would otherwise make that
// site's pages "same-origin" with the scanner's.  eSCL clients are not asked.
bool acceptableHost(const std::string& hostHeader, const std::string& machineName);
std::string machineName();

// A new random token (hex).
std::string newToken();

}   // namespace serve

#endif
