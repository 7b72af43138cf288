/*
 * The scan page's own files (index.html, style.css, app.js, icon.png),
 * read once at start from where they are installed beside kdscan
 * (share/kdscan/web).  Requests are answered from this fixed table only, so
 * no request path ever reaches the file system.
 */
#ifndef HOST_SERVE_WEB_FILES_H
#define HOST_SERVE_WEB_FILES_H

#include <map>
#include <string>

namespace serve {

struct WebFile {
    std::string contentType;
    std::string body;
};

class WebFiles {
public:
    // False with why when a file is missing; the page is then not served.
    bool load(const std::string& directory, std::string& error);
    // The file for a request path ("/" is index.html), or null.
    const WebFile* find(const std::string& path) const;
    bool loaded() const { return !files_.empty(); }

private:
    std::map<std::string, WebFile> files_;
};

// share/kdscan/web beside the running kdscan's bin/ directory.
std::string installedWebDirectory();

}   // namespace serve

#endif
