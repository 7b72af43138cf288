/*
 * Builds the JSON bodies of the scan page's answers by joining strings, with free text passed
 * through jsonString for quoting, and parses the page numbers that requests carry. Errors and
 * plain answers alike leave through jsonResponse, which fixes the content type.
 */
#include "web_answers.h"

#include "host_blocks.h"
#include "result_codes.h"
#include "web_text.h"

namespace serve {

HttpResponse jsonResponse(int status, const std::string& body) {
    return contentResponse(status, "application/json; charset=utf-8", body);
}

HttpResponse jsonError(int status, const std::string& reason, unsigned code) {
    std::string body = "{\"error\":" + jsonString(reason) + ",\"code\":" + std::to_string(code);
    // Code 0 means no driver's code: "code":0 is still sent, but "message" is left out.
    if (code != 0)
        body += ",\"message\":{\"en\":" + jsonString(host::resultMessage(code, "en")) +
                ",\"ja\":" + jsonString(host::resultMessage(code, "ja")) + "}";
    return jsonResponse(status, body + "}");
}

std::string pageJson(const KeptPage& page) {
    // A null name, for a type not in the table, becomes an empty string.
    const char* type = host::nameOf(host::dataTypeNames(), page.dataType);
    return "{\"id\":" + std::to_string(page.id) + ",\"width\":" + std::to_string(page.width) +
           ",\"height\":" + std::to_string(page.height) + ",\"xDpi\":" + std::to_string(page.xDpi) +
           ",\"yDpi\":" + std::to_string(page.yDpi) + ",\"type\":" + jsonString(type ? type : "") + "}";
}

bool readPageId(const std::string& text, uint64_t& id) {
    // Sixteen digits at most, 9999999999999999, fit in 64 bits, so stoull cannot throw.
    if (text.empty() || text.size() > 16) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::stoull(text);
    return true;
}

}   // namespace serve
