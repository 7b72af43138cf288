/*
 * The eSCL resources under /eSCL/: capabilities, status, scan jobs with
 * their next document, image information and deletion.  Each handler is a
 * few lines over the job manager and the backend; anything unknown is an
 * error answer.
 */
#ifndef HOST_SERVE_ESCL_SERVICE_H
#define HOST_SERVE_ESCL_SERVICE_H

#include "escl_documents.h"
#include "http_server.h"
#include "job_manager.h"

namespace serve {

constexpr const char* EsclRoot = "/eSCL";

class EsclService {
public:
    EsclService(ScannerBackend& backend, JobManager& jobs, ScannerIdentity identity, bool tls);
    static bool owns(const std::string& path);
    HttpResponse handle(const HttpRequest& request);

    // With -v: the ScanSettings elements passed by are listed here.
    void setVerboseLog(FILE* log) { verboseLog_ = log; }

    // "http://HOST" from the request's Host header, when it is a plain host[:port].
    std::string origin(const HttpRequest& request) const;

private:
    HttpResponse capabilities(const HttpRequest& request);
    HttpResponse status();
    HttpResponse createJob(const HttpRequest& request);
    HttpResponse nextDocument(const std::string& uuid);
    HttpResponse imageInfo(const std::string& uuid);
    HttpResponse deleteJob(const std::string& uuid);

    ScannerBackend& backend_;
    JobManager& jobs_;
    ScannerIdentity identity_;
    bool tls_;
    FILE* verboseLog_ = nullptr;
};

HttpResponse xmlResponse(int status, const std::string& document);
HttpResponse methodNotAllowed(const char* allowed);
// The Host header when it is a plain host name or address with an optional port, else "".
std::string plainHost(const std::string& header);

}   // namespace serve

#endif
