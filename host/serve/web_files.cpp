/* Loading the page's files. */
#include "web_files.h"

#include <fstream>
#include <sstream>

#include "failure.h"
#include "host_module.h"

namespace serve {

namespace {

struct Entry {
    const char* path;   // as requested
    const char* file;   // in the directory
    const char* type;
};

// Requests are matched against these fixed paths and never joined to the directory, so no other
// file can be asked for.
const Entry Files[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/style.css", "style.css", "text/css; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/kdscan/icon.png", "icon.png", "image/png"},
};

}   // namespace

std::string installedWebDirectory() { return host::installPrefix() + "/share/kdscan/web"; }

bool WebFiles::load(const std::string& directory, std::string& error) {
    // Files are gathered in a local map and moved over only when every one has been read; a
    // failure leaves files_ as it was, never half filled.
    std::map<std::string, WebFile> files;
    for (const Entry& entry : Files) {
        const std::string name = directory + "/" + entry.file;
        std::ifstream in(name, std::ios::binary);
        if (!in) return host::fail(error, "the scan page's file " + name + " is missing");
        std::ostringstream body;
        body << in.rdbuf();
        files[entry.path] = {entry.type, body.str()};
    }
    files_ = std::move(files);
    return true;
}

// The pointer refers into files_, so it holds only until the next successful load() or the end of
// this object. Null means no such path; /index.html is answered as /.
const WebFile* WebFiles::find(const std::string& path) const {
    auto it = files_.find(path == "/index.html" ? "/" : path);
    return it == files_.end() ? nullptr : &it->second;
}

}   // namespace serve
