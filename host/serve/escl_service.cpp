/* Routing and answering the eSCL requests. */
#include "escl_service.h"

#include "scan_settings.h"
#include "serve_limits.h"

namespace serve {

namespace {

// Used both to match requests and to build the Location of a new job, so the address handed out is
// one that handle recognises.
constexpr const char* JobsPath = "/eSCL/ScanJobs";

// "/eSCL/ScanJobs/<uuid>[/<resource>]" split into its uuid and resource.
bool splitJobPath(const std::string& path, std::string& uuid, std::string& resource) {
    // The slash is part of the prefix, so "/eSCL/ScanJobsX" does not match.
    const std::string prefix = std::string(JobsPath) + "/";
    if (!startsWith(path, prefix)) return false;
    std::string rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    // Without a slash, find gives npos and substr takes the whole rest. "ab/NextDocument" splits
    // into "ab" and "NextDocument"; "ab/" has an empty resource and is treated like "ab"; "ab/x/y"
    // has the resource "x/y", which handle answers with 404.
    uuid = rest.substr(0, slash);
    resource = slash == std::string::npos ? "" : rest.substr(slash + 1);
    // Only the length is checked here, 1 to 64 characters; whether such a job exists is for the
    // job manager to say.
    return !uuid.empty() && uuid.size() <= 64;
}

}   // namespace

HttpResponse xmlResponse(int status, const std::string& document) {
    return contentResponse(status, "text/xml; charset=utf-8", document);
}

// HTTP requires a 405 to name the permitted methods in Allow. The empty text makes textResponse
// send the reason phrase as the body.
HttpResponse methodNotAllowed(const char* allowed) {
    HttpResponse response = textResponse(405, "");
    response.headers.push_back({"Allow", allowed});
    return response;
}

std::string plainHost(const std::string& header) {
    if (header.empty() || header.size() > 255) return "";
    // The result ends up inside URLs and a Location header, so one character outside this set
    // rejects the whole value: "[::1]:8080" passes, "a/b" gives "". The unsigned char keeps
    // isalnum's argument within its defined range.
    for (unsigned char c : header)
        if (!isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return "";
    return header;
}

// The backend and job manager are held by reference and must outlive the service. The tls flag
// only chooses the scheme that origin writes.
EsclService::EsclService(ScannerBackend& backend, JobManager& jobs, ScannerIdentity identity, bool tls)
    : backend_(backend), jobs_(jobs), identity_(std::move(identity)), tls_(tls) {}

// Comparing with the slash added keeps a path such as "/eSCLx" from being claimed.
bool EsclService::owns(const std::string& path) {
    return path == EsclRoot || startsWith(path, std::string(EsclRoot) + "/");
}

std::string EsclService::origin(const HttpRequest& request) const {
    const std::string host = plainHost(request.header("host"));
    return host.empty() ? "" : std::string(tls_ ? "https://" : "http://") + host;
}

// The path is matched before the method, so an unknown path is a 404 and a known one with the
// wrong method a 405 naming the right one.
HttpResponse EsclService::handle(const HttpRequest& request) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (path == "/eSCL/ScannerCapabilities") return method == "GET" ? capabilities(request) : methodNotAllowed("GET");
    if (path == "/eSCL/ScannerStatus") return method == "GET" ? status() : methodNotAllowed("GET");
    if (path == JobsPath) return method == "POST" ? createJob(request) : methodNotAllowed("POST");
    std::string uuid, resource;
    if (!splitJobPath(path, uuid, resource)) return textResponse(404, "no such resource");
    if (resource.empty()) return method == "DELETE" ? deleteJob(uuid) : methodNotAllowed("DELETE");
    if (resource == "NextDocument") return method == "GET" ? nextDocument(uuid) : methodNotAllowed("GET");
    if (resource == "ScanImageInfo") return method == "GET" ? imageInfo(uuid) : methodNotAllowed("GET");
    return textResponse(404, "no such resource");
}

HttpResponse EsclService::capabilities(const HttpRequest& request) {
    // Works on a copy, so one client's address never enters identity_. The configured adminUrl
    // stays when the request has no usable Host.
    ScannerIdentity identity = identity_;
    const std::string here = origin(request);
    if (!here.empty()) identity.adminUrl = here + "/";
    return xmlResponse(200, capabilitiesDocument(backend_.info(), identity, backend_.state()));
}

HttpResponse EsclService::status() {
    return xmlResponse(200, statusDocument(jobs_.busy(), jobs_.fault().reason, backend_.state(), jobs_.summaries()));
}

// The checks run from cheap to binding: unreadable settings give 400, a running job 503, settings
// this scanner cannot meet 409. After that create decides, and any status but 201 is passed on
// with its reason.
HttpResponse EsclService::createJob(const HttpRequest& request) {
    EsclScanRequest settings;
    std::string error;
    if (!readScanSettings(request.body, settings, error)) return textResponse(400, error);
    if (verboseLog_ && !settings.ignored.empty()) {
        std::string names;
        // The names come from the request body, so they go through loggable. Each brings its own
        // leading space, which is why the format has none after the colon.
        for (const std::string& name : settings.ignored) names += " " + loggable(name);
        fprintf(verboseLog_, "kdscan serve: ScanSettings elements passed by:%s\n", names.c_str());
        fflush(verboseLog_);
    }
    if (jobs_.busy()) return textResponse(503, "the scanner is busy with another job; try again when it has ended");
    JobSettings job;
    if (!buildJobSettings(settings, backend_.info(), backend_.defaults(), backend_.state(), job, error))
        return textResponse(409, error);
    JobAnswer answer = jobs_.create(job);
    if (answer.status != 201) return textResponse(answer.status, answer.reason);
    HttpResponse response = textResponse(201, "");
    // When origin returns "", the Location is just the path, which a client resolves against the
    // address it called.
    response.headers.push_back({"Location", origin(request) + JobsPath + "/" + answer.uuid});
    return response;
}

HttpResponse EsclService::nextDocument(const std::string& uuid) {
    JobAnswer answer = jobs_.nextPage(uuid);
    if (answer.status != 200) {
        HttpResponse refusal = textResponse(answer.status, answer.reason);
        if (answer.retry) refusal.headers.push_back({"Retry-After", std::to_string(RetryAfterSeconds)});
        return refusal;
    }
    HttpResponse response;
    response.contentType = answer.mediaType;
    // The descriptor passes to the HTTP side with the response; queue in http_server.cpp hands it
    // on or closes it.
    response.fd = answer.page.fd;
    response.fdSize = answer.page.size;
    JobManager& jobs = jobs_;
    // Runs from endExchange, after this handler has returned, so uuid is captured by value and the
    // job manager by reference to the object, not through a local. Delivered is true only if the
    // transfer completed.
    response.finished = [&jobs, uuid](bool delivered) { jobs.pageSent(uuid, delivered); };
    return response;
}

HttpResponse EsclService::imageInfo(const std::string& uuid) {
    JobSummary summary;
    ScannedPage page;
    // An unknown job and a job without a page get the same answer, as lastPage reports both with
    // false.
    if (!jobs_.lastPage(uuid, summary, page)) return textResponse(404, "the job has no page yet");
    return xmlResponse(200, imageInfoDocument(summary, page));
}

HttpResponse EsclService::deleteJob(const std::string& uuid) {
    JobAnswer answer = jobs_.cancel(uuid);
    return textResponse(answer.status, answer.reason);
}

}   // namespace serve
