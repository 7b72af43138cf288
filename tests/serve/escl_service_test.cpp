// The eSCL handlers and the job rules, against the fake scanner.
#include "escl_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <pugixml.hpp>

#include "fake_backend.h"

namespace serve_test {
namespace {

using namespace std::chrono_literals;

// Sends requests straight to the eSCL handlers, with no socket between, and checks the statuses,
// the XML fields and the job states that come back from a fake scanner. Each test builds its own
// service: backend, job manager and handlers joined together. A POST starts a job and its Location
// leads to the page requests; the scanner stays busy until the job completes, is deleted, fails or
// times out. After each answer the helper reports whether it was delivered, which decides whether
// a page is done with or offered again. Tests of a page in progress run its request on a second
// thread.
const char* const Settings =
    "<?xml version=\"1.0\"?><scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
    "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:InputSource>%s</pwg:InputSource>"
    "<scan:ColorMode>RGB24</scan:ColorMode><scan:XResolution>100</scan:XResolution>"
    "<pwg:DocumentFormat>image/png</pwg:DocumentFormat></scan:ScanSettings>";

// Settings is a printf format whose one hole is the input source. The result must stay below 1024
// bytes, since snprintf would cut it without a word and leave broken XML.
std::string settingsFor(const char* source) {
    char text[1024];
    snprintf(text, sizeof text, Settings, source);
    return text;
}

struct Service {
    // With units 0 there is just the flatbed; 1 adds the feeder and 2 the transparency unit. The
    // 60-second timeout keeps jobs from expiring in tests that are not about it.
    explicit Service(unsigned units = 0, std::chrono::milliseconds timeout = 60s)
        : backend(units),
          log(tmpfile()),
          jobs(backend, timeout, log),
          escl(backend, jobs, {"KD KD-7310", "1", "u-u-i-d", ""}, false) {}
    ~Service() { fclose(log); }

    // delivered: whether the answer reaches the client whole, as the HTTP server reports it.
    HttpResponse call(const std::string& method, const std::string& path, const std::string& body = "",
                      bool delivered = true) {
        HttpRequest request;
        request.method = method;
        request.path = path;
        request.body = body;
        // The tests expect this address again in AdminURI and Location, and post() cuts it off by
        // its length, so the places must change together.
        request.headers["host"] = "127.0.0.1:8080";
        HttpResponse response = escl.handle(request);
        // A page comes as a descriptor rather than in the body. One read of up to 255 bytes is
        // enough for the fake's short page text; the descriptor is then closed and set to -1 so
        // that no caller uses it again.
        if (response.fd >= 0) {
            char buffer[256] = {};
            ssize_t n = read(response.fd, buffer, sizeof buffer - 1);
            response.body = n > 0 ? std::string(buffer, n) : "";
            close(response.fd);
            response.fd = -1;
        }
        // Called after the body has been read, as the outcome of a transfer is known only at its
        // end. Passing false plays a client that lost the page.
        if (response.finished) response.finished(delivered);
        return response;
    }
    // Names are compared exactly, and a missing header gives the same "" as an empty one.
    std::string header(const HttpResponse& response, const std::string& name) {
        for (auto& h : response.headers)
            if (h.first == name) return h.second;
        return "";
    }
    // The job's path from a 201's Location.
    std::string post(const char* source, int expected = 201) {
        HttpResponse r = call("POST", "/eSCL/ScanJobs", settingsFor(source));
        EXPECT_EQ(r.status, expected) << r.body;
        // Location is an absolute URL; dropping the 21 characters of scheme, host and port leaves
        // a path that call() can take.
        for (auto& h : r.headers)
            if (h.first == "Location") return h.second.substr(std::string("http://127.0.0.1:8080").size());
        return "";
    }
    std::string logText() { return readLog(log); }

    // Members are constructed in the order declared here: the job manager takes the backend and
    // the log, and the handlers take the backend and the job manager, so this order must stay.
    FakeBackend backend;
    FILE* log;
    JobManager jobs;
    EsclService escl;
};

// The marker for a missing node differs from "", which an empty element gives. Prefixes such as
// scan: are matched as written, because pugixml does not resolve namespaces.
std::string textAt(const std::string& xml, const char* path) {
    pugi::xml_document document;
    document.load_string(xml.c_str());
    return document.select_node(path) ? document.select_node(path).node().text().get() : "<absent>";
}

TEST(EsclService, CapabilitiesShowTheSourcesThatAreAttached) {
    struct Case {
        unsigned units;
        bool adf, transparency;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        Service s(c.units);
        HttpResponse r = s.call("GET", "/eSCL/ScannerCapabilities");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType.find("text/xml"), 0u);
        EXPECT_EQ(textAt(r.body, "//scan:Platen/scan:PlatenInputCaps/scan:MaxWidth"), "2552");
        EXPECT_EQ(textAt(r.body, "//scan:Platen/scan:PlatenInputCaps/scan:MaxHeight"), "3508");
        EXPECT_EQ(textAt(r.body, "//scan:AdminURI"), "http://127.0.0.1:8080/");
        EXPECT_EQ(textAt(r.body, "//scan:Adf/scan:AdfSimplexInputCaps/scan:MaxWidth") != "<absent>", c.adf) << c.units;
        EXPECT_EQ(textAt(r.body, "//kd:Transparency/scan:PlatenInputCaps/scan:MaxWidth") == "1500", c.transparency)
            << c.units;
    }
}

TEST(EsclService, AFlatbedJobGivesOnePageThenNotFound) {
    Service s;
    const std::string job = s.post("Platen");
    ASSERT_EQ(job.find("/eSCL/ScanJobs/"), 0u);
    EXPECT_EQ(s.jobs.busy(), true);
    HttpResponse page = s.call("GET", job + "/NextDocument");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "image/png");
    EXPECT_EQ(page.body, "page 1 image/png");
    // Delivery of the single page frees the scanner; no DELETE is needed.
    EXPECT_FALSE(s.jobs.busy());
    EXPECT_EQ(s.call("GET", job + "/NextDocument").status, 404);
    // The finished job has no more pages but can still be asked about its image.
    HttpResponse info = s.call("GET", job + "/ScanImageInfo");
    EXPECT_EQ(textAt(info.body, "//scan:ActualWidth"), "848");
    HttpResponse status = s.call("GET", "/eSCL/ScannerStatus");
    EXPECT_EQ(textAt(status.body, "//pwg:State"), "Idle");
    EXPECT_EQ(textAt(status.body, "//pwg:JobState"), "Completed");
    EXPECT_NE(s.logText().find("page 1 of job"), std::string::npos);
}

TEST(EsclService, AFeederJobGivesEverySheetThenNotFound) {
    Service s(1);
    s.backend.sheets = 3;
    const std::string job = s.post("Feeder");
    for (int page = 1; page <= 3; ++page) {
        HttpResponse r = s.call("GET", job + "/NextDocument");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "page " + std::to_string(page) + " image/png");
    }
    // Running out after at least one sheet is the normal end, a 404; a feeder empty from the start
    // gives 409 instead.
    EXPECT_EQ(s.call("GET", job + "/NextDocument").status, 404);
    EXPECT_FALSE(s.jobs.busy());
    EXPECT_EQ(textAt(s.call("GET", "/eSCL/ScannerStatus").body, "//scan:AdfState"), "ScannerAdfEmpty");
}

TEST(EsclService, OneJobAtATime) {
    Service s;
    const std::string first = s.post("Platen");
    // The first job holds the scanner although no page of it has been asked for yet.
    s.post("Platen", 503);
    EXPECT_EQ(textAt(s.call("GET", "/eSCL/ScannerStatus").body, "//pwg:State"), "Processing");
    EXPECT_EQ(s.call("DELETE", first).status, 200);
    s.post("Platen", 201);
}

TEST(EsclService, DeleteCancelsThePageInProgress) {
    Service s;
    s.backend.pageTime = 10s;
    const std::string job = s.post("Platen");
    // The page request blocks until the page ends, so it needs its own thread. The loop below
    // waits for progress to show; a DELETE sent sooner could come before the scan began, and the
    // backend would see no stop.
    auto page = std::async(std::launch::async, [&] { return s.call("GET", job + "/NextDocument"); });
    while (s.backend.percent == 0) std::this_thread::sleep_for(1ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(s.call("DELETE", job).status, 200);
    // Half of the ten-second page time, so a DELETE that merely waited for the page to finish
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(s.backend.stopsSeen, 1u);
    // Waits for the page thread to end, so pageTime can then be changed with no scan using it.
    EXPECT_EQ(page.get().status, 404);
    EXPECT_FALSE(s.jobs.busy());
    s.backend.pageTime = 0s;
    const std::string next = s.post("Platen");
    EXPECT_EQ(s.call("GET", next + "/NextDocument").status, 200);
}

TEST(EsclService, APageThatDidNotReachItsClientIsOfferedAgain) {
    // A feeder job: sheet 1 is lost in transfer, then every sheet arrives once, in order.
    Service s(1);
    const std::string job = s.post("Feeder");
    EXPECT_EQ(s.call("GET", job + "/NextDocument", "", false).body, "page 1 image/png");
    // Starts again at page 1, the sheet just lost. Four answers carry a page, but the backend
    // starts only three sheets and the final look, so the repeat comes from the kept page and not
    // from a new scan.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(s.call("GET", job + "/NextDocument").body, "page " + std::to_string(page) + " image/png");
    EXPECT_EQ(s.call("GET", job + "/NextDocument").status, 404);
    EXPECT_EQ(s.backend.pagesStarted, 4u);   // three sheets and the look for a fourth
    EXPECT_NE(s.logText().find("page 1 of job"), std::string::npos);
    EXPECT_NE(s.logText().find("offered again"), std::string::npos);

    // A flatbed job lasts until its one page is delivered.
    const std::string flat = s.post("Platen");
    EXPECT_EQ(s.call("GET", flat + "/NextDocument", "", false).status, 200);
    // The answer was a 200, yet the job goes on because its page was not delivered.
    EXPECT_TRUE(s.jobs.busy());
    EXPECT_EQ(s.call("GET", flat + "/NextDocument").body, "page 1 image/png");
    EXPECT_FALSE(s.jobs.busy());
    EXPECT_EQ(textAt(s.call("GET", "/eSCL/ScannerStatus").body, "//pwg:JobState"), "Completed");
}

TEST(EsclService, APageInProgressIsBusyWithRetryAfter) {
    Service s;
    s.backend.pageTime = 10s;
    const std::string job = s.post("Platen");
    auto page = std::async(std::launch::async, [&] { return s.call("GET", job + "/NextDocument"); });
    while (s.backend.percent == 0) std::this_thread::sleep_for(1ms);
    HttpResponse busy = s.call("GET", job + "/NextDocument");
    EXPECT_EQ(busy.status, 503);
    EXPECT_FALSE(s.header(busy, "Retry-After").empty());
    // Ends the ten-second page early; otherwise page.get() would wait for all of it.
    EXPECT_EQ(s.call("DELETE", job).status, 200);
    EXPECT_EQ(page.get().status, 404);
}

TEST(EsclService, AnAbandonedJobEndsAfterTheTimeout) {
    Service s(0, 50ms);
    s.post("Platen");
    EXPECT_TRUE(s.jobs.busy());
    // Polls for up to 100 times 20 ms, about two seconds, so a slow machine does not fail the test
    // while the 50 ms timeout still has to act.
    for (int i = 0; i < 100 && s.jobs.busy(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(s.jobs.busy());
    EXPECT_NE(s.logText().find("no request for"), std::string::npos);
    s.post("Platen", 201);
}

TEST(EsclService, ErrorsAreAnswered) {
    Service s;
    // A 404 is for an unknown path or job, 405 for a known path with the wrong method, 400 for a
    // body that is empty or not XML, and 409 for well-formed settings that ask for a feeder when
    // none is attached. The cases share one service, so none may leave a job behind.
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"GET", "/eSCL/Unknown", "", 404},
        {"POST", "/eSCL/ScannerCapabilities", "", 405},
        {"GET", "/eSCL/ScanJobs", "", 405},
        {"GET", "/eSCL/ScanJobs/nonexistent/NextDocument", "", 404},
        {"DELETE", "/eSCL/ScanJobs/nonexistent", "", 404},
        {"GET", "/eSCL/ScanJobs/nonexistent/Other", "", 404},
        {"POST", "/eSCL/ScanJobs", "<notxml", 400},
        {"POST", "/eSCL/ScanJobs", "", 400},
        {"POST", "/eSCL/ScanJobs", settingsFor("Feeder"), 409},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.call(c.method, c.path, c.body).status, c.status) << c.method << " " << c.path;
    EXPECT_FALSE(s.jobs.busy());
}

TEST(EsclService, SettingsTheDriverRejectsAreAConflictWithTheReason) {
    Service s;
    std::string body = settingsFor("Platen");
    // The closing < makes the match cover the whole value. If the template changes and this text
    // is not found, replace throws and the test fails instead of posting unchanged settings.
    const std::string from = "<scan:XResolution>100<";
    body.replace(body.find(from), from.size(), "<scan:XResolution>1200<");
    HttpResponse r = s.call("POST", "/eSCL/ScanJobs", body);
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(r.body.find("1200"), std::string::npos) << r.body;
    EXPECT_FALSE(s.jobs.busy());
}

TEST(EsclService, AFailedPageEndsTheJobAndShowsInTheStatus) {
    Service s;
    // An arbitrary result code that must turn up again in the answer's body and in the status
    // message.
    s.backend.failWith = 17;
    const std::string job = s.post("Platen");
    HttpResponse r = s.call("GET", job + "/NextDocument");
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find("result 17"), std::string::npos);
    EXPECT_FALSE(s.jobs.busy());
    std::string status = s.call("GET", "/eSCL/ScannerStatus").body;
    EXPECT_EQ(textAt(status, "//pwg:State"), "Stopped");
    EXPECT_EQ(textAt(status, "//pwg:StateReasons/pwg:StateReason"), "ErrorsDetected");
    EXPECT_EQ(textAt(status, "//kd:StateMessage"), "result 17");
    EXPECT_EQ(textAt(status, "//pwg:JobState"), "Aborted");
    // XPath counts from 1, so this is the second reason listed for the job.
    EXPECT_EQ(textAt(status, "//pwg:JobStateReason[2]"), "ErrorsDetected");
    EXPECT_EQ(s.call("GET", job + "/NextDocument").status, 404);
    // Trying again clears the fault.
    s.backend.failWith = 0;
    const std::string again = s.post("Platen");
    // Accepting the new job is enough to replace Stopped, before any page is fetched.
    EXPECT_EQ(textAt(s.call("GET", "/eSCL/ScannerStatus").body, "//pwg:State"), "Processing");
    EXPECT_EQ(s.call("GET", again + "/NextDocument").status, 200);
    EXPECT_EQ(textAt(s.call("GET", "/eSCL/ScannerStatus").body, "//pwg:State"), "Idle");
}

TEST(EsclService, AnEmptyFeederIsTheUsersToPutRight) {
    Service s(1);
    // The feeder is attached but holds no sheets, so the POST is still accepted and the lack shows
    // at the first page request. It gives 409 and leaves the scanner Idle, unlike a failed page,
    // which gives 500 and Stopped.
    s.backend.sheets = 0;
    const std::string job = s.post("Feeder");
    HttpResponse r = s.call("GET", job + "/NextDocument");
    EXPECT_EQ(r.status, 409);
    std::string status = s.call("GET", "/eSCL/ScannerStatus").body;
    EXPECT_EQ(textAt(status, "//pwg:State"), "Idle");
    EXPECT_EQ(textAt(status, "//pwg:JobStateReason[2]"), "ResourcesAreNotReady");
}

}   // namespace
}   // namespace serve_test
