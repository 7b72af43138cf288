// Who may scan or delete: browser requests need the page's origin and token; eSCL clients send neither header.
#include "request_guard.h"

#include <gtest/gtest.h>

#include "web_service.h"
#include "web_text.h"

namespace serve_test {
namespace {

using namespace serve;

// Checks which requests may make the scanner act, using tables of cases passed straight to the
// functions with no server running. isAction() picks out the requests that need guarding,
// refuseAction() judges their headers, and acceptableHost() judges the name the client used for
// the server. The last test covers form parsing and JSON strings.
TEST(RequestGuard, BrowserActionsNeedTheOriginAndTheToken) {
    const std::string origin = "http://127.0.0.1:8080", token = "0123456789abcdef0123456789abcdef";
    // With neither browser header a request passes without a token; either header makes the token
    // necessary. The wrong token differs only in its last digit, so every digit must count. A
    // foreign origin is refused even with the right token.
    struct Case {
        const char* what;
        std::map<std::string, std::string> headers;
        bool allowed;
    } cases[] = {
        {"an eSCL application", {}, true},
        {"the page with its token",
         {{"origin", origin}, {"sec-fetch-site", "same-origin"}, {TokenHeader, token}},
         true},
        {"the page, no Origin sent", {{"sec-fetch-site", "same-origin"}, {TokenHeader, token}}, true},
        {"the page without its token", {{"origin", origin}, {"sec-fetch-site", "same-origin"}}, false},
        {"a wrong token",
         {{"origin", origin}, {"sec-fetch-site", "same-origin"}, {TokenHeader, "0123456789abcdef0123456789abcdee"}},
         false},
        {"a short token", {{"origin", origin}, {TokenHeader, "0123"}}, false},
        {"another site's form", {{"origin", "http://evil.example"}, {"sec-fetch-site", "cross-site"}}, false},
        {"another site with a stolen token", {{"origin", "http://evil.example"}, {TokenHeader, token}}, false},
        {"a cross-site image or link", {{"sec-fetch-site", "cross-site"}, {TokenHeader, token}}, false},
        {"a same-site neighbour", {{"sec-fetch-site", "same-site"}, {TokenHeader, token}}, false},
        {"a typed address", {{"sec-fetch-site", "none"}}, false},
        {"an opaque origin", {{"origin", "null"}, {TokenHeader, token}}, false},
    };
    for (const Case& c : cases) {
        // Method and path are the same for all cases, so the headers alone decide. An empty
        // refusal means allowed.
        HttpRequest request;
        request.method = "POST";
        request.path = "/eSCL/ScanJobs";
        request.headers = c.headers;
        EXPECT_EQ(refuseAction(request, origin, token).empty(), c.allowed) << c.what;
    }
}

// Address literals, localhost, names under .local and the server's own name are accepted, whatever
// the case, port or trailing dot. The whole name must match: 127.0.0.1.evil.example only begins
// like an address, and "local" alone has no host part.
TEST(RequestGuard, BrowsersMustNameTheScannerByItsOwnAddress) {
    struct Case {
        const char* host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1:8080", true},
        {"192.0.2.20", true},
        {"[::1]:8080", true},
        {"localhost:8080", true},
        {"LOCALHOST", true},
        {"office-pc.local:8080", true},
        {"office-pc.local.", true},
        {"scanhost", true},
        {"ScanHost:80", true},
        {"evil.example:8080", false},
        {"127.0.0.1.evil.example", false},
        {"local", false},
        {"", false},
        {"[not-an-address]", false},
        {"[::1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(acceptableHost(c.host, "scanhost"), c.accepted) << c.host;
}

// The method does not settle it: a GET of NextDocument counts as an action because it fetches the
// job's next page, while a GET of the status or of a stored page does not.
TEST(RequestGuard, WhatCountsAsAnAction) {
    struct Case {
        const char* method;
        const char* path;
        bool action;
    } cases[] = {
        {"POST", "/eSCL/ScanJobs", true},
        {"DELETE", "/eSCL/ScanJobs/x", true},
        {"GET", "/eSCL/ScanJobs/x/NextDocument", true},
        {"GET", "/eSCL/ScannerStatus", false},
        {"POST", "/kdscan/preview", true},
        {"GET", "/kdscan/pages/1.png", false},
        {"DELETE", "/kdscan/pages/1", true},
        {"GET", "/", false},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.path = c.path;
        EXPECT_EQ(isAction(request), c.action) << c.method << " " << c.path;
    }
}

TEST(WebText, FormsAndJson) {
    std::map<std::string, std::string> fields;
    EXPECT_TRUE(parseForm("type=full&left=8&name=a%20b+c&empty=", fields));
    // Both %20 and + decode to a space.
    EXPECT_EQ(fields["name"], "a b c");
    EXPECT_EQ(fields["empty"], "");
    // In order: digits that are not hexadecimal, an escape cut short, a name given twice, and an
    // empty name.
    for (const char* bad : {"a=%zz", "a=%4", "a=1&a=2", "=1"}) {
        std::map<std::string, std::string> f;
        EXPECT_FALSE(parseForm(bad, f)) << bad;
    }
    EXPECT_EQ(jsonString("a\"b\\c\n</script>"), "\"a\\\"b\\\\c\\n\\u003c/script\\u003e\"");
}

}   // namespace
}   // namespace serve_test
