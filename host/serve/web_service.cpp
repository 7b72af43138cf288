/* The page's files, its endpoints under /kdscan/, and the guard on actions. */
#include "web_service.h"

#include <unistd.h>

#include <sstream>

#include "host_blocks.h"
#include "request_guard.h"
#include "text_layer.h"
#include "web_answers.h"
#include "web_settings.h"
#include "web_text.h"

namespace serve {

namespace {

// Only the page's own files: no inline script or style, nothing from elsewhere.
constexpr const char* ContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

// The file travels as a descriptor with its size, and the body string stays empty.
HttpResponse fileResponse(const ScannedPage& file, const std::string& type, const std::string& name) {
    HttpResponse response;
    response.contentType = type;
    response.fd = file.fd;
    response.fdSize = file.size;
    response.headers.push_back({"Content-Disposition", contentDisposition(name)});
    // Another site's page may not even show the scans in an <img>.
    response.headers.push_back({"Cross-Origin-Resource-Policy", "same-origin"});
    return response;
}

// Stricter than the reorder list: one bad id or one too many refuses the whole list, and so does
// an empty one. Repeated ids pass.
bool readIdList(const std::string& text, std::vector<uint64_t>& ids) {
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        uint64_t id = 0;
        if (!readPageId(item, id) || ids.size() >= MaxKeptPages) return false;
        ids.push_back(id);
    }
    return !ids.empty();
}

}   // namespace

bool isAction(const HttpRequest& request) {
    if (request.method == "POST" || request.method == "DELETE" || request.method == "PUT") return true;
    // In eSCL the next page is fetched with a GET, though that makes the scanner work, so the
    // method alone does not tell an action. The size test keeps the subtraction below from
    // wrapping on short paths.
    const std::string suffix = "/NextDocument";
    return request.path.size() > suffix.size() &&
           request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Members are built in the order the header declares them, so edits_ copies name before name_
// moves it away; declaring name_ first would leave edits_ with a moved-from string. The token is
// made once and holds as long as this object.
WebService::WebService(ScannerBackend& backend, JobManager& jobs, EsclService& escl, PageStore& pages,
                       const WebFiles& files, std::string name, std::string uuid)
    : backend_(backend),
      jobs_(jobs),
      escl_(escl),
      pages_(pages),
      files_(files),
      edits_(pages, name),
      name_(std::move(name)),
      uuid_(std::move(uuid)),
      token_(newToken()),
      machine_(machineName()) {}

// The order matters: first the Host check, then the check on actions, and only then the choice of
// who answers. Anything dispatched earlier would escape the guards.
HttpResponse WebService::handle(const HttpRequest& request) {
    // The page's own requests are Host-checked whatever they carry: a browser that sends neither
    // Origin nor Sec-Fetch-Site (an <img>, an older browser) would otherwise pass.
    const bool own = startsWith(request.path, "/kdscan/");
    if ((own || isBrowserRequest(request)) && !acceptableHost(request.header("host"), machine_))
        return jsonError(403, "open the scanner's page at its own address (an IP address, localhost or a .local name)");
    if (isAction(request)) {
        // An empty string means the request may go on; otherwise it is the reason sent back with
        // the 403.
        const std::string refusal = refuseAction(request, escl_.origin(request), token_);
        if (!refusal.empty()) return jsonError(403, refusal);
    }
    HttpResponse response;
    // eSCL answers leave here, so the three headers added below go only on the page's files and
    // the /kdscan/ answers, their errors included.
    if (EsclService::owns(request.path)) return escl_.handle(request);
    // The icon lies under /kdscan/ but is one of the fixed files, so it is looked up by page()
    // rather than routed as an endpoint.
    if (startsWith(request.path, "/kdscan/") && request.path != "/kdscan/icon.png")
        response = kdscan(request);
    else
        response = page(request);
    response.headers.push_back({"Content-Security-Policy", ContentSecurityPolicy});
    response.headers.push_back({"X-Frame-Options", "DENY"});
    response.headers.push_back({"Referrer-Policy", "no-referrer"});
    return response;
}

HttpResponse WebService::page(const HttpRequest& request) {
    const WebFile* file = files_.find(request.path);
    // The path is looked up before the method is checked, so an unknown path is 404 for every
    // method that gets this far. The message tells a wrong path from an installation without page
    // files.
    if (!file)
        return textResponse(404,
                            files_.loaded() ? "no such resource" : "the scan page is not installed with this kdscan");
    if (request.method != "GET" && request.method != "HEAD") return methodNotAllowed("GET");
    HttpResponse response;
    response.contentType = file->contentType;
    response.body = file->body;
    // With no-cache a browser may store the file but must ask again before using it, so it does
    // not go on running an old script after an update.
    response.headers.push_back({"Cache-Control", "no-cache"});
    return response;
}

// Exact paths are tried before prefixes, and each path checks its own method, so a known path with
// a wrong method is answered 405 and not 404.
HttpResponse WebService::kdscan(const HttpRequest& request) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    // The token handed out here is the one handle() gives to refuseAction() for later actions, so
    // the page has to fetch it before its first POST or DELETE.
    if (path == "/kdscan/session") {
        if (method != "GET") return methodNotAllowed("GET");
        // Another site's page cannot read this answer (no CORS), and a browser says where a request comes from.
        if (request.hasHeader("sec-fetch-site") && request.header("sec-fetch-site") != "same-origin")
            return jsonError(403, "only the scanner's own page may ask for its token");
        return jsonResponse(200, "{\"token\":" + jsonString(token_) + "}");
    }
    if (path == "/kdscan/scanner") return method == "GET" ? scanner() : methodNotAllowed("GET");
    if (path == "/kdscan/progress") return method == "GET" ? progress() : methodNotAllowed("GET");
    if (path == "/kdscan/preview") return method == "POST" ? preview(request) : methodNotAllowed("POST");
    // Serves the picture that preview() stored with keepPreview(); when it cannot be rendered, the
    // store's own reason goes out with the 404.
    if (path == "/kdscan/preview.png") {
        if (method != "GET") return methodNotAllowed("GET");
        ScannedPage picture;
        std::string error;
        if (!pages_.renderPreview(picture, error)) return textResponse(404, error);
        return fileResponse(picture, "image/png", "preview.png");
    }
    if (path == "/kdscan/jobs") return method == "POST" ? createJob(request) : methodNotAllowed("POST");
    const std::string jobs = "/kdscan/jobs/", next = "/next";
    // The strict size test demands at least one character of job id between the two parts.
    // "/kdscan/jobs/ab/next" has 20 characters, so the id is the 20 - 13 - 5 = 2 characters from
    // position 13, "ab".
    if (startsWith(path, jobs) && path.size() > jobs.size() + next.size() &&
        path.compare(path.size() - next.size(), next.size(), next) == 0) {
        if (method != "POST") return methodNotAllowed("POST");
        return nextPage(path.substr(jobs.size(), path.size() - jobs.size() - next.size()));
    }
    if (path == "/kdscan/pages") return method == "GET" ? listPages() : methodNotAllowed("GET");
    // Must stay ahead of the general pages prefix below, which would answer a POST to .../3/rotate
    // with 405.
    if (WebPageEdits::owns(path)) return edits_.handle(request);
    const std::string pages = "/kdscan/pages/";
    if (startsWith(path, pages)) {
        if (method == "GET") return pageFile(path.substr(pages.size()));
        if (method == "DELETE") return deletePage(path.substr(pages.size()));
        return methodNotAllowed("GET, DELETE");
    }
    if (path == "/kdscan/document.pdf") return method == "GET" ? document(request) : methodNotAllowed("GET");
    return textResponse(404, "no such resource");
}

HttpResponse WebService::scanner() {
    const std::string model = host::modelNameOf(backend_.info());
    // One reading of the state serves both the units and the settings, so the two parts of the
    // answer cannot contradict each other.
    const ScannerState state = backend_.state();
    return jsonResponse(200, "{\"name\":" + jsonString(name_) + ",\"uuid\":" + jsonString(uuid_) +
                                 ",\"busy\":" + (jobs_.busy() ? "true" : "false") +
                                 ",\"units\":{\"feeder\":" + (state.feederInstalled ? "true" : "false") +
                                 ",\"transparency\":" + (state.transparencyInstalled ? "true" : "false") +
                                 ",\"feederEmpty\":" + (state.feederEmpty ? "true" : "false") +
                                 "},\"settings\":" + settingsJson(backend_.info(), backend_.defaults(), state) + "}");
}

HttpResponse WebService::progress() {
    // The job is asked for once and every field follows from it. An idle scanner gives busy false,
    // job null, and zero for pages and percent, without asking for the page count or the
    // percentage.
    const std::string job = jobs_.activeJob();
    return jsonResponse(200, "{\"busy\":" + std::string(job.empty() ? "false" : "true") +
                                 ",\"job\":" + (job.empty() ? "null" : jsonString(job)) +
                                 ",\"pages\":" + std::to_string(job.empty() ? 0 : jobs_.pagesOf(job)) +
                                 ",\"percent\":" + std::to_string(job.empty() ? 0 : backend_.pagePercent()) + "}");
}

// Runs a whole job inside one request: create, scan one page, store it, close. The answer carries
// only the picture's size in pixels; the browser then fetches /kdscan/preview.png.
HttpResponse WebService::preview(const HttpRequest& request) {
    std::map<std::string, std::string> form;
    if (!parseForm(request.body, form)) return jsonError(400, "the request is not a form");
    const std::string source = form.count("source") ? form["source"] : "flatbed";
    if (source != "flatbed" && source != "transparency")
        return jsonError(400, "a preview is of the document table or the transparency unit");
    JobSettings job;
    job.source = source == "transparency" ? Source::Transparency : Source::Platen;
    // Tested before a job is created, so a refusal leaves no job behind.
    if (job.source == Source::Transparency && !backend_.state().transparencyInstalled)
        return jsonError(409, "no transparency unit is attached to the scanner");
    job.params = previewParams(backend_.info(), backend_.defaults(), job.source);
    job.format = PageFormat::ScanFile;
    JobAnswer created = jobs_.create(job);
    if (created.status != 201) return jsonError(created.status, created.reason);
    JobAnswer scanned = jobs_.nextPage(created.uuid);
    if (scanned.status != 200) return jsonError(scanned.status, scanned.reason, scanned.resultCode);
    KeptPage picture;
    std::string error;
    if (!pages_.keepPreview(scanned.page.fd, picture, error)) {
        // Without the abort the job would be left open after its picture was lost.
        jobs_.abort(created.uuid, error);
        return jsonError(500, error);
    }
    jobs_.pageSent(created.uuid, true);
    return jsonResponse(
        200, "{\"width\":" + std::to_string(picture.width) + ",\"height\":" + std::to_string(picture.height) + "}");
}

// Only creates the job and returns its id; the page then collects the sheets one by one with POSTs
// to /kdscan/jobs/ID/next. A bad form is 400, a unit that is not attached 409, and a refusal by
// the job manager keeps its own status.
HttpResponse WebService::createJob(const HttpRequest& request) {
    std::map<std::string, std::string> form;
    if (!parseForm(request.body, form)) return jsonError(400, "the request is not a form");
    JobSettings job;
    std::string error;
    if (!formToJob(form, backend_.info(), backend_.defaults(), job, error)) return jsonError(400, error);
    // The unit is checked against the present state, because the settings the browser shows may
    // date from before it was detached.
    if (job.source == Source::Feeder && !backend_.state().feederInstalled)
        return jsonError(409, "no document feeder is attached to the scanner");
    if (job.source == Source::Transparency && !backend_.state().transparencyInstalled)
        return jsonError(409, "no transparency unit is attached to the scanner");
    JobAnswer created = jobs_.create(job);
    if (created.status != 201) return jsonError(created.status, created.reason);
    return jsonResponse(201, "{\"job\":" + jsonString(created.uuid) + "}");
}

// Each call fetches one page, stores it, and only then reports it as sent. The browser gets the
// page's description here and asks for the picture separately by its id.
HttpResponse WebService::nextPage(const std::string& uuid) {
    JobAnswer scanned = jobs_.nextPage(uuid);
    // The end of a job is an ordinary answer to the page, not an error.
    if (scanned.status == 404) return jsonResponse(200, "{\"end\":" + jsonString(scanned.reason) + "}");
    if (scanned.status != 200) return jsonError(scanned.status, scanned.reason, scanned.resultCode);
    KeptPage page;
    std::string error;
    // A page that cannot be kept ends the job: another sheet would meet the same fate.
    if (!pages_.keep(scanned.page.fd, page, error)) {
        jobs_.abort(uuid, error);
        return jsonError(507, error);
    }
    jobs_.pageSent(uuid, true);
    return jsonResponse(200, "{\"page\":" + pageJson(page) + "}");
}

// The list keeps the store's order, the same order pageFileName() counts in.
HttpResponse WebService::listPages() {
    std::vector<std::string> items;
    for (const KeptPage& page : pages_.pages()) items.push_back(pageJson(page));
    return jsonResponse(200, "{\"pages\":" + jsonArray(items) + "}");
}

// rest is what follows the prefix, such as "12.png": the id stands before the first dot and the
// format after it. Only the exact endings png and jpg are known, so "12.jpeg" is 404.
HttpResponse WebService::pageFile(const std::string& rest) {
    const size_t dot = rest.find('.');
    uint64_t id = 0;
    if (dot == std::string::npos || !readPageId(rest.substr(0, dot), id)) return textResponse(404, "no such page");
    const std::string extension = rest.substr(dot + 1);
    host::output::Format format;
    if (extension == "png")
        format = host::output::Format::Png;
    else if (extension == "jpg")
        format = host::output::Format::Jpeg;
    else
        return textResponse(404, "pages are given as .png or .jpg");
    ScannedPage file;
    std::string error;
    // The opening words of the store's message choose between 404 for a missing page and 409 for
    // any other failure, so that wording must be kept in step with this test.
    if (!pages_.render({id}, format, file, error))
        return textResponse(error.find("there is no page") == 0 ? 404 : 409, error);
    return fileResponse(file, extension == "png" ? "image/png" : "image/jpeg", edits_.pageFileName(id, extension));
}

// Goes straight to the store, unlike the POST .../remove of WebPageEdits: nothing is held for an
// undo, and a page already held there stays held.
HttpResponse WebService::deletePage(const std::string& rest) {
    uint64_t id = 0;
    if (!readPageId(rest, id) || !pages_.remove(id)) return jsonError(404, "no such page");
    return jsonResponse(200, "{}");
}

// The ids go to the store in the order the query gives them, which need not be the order of the
// list.
HttpResponse WebService::document(const HttpRequest& request) {
    std::vector<uint64_t> ids;
    auto it = request.query.find("pages");
    if (it == request.query.end() || !readIdList(it->second, ids))
        return textResponse(400, "name the pages: ?pages=1,2,3");
    ScannedPage file;
    std::string error;
    // ?text=eng+jpn: a searchable PDF, its text read in those languages.
    auto text = request.query.find("text");
    // A missing text and an empty one mean the same: both checks below are skipped and a PDF
    // without a text layer is asked for.
    const std::string languages = text == request.query.end() ? "" : text->second;
    std::vector<std::string> names;
    // The parsed names serve only to check the request; render() gets the original string. A
    // malformed list is the caller's mistake (400), while languages that cannot be read here are a
    // matter of the installation (409).
    if (!languages.empty() && !host::output::parseTextLanguages(languages, names, error))
        return textResponse(400, error);
    if (!languages.empty() && !host::output::textLayerAvailable(host::output::Format::Pdf, languages, error))
        return textResponse(409, error);
    if (!pages_.render(ids, host::output::Format::Pdf, file, error, languages)) return textResponse(404, error);
    return fileResponse(file, "application/pdf", edits_.documentName());
}

}   // namespace serve
