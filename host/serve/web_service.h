/*
 * The scan page and what it needs beyond eSCL, under /kdscan/: the
 * scanner's settings, the anti-forgery token, the preview, the web page's
 * jobs with every setting of the model, the progress of the page being
 * scanned, and the pages kept for it (each as PNG or JPEG, all as one PDF).
 * It also guards every request that scans or deletes, eSCL's included.
 */
#ifndef HOST_SERVE_WEB_SERVICE_H
#define HOST_SERVE_WEB_SERVICE_H

#include <string>

#include "escl_service.h"
#include "page_store.h"
#include "web_files.h"
#include "web_page_edits.h"

namespace serve {

class WebService {
public:
    WebService(ScannerBackend& backend, JobManager& jobs, EsclService& escl, PageStore& pages, const WebFiles& files,
               std::string name, std::string uuid);
    // Every request of the server.
    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse page(const HttpRequest& request);
    HttpResponse kdscan(const HttpRequest& request);
    HttpResponse scanner();
    HttpResponse progress();
    HttpResponse preview(const HttpRequest& request);
    HttpResponse createJob(const HttpRequest& request);
    HttpResponse nextPage(const std::string& uuid);
    HttpResponse listPages();
    HttpResponse pageFile(const std::string& rest);
    HttpResponse deletePage(const std::string& rest);
    HttpResponse document(const HttpRequest& request);

    ScannerBackend& backend_;
    JobManager& jobs_;
    EsclService& escl_;
    PageStore& pages_;
    const WebFiles& files_;
    WebPageEdits edits_;
    std::string name_, uuid_, token_, machine_;
};

bool isAction(const HttpRequest& request);

}   // namespace serve

#endif
