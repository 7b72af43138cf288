/* libmicrohttpd under the server's one handler, with its limits and log. */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>

#include "failure.h"
#include "serve_limits.h"

namespace serve {

// One request from its first line to its last byte sent.
struct HttpServer::Exchange {
    // Set when beginExchange creates the object; finished measures the logged duration from here,
    // so it includes the time the request took to arrive.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // The address as first received. It is logged only when path is still empty, that is, when the
    // request ended before answer was called.
    std::string uri;
    std::string method;
    std::string path;
    std::string body;
    // Tells the first call of answer for a request from the later ones.
    bool headersChecked = false;
    bool bodyTooLarge = false;
    bool answered = false;
    // Stays 0 until queue sets it; the log shows 0 as "-".
    int status = 0;
    // The body size of the queued answer, logged only if the transfer completed.
    uint64_t bytes = 0;
    std::string peer;
    std::function<void(bool)> finished;   // the handler's, told how the transfer ended
};

// One connection, from accept to close.  The descriptor is the server's own
// duplicate, so that shutting a late request's socket down can never touch
// a descriptor the library has closed and reused.
struct HttpServer::Link {
    // Remains -1 when the connection has no descriptor or duplicating it failed; watchDeadlines
    // then skips the link.
    int fd = -1;
    // From here on the fields are shared between the connection's thread and the watcher, so they
    // are read and written under linksMutex_.
    std::chrono::steady_clock::time_point requestStart = std::chrono::steady_clock::now();
    // A new connection's request is due at once; a kept-alive one waits for
    // its next request as long as the library lets an idle connection be.
    std::chrono::seconds limit{RequestDeadlineSeconds};
    bool waitingForNext = false;   // kept alive after an answer, no request line yet
    bool answering = false;        // the request is in; the deadline no longer applies
    // Set once the socket has been shut down. The link stays in links_ until the library closes
    // the connection, and without this mark each round would shut it down and log it again.
    bool cut = false;
};

namespace {

// Supplies body text for textResponse, not the status line. A status missing here gives "", and
// the body is then a lone newline.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "";
    }
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names are stored in lower case because HTTP header names ignore case, so look-ups must use lower
// case, as in header("host"). A repeated header keeps its last value, and a missing value is
// stored as "".
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(cls);
    if (key) (*headers)[lower(key)] = value ? value : "";
    return MHD_YES;
}

// Unlike header names, argument names keep their case. The last of several equal names wins.
MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* query = static_cast<std::map<std::string, std::string>*>(cls);
    if (key) (*query)[key] = value ? value : "";
    return MHD_YES;
}

// Gives "?" for a missing address and for families other than IPv4 and IPv6.
std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (!address) return text;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // An IPv4 client of a dual-stack socket, as it would be named on an IPv4 one.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

// The peer has shut its side (or the socket failed): nobody waits for the answer.
bool peerHasGone(int fd) {
    // POLLRDHUP has to be asked for; poll reports the other three conditions unasked. The timeout
    // of 0 makes this a check that never waits.
    pollfd p = {fd, POLLRDHUP, 0};
    // No event, or a failing poll, counts as the peer still being there.
    if (poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

MHD_Result queue(MHD_Connection* connection, HttpServer::Exchange& exchange, HttpResponse& response) {
    // Moved over before anything below can fail, so endExchange still finds the callback when no
    // answer could be queued.
    exchange.finished = std::move(response.finished);
    MHD_Response* reply = nullptr;
    uint64_t bytes = 0;
    // A successful MHD_create_response_from_fd64 makes the library the owner of the descriptor,
    // which it closes with the reply. If creation fails it is closed here. Either way response.fd
    // is reset so that nothing uses it again.
    if (response.fd >= 0) {
        reply = MHD_create_response_from_fd64(response.fdSize, response.fd);
        if (!reply) close(response.fd);
        bytes = response.fdSize;
        response.fd = -1;
    } else {
        // The body belongs to a local object of the caller and is gone before the library sends
        // it, hence the copy.
        reply = MHD_create_response_from_buffer(response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
        bytes = response.body.size();
    }
    // MHD_NO makes the library close the connection without an answer.
    if (!reply) return MHD_NO;
    MHD_add_response_header(reply, "Content-Type", response.contentType.c_str());
    MHD_add_response_header(reply, "X-Content-Type-Options", "nosniff");
    // An answer is marked no-store unless the handler chose a Cache-Control of its own, written in
    // any case.
    bool cacheSet = false;
    for (const auto& header : response.headers) {
        MHD_add_response_header(reply, header.first.c_str(), header.second.c_str());
        cacheSet = cacheSet || lower(header.first) == "cache-control";
    }
    if (!cacheSet) MHD_add_response_header(reply, "Cache-Control", "no-store");
    exchange.status = response.status;
    exchange.bytes = bytes;
    exchange.answered = true;
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(response.status), reply);
    // Gives up only this function's reference; a queued reply is kept by the library until it is
    // sent. If queueing failed, this frees the reply and closes its file.
    MHD_destroy_response(reply);
    return result;
}

// The connection is closed after a refusal because part of the request may still be unread, and
// the next request could not be told from the remainder.
MHD_Result refuse(MHD_Connection* connection, HttpServer::Exchange& exchange, int status, const std::string& why) {
    HttpResponse response = textResponse(status, why);
    response.headers.push_back({"Connection", "close"});
    return queue(connection, exchange, response);
}

// The pointer is the one noteConnection stored when the connection opened. It can be null, so
// callers test it.
HttpServer::Link* linkOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<HttpServer::Link*>(info->socket_context) : nullptr;
}

// The library calls this once the request line is in, before the headers are processed. The object
// returned becomes the context that answer and endExchange receive, and endExchange deletes it.
void* beginExchange(void* cls, const char* uri, MHD_Connection* connection) {
    if (HttpServer::Link* link = linkOf(connection)) static_cast<HttpServer*>(cls)->linkRequestBegun(link);
    auto* exchange = new HttpServer::Exchange;
    exchange->uri = uri ? uri : "";
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    exchange->peer = addressText(info ? info->client_addr : nullptr);
    return exchange;
}

// Creates the link when a connection starts and frees it when the connection closes. The context
// is cleared afterwards so that no pointer to the deleted link remains.
void noteConnection(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = server->linkOpened(info ? info->connect_fd : -1);
    } else if (*socketContext) {
        server->linkClosed(static_cast<HttpServer::Link*>(*socketContext));
        *socketContext = nullptr;
    }
}

// Runs at the end of a request, however it ended. The link goes back to waiting first, then the
// handler's callback learns the outcome, then the line is logged; the exchange is deleted last
// because both of those steps use it.
void endExchange(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
    if (HttpServer::Link* link = linkOf(connection)) static_cast<HttpServer*>(cls)->linkAnswering(link, false);
    auto* exchange = static_cast<HttpServer::Exchange*>(*context);
    if (!exchange) return;
    const bool completed = code == MHD_REQUEST_TERMINATED_COMPLETED_OK;
    if (exchange->finished) exchange->finished(completed);
    static_cast<HttpServer*>(cls)->finished(exchange, completed);
    delete exchange;
    *context = nullptr;
}

// The library calls this several times per request: once with the headers, once for each piece of
// body, and finally with an upload size of 0. The state between the calls lives in the exchange,
// and the handler runs only on the final call.
MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* upload, size_t* uploadSize, void** context) {
    auto* server = static_cast<HttpServer*>(cls);
    auto* exchange = static_cast<HttpServer::Exchange*>(*context);
    if (!exchange) return MHD_NO;
    // On the first call nothing but the limits is checked. A refusal here goes out before the body
    // is read; MHD_YES without a queued answer asks the library to go on receiving.
    if (!exchange->headersChecked) {
        exchange->headersChecked = true;
        exchange->method = method ? method : "";
        exchange->path = url ? url : "";
        const int headerCount = MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr);
        if (headerCount < 0 || static_cast<size_t>(headerCount) > MaxHeaderCount)
            return refuse(connection, *exchange, 431, "too many header fields");
        // This catches a declared length only. A chunked body declares none, so the size is
        // checked again as the pieces arrive.
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        if (length && std::strtoull(length, nullptr, 10) > MaxBodyBytes)
            return refuse(connection, *exchange, 413, "the request body is larger than the server accepts");
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // Checked before appending, so the stored body never exceeds MaxBodyBytes. An excessive
        // body is still taken in and dropped, and the refusal follows on the final call.
        if (exchange->body.size() + *uploadSize > MaxBodyBytes)
            exchange->bodyTooLarge = true;
        else
            exchange->body.append(upload, *uploadSize);
        *uploadSize = 0;
        // Setting the size to 0 above reports the piece as consumed; the library would otherwise
        // offer the same bytes again.
        return MHD_YES;
    }
    // An answer is already queued, so the handler must not run for this request a second time.
    if (exchange->answered) return MHD_YES;
    if (exchange->bodyTooLarge)
        return refuse(connection, *exchange, 413, "the request body is larger than the server accepts");

    // Switches the deadline off before the handler starts, because the handler may take longer
    // than a request is given to arrive. endExchange switches it back on.
    if (HttpServer::Link* link = linkOf(connection)) server->linkAnswering(link, true);
    HttpRequest request;
    request.method = exchange->method;
    request.path = exchange->path;
    request.body = std::move(exchange->body);
    request.peer = exchange->peer;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &request.headers);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectArgument, &request.query);
    const MHD_ConnectionInfo* fdInfo = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const int fd = fdInfo ? fdInfo->connect_fd : -1;
    // Captures the bare descriptor number, so clientGone is meaningful only while this connection
    // is open. Without a descriptor it reports that the client is still there.
    request.clientGone = [fd] { return fd >= 0 && peerHasGone(fd); };
    HttpResponse response;
    // The caller is C code that exceptions must not pass through, so a failing handler is turned
    // into a 500 answer.
    try {
        response = server->handler()(request);
    } catch (const std::exception& failure) {
        response = textResponse(500, std::string("internal error: ") + failure.what());
    }
    return queue(connection, *exchange, response);
}

// Library messages are written only in verbose mode and go to the same log as the request lines.
void logLibraryMessage(void* cls, const char* format, va_list arguments) {
    auto* server = static_cast<HttpServer*>(cls);
    if (!server->verbose()) return;
    fprintf(server->log(), "kdscan serve: http: ");
    vfprintf(server->log(), format, arguments);
    fflush(server->log());
}

}   // namespace

HttpResponse contentResponse(int status, const std::string& contentType, std::string body) {
    HttpResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = std::move(body);
    return response;
}

// An empty text is replaced by the reason phrase: textResponse(405, "") sends "Method Not Allowed"
// and a newline.
HttpResponse textResponse(int status, const std::string& text) {
    return contentResponse(status, "text/plain; charset=utf-8",
                           (text.empty() ? std::string(reasonPhrase(status)) : text) + "\n");
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool parseListenAddress(const std::string& text, ListenAddress& address, std::string& error) {
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:8080"
    // gives "[::1]" and "8080", and the brackets are removed below. ":8080" has an empty host and
    // means 127.0.0.1.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return host::fail(error, "--listen is ADDR:PORT, not '" + text + "'");
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) host = "127.0.0.1";
    char* end = nullptr;
    unsigned long number = std::strtoul(port.c_str(), &end, 10);
    // Requires that the number was read to its end. "80x" leaves "x" over, and "-1" wraps to a
    // huge value above 65535, so both are refused. Port 0 is allowed and lets the system choose.
    if (port.empty() || *end || number > 65535)
        return host::fail(error, "--listen needs a port number 0..65535, not '" + port + "'");
    in6_addr probe6;
    in_addr probe4;
    // The parsed forms are discarded; this only proves the text is a numeric address. Names are
    // not resolved, and address is written only after every check has passed.
    if (inet_pton(AF_INET, host.c_str(), &probe4) != 1 && inet_pton(AF_INET6, host.c_str(), &probe6) != 1)
        return host::fail(error, "--listen needs a numeric address (127.0.0.1, 0.0.0.0, ::1, ...), not '" + host + "'");
    address.host = host;
    address.port = static_cast<uint16_t>(number);
    return true;
}

std::string loggable(const std::string& text) {
    std::string out;
    // Control characters become '?', so a line break inside a path cannot split a log line. Bytes
    // above 0x7f pass unchanged. Each input byte gives one output byte, so the result is at most
    // MaxLoggedPathChars plus the three dots.
    for (unsigned char c : text) {
        if (out.size() >= MaxLoggedPathChars) {
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}

HttpServer::HttpServer(HttpHandler handler, FILE* log, bool verbose)
    : handler_(std::move(handler)), log_(log), verbose_(verbose) {}

HttpServer::~HttpServer() { stop(); }

namespace {

// A wildcard address as one socket for both families (IPv4 as mapped
// addresses); -1 when the system has no IPv6, -2 when it cannot listen.
int dualStackSocket(uint16_t port, std::string& error) {
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int off = 0, on = 1;
    sockaddr_in6 any = {};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(port);
    // IPV6_V6ONLY must be cleared before bind to have an effect; it is what lets IPv4 clients in.
    // SO_REUSEADDR allows a restart while connections of the previous run are still winding down.
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 || listen(fd, SOMAXCONN) != 0) {
        // The message is put together before close, which could change errno.
        error = "cannot listen on [::]:" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -2;
    }
    return fd;
}

}   // namespace

// Settles the address first, then starts the library, then the deadline watcher, and finally reads
// back the port. Each connection has its own thread, so a handler that waits holds up no other
// connection, but handlers can run at the same time.
bool HttpServer::start(const ListenAddress& address, const TlsMaterial* tls, std::string& error) {
    sockaddr_storage storage = {};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG;
    // Both pointers view the same storage; only the one matching the address family is filled in.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    int listening = -1;
    if (address.host == "::" || address.host == "0.0.0.0") {
        listening = dualStackSocket(address.port, error);
        if (listening == -2) return false;
        if (listening < 0 && address.host == "::")
            return host::fail(error, std::string("this system has no IPv6: ") + std::strerror(errno));
    }
    dualStack_ = listening >= 0;
    if (dualStack_) {
        flags |= MHD_USE_DUAL_STACK;
    } else if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(address.port);
    } else if (inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.port);
        flags |= MHD_USE_IPv6;
    } else {
        // No socket is open on this path, so there is nothing to close.
        return host::fail(error, "not a numeric address: " + address.host);
    }
    // The library takes the socket made here (and closes it when it stops), or binds the address itself.
    MHD_OptionItem where[] = {dualStack_ ? MHD_OptionItem{MHD_OPTION_LISTEN_SOCKET, listening, nullptr}
                                         : MHD_OptionItem{MHD_OPTION_SOCK_ADDR, 0, &storage},
                              {MHD_OPTION_END, 0, nullptr}};
    if (tls) {
        if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
            // The library has not been given the socket yet, so it is still this function's to
            // close.
            if (listening >= 0) close(listening);
            return host::fail(error, "this libmicrohttpd was built without TLS");
        }
        flags |= MHD_USE_TLS;
    }
    // The options are a C argument list, so their types must match exactly; that is why the memory
    // limit is cast to size_t. Without TLS, MHD_OPTION_END stands where the certificate option
    // would, and the library reads nothing after it. The callbacks receive this object's address,
    // so it must stay in place while the daemon runs.
    daemon_ = MHD_start_daemon(
        flags, address.port, nullptr, nullptr, answer, this, MHD_OPTION_ARRAY, where,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(ConnectionMemoryBytes), MHD_OPTION_CONNECTION_LIMIT,
        MaxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, MaxConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        IdleConnectionSeconds, MHD_OPTION_URI_LOG_CALLBACK, beginExchange, this, MHD_OPTION_NOTIFY_COMPLETED,
        endExchange, this, MHD_OPTION_NOTIFY_CONNECTION, noteConnection, this, MHD_OPTION_EXTERNAL_LOGGER,
        logLibraryMessage, this, tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END,
        tls ? tls->certificatePem.c_str() : nullptr, MHD_OPTION_HTTPS_MEM_KEY, tls ? tls->keyPem.c_str() : nullptr,
        MHD_OPTION_END);
    if (!daemon_ && listening >= 0) close(listening);
    if (!daemon_) {
        error = "cannot listen on " + address.host + ":" + std::to_string(address.port) +
                (tls ? " (or the certificate and key were not accepted)" : "") + ": " + std::strerror(errno);
        return false;
    }
    {
        // Cleared here so that a server that was stopped can be started again.
        std::lock_guard<std::mutex> lock(linksMutex_);
        stopping_ = false;
    }
    // Connections accepted before the watcher runs are not missed: each link carries its own start
    // time from the moment it was opened.
    watcher_ = std::thread([this] { watchDeadlines(); });
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_LISTEN_FD);
    sockaddr_storage bound = {};
    socklen_t length = sizeof bound;
    // Asks the socket itself, because with port 0 the system has chosen the number.
    if (info && getsockname(info->listen_fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

// Safe to call twice, as the destructor does after an explicit stop: the joined thread and the
// null daemon_ make the second call do nothing. The lock is released before join, since the
// watcher needs it to wake and see stopping_. The daemon stops last, and its closing connections
// still reach linkClosed, so the links and their mutex must be alive until then.
void HttpServer::stop() {
    if (watcher_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(linksMutex_);
            stopping_ = true;
        }
        linksChanged_.notify_all();
        watcher_.join();
    }
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

HttpServer::Link* HttpServer::linkOpened(int fd) {
    auto* link = new Link;
    // Duplicates the descriptor with close-on-exec set, so a program started by this process does
    // not inherit it.
    link->fd = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    std::lock_guard<std::mutex> lock(linksMutex_);
    links_.insert(link);
    return link;
}

void HttpServer::linkClosed(Link* link) {
    {
        // The link leaves the set under the lock before it is closed and deleted. The watcher
        // holds the same lock while it walks the set, so it cannot meet a freed link or a closed
        // descriptor.
        std::lock_guard<std::mutex> lock(linksMutex_);
        links_.erase(link);
    }
    if (link->fd >= 0) close(link->fd);
    delete link;
}

// A request being answered is past its deadline's reach; once answered, the
// next request on the connection starts its own.
void HttpServer::linkAnswering(Link* link, bool answering) {
    std::lock_guard<std::mutex> lock(linksMutex_);
    link->answering = answering;
    if (answering) return;
    // Restarts the clock with the longer idle allowance; linkRequestBegun shortens it again when
    // the next request line arrives.
    link->requestStart = std::chrono::steady_clock::now();
    link->limit = std::chrono::seconds(IdleConnectionSeconds);
    link->waitingForNext = true;
}

// The request line of a kept-alive connection's next request is in: the rest is due within the deadline.
void HttpServer::linkRequestBegun(Link* link) {
    std::lock_guard<std::mutex> lock(linksMutex_);
    // On a new connection this is false, and the clock keeps running from accept, so the request
    // line gains a slow client no extra time.
    if (!link->waitingForNext) return;
    link->waitingForNext = false;
    link->requestStart = std::chrono::steady_clock::now();
    link->limit = std::chrono::seconds(RequestDeadlineSeconds);
}

void HttpServer::watchDeadlines() {
    constexpr auto Interval = std::chrono::milliseconds(250);
    std::unique_lock<std::mutex> lock(linksMutex_);
    while (!stopping_) {
        // Waiting releases the lock, so connections can open and close meanwhile; stop wakes it
        // early. An overdue request is noticed at the next round, up to about 250 ms late. An
        // early wake-up only causes one more round.
        linksChanged_.wait_for(lock, Interval);
        const auto now = std::chrono::steady_clock::now();
        for (Link* link : links_) {
            // Passes over links that are being answered, already cut or without a descriptor, and
            // those still within their limit. A link exactly at its limit is cut.
            if (link->answering || link->cut || link->fd < 0 || now - link->requestStart < link->limit) continue;
            // The library sees the end of its socket and closes the connection itself.
            shutdown(link->fd, SHUT_RDWR);
            link->cut = true;
            if (verbose_) {
                fprintf(log_, "kdscan serve: a request did not arrive whole within %us; its connection is closed\n",
                        RequestDeadlineSeconds);
                fflush(log_);
            }
        }
    }
}

void HttpServer::finished(Exchange* exchange, bool completed) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - exchange->start).count();
    std::string method = exchange->method.empty() ? "-" : loggable(exchange->method);
    // A request that ended before answer was called has no path or method yet, so the address from
    // the request line and "-" stand in.
    std::string path = loggable(exchange->path.empty() ? exchange->uri : exchange->path);
    // A request the library answered itself (malformed, over its limits) has no status of ours.
    std::string status = exchange->status ? std::to_string(exchange->status) : "-";
    // One call writes the whole line, so lines from different connection threads do not mix. An
    // incomplete transfer is logged with 0 bytes, since the amount actually sent is not known
    // here.
    fprintf(log_, "kdscan serve: %s %s %s %llu %.1fms%s%s\n", method.c_str(), path.c_str(), status.c_str(),
            static_cast<unsigned long long>(completed ? exchange->bytes : 0), ms, completed ? "" : " (not completed)",
            verbose_ ? (" from " + exchange->peer).c_str() : "");
    fflush(log_);
}

}   // namespace serve
