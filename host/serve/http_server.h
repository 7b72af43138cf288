/*
 * The HTTP side of kdscan serve, on libmicrohttpd: one handler for every
 * request, bounded request sizes and header counts, one log line per
 * request (method, path, status, bytes, time).  A thread per connection, so
 * that a handler may wait for a page while it watches its client; a request
 * must arrive whole within a deadline, so a client sending a byte now and
 * then cannot hold a connection.
 */
#ifndef HOST_SERVE_HTTP_SERVER_H
#define HOST_SERVE_HTTP_SERVER_H

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace serve {

struct HttpRequest {
    std::string method;
    std::string path;                             // without the query
    std::map<std::string, std::string> headers;   // names in lower case
    std::map<std::string, std::string> query;
    std::string body;
    std::string peer;                   // the client's address
    std::function<bool()> clientGone;   // true once the client has closed its side

    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? "" : it->second;
    }
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    int fd = -1;   // a file sent instead of the body; the server closes it
    uint64_t fdSize = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    // Told once whether the whole answer reached the client (false: the connection broke or the write failed).
    std::function<void(bool delivered)> finished;
};

HttpResponse textResponse(int status, const std::string& text);
HttpResponse contentResponse(int status, const std::string& contentType, std::string body);
bool startsWith(const std::string& text, const std::string& prefix);

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

struct ListenAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
};
// "ADDR:PORT", "[V6ADDR]:PORT" or ":PORT"; the address must be numeric.
bool parseListenAddress(const std::string& text, ListenAddress& address, std::string& error);

struct TlsMaterial {
    std::string certificatePem;
    std::string keyPem;
};

class HttpServer {
public:
    HttpServer(HttpHandler handler, FILE* log, bool verbose);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // tls may be null for plain HTTP.
    bool start(const ListenAddress& address, const TlsMaterial* tls, std::string& error);
    void stop();
    uint16_t port() const { return port_; }
    // Whether the listening socket takes both IPv4 and IPv6 (a wildcard address).
    bool dualStack() const { return dualStack_; }

    // Internal: called by the library's callbacks.
    struct Exchange;
    struct Link;
    void finished(Exchange* exchange, bool completed);
    Link* linkOpened(int fd);
    void linkClosed(Link* link);
    void linkAnswering(Link* link, bool answering);
    void linkRequestBegun(Link* link);
    HttpHandler& handler() { return handler_; }
    bool verbose() const { return verbose_; }
    FILE* log() const { return log_; }

private:
    void watchDeadlines();

    HttpHandler handler_;
    FILE* log_;
    bool verbose_;
    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
    bool dualStack_ = false;
    // The open connections, for the request deadline the library does not keep.
    std::mutex linksMutex_;
    std::condition_variable linksChanged_;
    std::set<Link*> links_;
    bool stopping_ = false;
    std::thread watcher_;
};

// A path or other client text made safe for one log line.
std::string loggable(const std::string& text);

}   // namespace serve

#endif
