// The HTTP layer over loopback: limits, the log line, a client that leaves.
#include "http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_backend.h"

namespace serve_test {
namespace {

using namespace serve;
using namespace std::chrono_literals;

// Starts a real server on a loopback port and talks to it over plain sockets, so limits, log lines
// and disconnects are seen from the client's side. Server holds the log file and runs the HTTP
// layer for the length of a test, while exchange() sends raw bytes and collects the reply for
// statusOf() to read. The echo handler returns what the server parsed, which ties the request sent
// to the reply checked. The last two tests call the address parser and the log text function
// directly.
int connectTo(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// Sends the raw request and reads until the server closes or the reply is complete.
std::string exchange(uint16_t port, const std::string& request) {
    int fd = connectTo(port);
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test program.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // Not a test failure: the server may refuse an oversized request and close before all of
        // it is sent, and the reply is still read below.
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    // Closes the sending side only, so the server sees the end of the input while its reply can
    // still arrive.
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    return reply;
}

// "HTTP/1.1 " takes nine characters, so the code is at 9 to 11. A missing or cut-off reply gives
// 0, which matches no expected status.
int statusOf(const std::string& reply) { return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0; }

struct Server {
    explicit Server(HttpHandler handler) : log(tmpfile()), http(std::move(handler), log, false) {
        std::string error;
        ListenAddress address;
        // Port 0 lets the system pick a free port; tests ask http.port() for it.
        address.port = 0;
        EXPECT_TRUE(http.start(address, nullptr, error)) << error;
    }
    ~Server() {
        // The server must stop before the log it writes to is closed.
        http.stop();
        fclose(log);
    }
    std::string logText() { return readLog(log); }
    // Declared before http because members are initialised in this order and http is given the
    // open log.
    FILE* log;
    HttpServer http;
};

HttpResponse echo(const HttpRequest& request) {
    return textResponse(200, request.method + " " + request.path + " " + std::to_string(request.body.size()) + " " +
                                 request.header("x-probe"));
}

TEST(HttpServer, AnswersAndLogsOneLinePerRequest) {
    Server s(echo);
    std::string reply = exchange(s.http.port(),
                                 "POST /a/b?x=1 HTTP/1.1\r\nHost: h\r\nX-Probe: yes\r\nContent-Length: 5\r\n"
                                 "Connection: close\r\n\r\nhello");
    EXPECT_EQ(statusOf(reply), 200);
    EXPECT_NE(reply.find("POST /a/b 5 yes"), std::string::npos) << reply;
    EXPECT_NE(reply.find("X-Content-Type-Options: nosniff"), std::string::npos);
    // The reply can reach the client before the log line is written, so give the server a moment.
    std::this_thread::sleep_for(50ms);
    // method, path, status, bytes, time
    EXPECT_NE(s.logText().find("kdscan serve: POST /a/b 200 16 "), std::string::npos) << s.logText();
}

TEST(HttpServer, BoundsRequests) {
    Server s(echo);
    std::string manyHeaders = "GET / HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; i < 60; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"too many headers", manyHeaders + "\r\n", 431},
        {"a declared body over the limit", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10000000\r\n\r\n", 413},
        {"a chunked body over the limit",
         "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [] {
                 std::string b;
                 // Chunk lengths are hexadecimal: 1000 is 4096 bytes, so 20 chunks carry 81920
                 // bytes with no total declared in advance.
                 for (int i = 0; i < 20; ++i) b += "1000\r\n" + std::string(4096, 'x') + "\r\n";
                 return b;
             }() +
             "0\r\n\r\n",
         413},
        {"huge header line", "GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(100000, 'b') + "\r\n\r\n", 431},
        {"garbage", "\x01\x02 nonsense\r\n\r\n", 400},
    };
    for (const Case& c : cases) EXPECT_EQ(statusOf(exchange(s.http.port(), c.request)), c.status) << c.what;
    // Still serving.
    EXPECT_EQ(statusOf(exchange(s.http.port(), "GET /ok HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")), 200);
}

TEST(HttpServer, AHandlerSeesItsClientGo) {
    // Declared before the server, so it outlives the handler that writes to it by reference.
    std::atomic<bool> sawGone{false};
    Server s([&](const HttpRequest& request) {
        // Gives up after 500 waits of 10 ms, about 5 seconds, so the handler returns even if the
        // disconnect is not noticed.
        for (int i = 0; i < 500 && !request.clientGone(); ++i) std::this_thread::sleep_for(10ms);
        sawGone = request.clientGone();
        return textResponse(200, "late");
    });
    int fd = connectTo(s.http.port());
    const std::string request = "GET /wait HTTP/1.1\r\nHost: h\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // Lets the request reach the handler first, so the close happens while it is waiting.
    std::this_thread::sleep_for(50ms);
    close(fd);
    for (int i = 0; i < 300 && !sawGone; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(sawGone);
}

TEST(HttpServer, ListenAddresses) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080}, {"[::1]:9000", true, "::1", 9000}, {":0", true, "127.0.0.1", 0},
        {"0.0.0.0:80", true, "0.0.0.0", 80},         {"localhost:80", false, "", 0},    {"127.0.0.1", false, "", 0},
        {"127.0.0.1:99999", false, "", 0},           {"127.0.0.1:x", false, "", 0}};
    for (const Case& c : cases) {
        ListenAddress address;
        std::string error;
        EXPECT_EQ(parseListenAddress(c.text, address, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        }
    }
}

TEST(HttpServer, LogLinesCannotBeForged) {
    // The line break becomes a question mark, so one request cannot produce a second log line.
    // Long text is cut as well.
    EXPECT_EQ(loggable("/a\nkdscan serve: GET /x 200"), "/a?kdscan serve: GET /x 200");
    EXPECT_LE(loggable(std::string(1000, 'p')).size(), 170u);
}

}   // namespace
}   // namespace serve_test
