/* The serve command: options, the pieces put together, the wait for the end. */
#include "serve_command.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "command_line.h"
#include "device_choice.h"
#include "device_identity.h"
#include "dns_sd.h"
#include "driver_backend.h"
#include "driver_session.h"
#include "escl_service.h"
#include "failure.h"
#include "front_options.h"
#include "http_server.h"
#include "job_manager.h"
#include "page_store.h"
#include "scratch_directory.h"
#include "serve_limits.h"
#include "web_files.h"
#include "web_service.h"

namespace serve {

namespace {

void printHelp(FILE* out) {
    fprintf(out,
            "usage: kdscan serve [-d DEVICE] [--model M] [--listen ADDR:PORT] [--name NAME] [--tls CERT,KEY]\n"
            "                    [--job-timeout SECONDS] [--keep-limit MB] [-v]\n"
            "Presents the scanner as a driverless network scanner (eSCL, \"AirScan\") with a web page at /.\n"
            "  -d DEVICE            sim[:OPTIONS] (default), unix:PATH or a device path (see kdscan -L)\n"
            "  --model M            KD-7310 (default), KD-7320, KD-5210, KD-5220\n"
            "  --listen ADDR:PORT   where to listen (default 127.0.0.1:8080; 0.0.0.0:8080 for the network)\n"
            "  --name NAME          the name clients show (default: the model)\n"
            "  --tls CERT,KEY       HTTPS with these PEM files, announced as _uscans._tcp\n"
            "  --job-timeout S      end a job nobody has asked for in S seconds (default %u)\n"
            "  --keep-limit MB      the web page's kept pages take at most MB megabytes (default %llu)\n"
            "  -v                   more in the log (clients' addresses, the HTTP library's messages)\n"
            "Ends on SIGTERM or Ctrl+C, removing its scratch files.\n",
            DefaultJobTimeoutSeconds, static_cast<unsigned long long>(DefaultKeptBytes >> 20));
}

int usage(FILE* err, const std::string& message) { return host::usageError("serve", message, err); }

// Reads the whole file as bytes, with no newline translation; text is left as it was when the file
// cannot be opened.
bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return host::fail(error, "cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

struct ServeOptions {
    std::string model = host::defaultModel();
    std::string device;
    ListenAddress listen;
    std::string name;
    bool tls = false;
    std::string certificatePath, keyPath;   // --tls CERT,KEY
    TlsMaterial tlsMaterial;
    unsigned jobTimeout = DefaultJobTimeoutSeconds;
    uint64_t keepLimit = DefaultKeptBytes;
    bool verbose = false;
};

// Reads the options past the common reading (help, usage) into o.
bool readOptions(const host::ParsedOptions& parsed, ServeOptions& o, std::string& error) {
    // The model is settled first because its canonical form is the default for --name below.
    if (parsed.has("--model")) {
        o.model = host::canonicalModel(parsed.value("--model"));
        if (o.model.empty()) return host::fail(error, "unknown model '" + parsed.value("--model") + "'");
    }
    o.device = host::chosenDeviceText(parsed.value("-d"));
    if (parsed.has("--listen") && !parseListenAddress(parsed.value("--listen"), o.listen, error)) return false;
    o.name = parsed.value("--name", o.model);
    // size() counts bytes, and a DNS-SD instance name is a single DNS label, which holds at most
    // 63 of them. A name in three-byte UTF-8 characters can therefore have 21.
    if (o.name.empty() || o.name.size() > 63) return host::fail(error, "--name needs 1 to 63 characters");
    if (parsed.has("--job-timeout")) {
        char* end = nullptr;
        const std::string text = parsed.value("--job-timeout");
        unsigned long seconds = std::strtoul(text.c_str(), &end, 10);
        // *end catches trailing text such as "60s". A number too large for strtoul comes back as
        // its maximum, and so is refused by the upper bound.
        if (text.empty() || *end || seconds < 1 || seconds > 86400)
            return host::fail(error, "--job-timeout needs 1..86400 seconds");
        o.jobTimeout = static_cast<unsigned>(seconds);
    }
    if (parsed.has("--keep-limit")) {
        char* end = nullptr;
        const std::string text = parsed.value("--keep-limit");
        unsigned long megabytes = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || *end || megabytes < 1 || megabytes > 1048576)
            return host::fail(error, "--keep-limit needs 1..1048576 megabytes");
        // Megabytes become bytes by a shift of 20: 100 gives 104857600. Widening comes first
        // because the largest value allowed gives 2^40, too much for a 32-bit unsigned long.
        o.keepLimit = uint64_t(megabytes) << 20;
    }
    if (parsed.has("--tls")) {
        const std::string files = parsed.value("--tls");
        // The split is at the first comma, so the certificate's path cannot contain one, while the
        // key's path may.
        size_t comma = files.find(',');
        if (comma == std::string::npos) return host::fail(error, "--tls needs CERT,KEY");
        o.certificatePath = files.substr(0, comma);
        o.keyPath = files.substr(comma + 1);
        o.tls = true;
    }
    o.verbose = parsed.has("-v");
    return true;
}

bool isLoopback(const std::string& address) { return address.compare(0, 4, "127.") == 0 || address == "::1"; }

// The interface that holds a numeric address; "" for a wildcard or an address no interface holds.
std::string interfaceOf(const std::string& address) {
    in_addr v4 = {};
    in6_addr v6 = {};
    const bool isV4 = inet_pton(AF_INET, address.c_str(), &v4) == 1;
    // Text that parses as neither family, a host name for instance, has no interface to look for.
    if (!isV4 && inet_pton(AF_INET6, address.c_str(), &v6) != 1) return "";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string name;
    // getifaddrs lists an interface once for each address it has, so the address is compared, not
    // the name; the first match ends the loop.
    for (ifaddrs* entry = list; entry && name.empty(); entry = entry->ifa_next) {
        // An interface with no address of its own is listed with a null pointer here.
        if (!entry->ifa_addr) continue;
        if (isV4 && entry->ifa_addr->sa_family == AF_INET &&
            reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == v4.s_addr)
            name = entry->ifa_name;
        if (!isV4 && entry->ifa_addr->sa_family == AF_INET6 &&
            std::memcmp(&reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr, &v6, sizeof v6) == 0)
            name = entry->ifa_name;
    }
    // name holds its own copy of the text, so the list it came from can be freed.
    freeifaddrs(list);
    return name;
}

// The end comes as a signal; every thread has them blocked, and the main thread waits for one.
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}   // namespace

// Builds the server from the scanner outwards: scratch directory, backend, job and page handling,
// HTTP, and last the announcement. The main thread then sleeps until a signal. The objects are
// locals that hold references to earlier ones, so their order of declaration matters: on an early
// return they are destroyed in reverse, and each goes before what it uses.
int runServeCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    host::ParsedOptions parsed;
    int exitCode = 0;
    // False means the run is already decided, by a help request or a bad line for instance, and
    // exitCode holds the status to return.
    if (!host::readFrontOptions("serve", args,
                                {{"-d", "--model", "--listen", "--name", "--tls", "--job-timeout", "--keep-limit"},
                                 {"-v", "--help", "-h"},
                                 {}},
                                printHelp, out, err, parsed, exitCode))
        return exitCode;
    ServeOptions options;
    std::string error;
    if (!readOptions(parsed, options, error)) return usage(err, error);
    host::DeviceChoice choice;
    if (!host::parseDeviceChoice(options.device, choice, error)) return usage(err, error);
    // A file that cannot be read is no fault of the line: the command fails, saying why.
    if (options.tls && (!readFile(options.certificatePath, options.tlsMaterial.certificatePem, error) ||
                        !readFile(options.keyPath, options.tlsMaterial.keyPem, error)))
        return fprintf(err, "kdscan: serve: %s\n", error.c_str()), host::ExitFailure;

    // Threads inherit the signal mask of the thread that creates them, so blocking must come
    // before anything below can start one. Otherwise a signal could be delivered to such a thread
    // and end the process by default, with the scratch directory left behind.
    const sigset_t signals = endSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
    // whole server; ignored, the write just fails with EPIPE.
    signal(SIGPIPE, SIG_IGN);

    // Declared before the backend and the page store, which are given its path, so its destructor
    // removes the directory after they are gone, on failed starts too.
    ScratchDirectory scratch;
    if (!scratch.create(error)) return fprintf(err, "kdscan: serve: %s\n", error.c_str()), host::ExitFailure;
    DriverBackend backend;
    if (!backend.start(choice, options.model, scratch.path(), error))
        return fprintf(err, "kdscan: serve: %s\n", error.c_str()), host::ExitFailure;
    std::string warning;
    ScannerIdentity identity;
    // The identity comes from the model and the device text as chosen. A warning is only printed;
    // the server goes on with the UUID it got.
    identity.uuid = deviceUuid(options.model, options.device, warning);
    if (!warning.empty()) fprintf(err, "kdscan: serve: %s\n", warning.c_str());
    identity.makeAndModel = "KD " + options.model;
    identity.serialNumber = identity.uuid.substr(0, 8);

    WebFiles files;
    // Not fatal: without the page's files the server still answers eSCL.
    if (!files.load(installedWebDirectory(), error))
        fprintf(err, "kdscan serve: %s; the scan page is not served, eSCL is\n", error.c_str());
    JobManager jobs(backend, std::chrono::seconds(options.jobTimeout), err);
    EsclService escl(backend, jobs, identity, options.tls);
    if (options.verbose) escl.setVerboseLog(err);
    PageStore pages(scratch.path(), options.keepLimit);
    WebService web(backend, jobs, escl, pages, files, options.name, identity.uuid);
    // The handler refers to web, which is declared earlier and so outlives the HTTP server that
    // calls it.
    HttpServer http([&](const HttpRequest& request) { return web.handle(request); }, err, options.verbose);
    if (!http.start(options.listen, options.tls ? &options.tlsMaterial : nullptr, error))
        return fprintf(err, "kdscan: serve: %s\n", error.c_str()), host::ExitFailure;
    const bool v6 = options.listen.host.find(':') != std::string::npos;
    fprintf(err, "kdscan serve: %s (%s) at %s://%s%s%s:%u/\n", options.name.c_str(), backend.description().c_str(),
            options.tls ? "https" : "http", v6 ? "[" : "", options.listen.host.c_str(), v6 ? "]" : "", http.port());
    // err may be a buffered file, and the wait below can last for days; without the flush the
    // address might not show until the end.
    fflush(err);

    // Filled in only after the HTTP server has started, since the port and whether both families
    // are served are asked of it.
    Announcement announcement;
    announcement.name = options.name;
    announcement.port = http.port();
    announcement.tls = options.tls;
    announcement.loopbackOnly = isLoopback(options.listen.host);
    announcement.interface = http.dualStack() ? "" : interfaceOf(options.listen.host);
    announcement.family = http.dualStack()                                     ? Announcement::Family::Both
                          : options.listen.host.find(':') != std::string::npos ? Announcement::Family::V6
                                                                               : Announcement::Family::V4;
    announcement.uuid = identity.uuid;
    announcement.model = options.model;
    announcement.feeder = backend.state().feederInstalled;
    DnsSdAnnouncer announcer(err);
    // Also not fatal: a client that is told the address can still connect.
    if (!announcer.start(announcement, error))
        fprintf(err, "kdscan serve: the scanner is not announced: %s; clients must be given its address\n",
                error.c_str());
    fflush(err);

    int received = 0;
    // A signal that came during the start has stayed pending while blocked, so it is taken here at
    // once.
    sigwait(&signals, &received);
    fprintf(err, "kdscan serve: %s: stopping\n", strsignal(received));
    // The order of the stop matters. The active job is cancelled first, so that a page in progress
    // is told to stop; the announcement is withdrawn before the port closes; HTTP stops before the
    // backend its handlers call; and the scratch files go last, when the scanner has finished with
    // them.
    const std::string active = jobs.activeJob();
    if (!active.empty()) jobs.cancel(active);
    announcer.stop();
    http.stop();
    backend.shutdown();
    scratch.remove();
    fprintf(err, "kdscan serve: stopped\n");
    return 0;
}

}   // namespace serve
