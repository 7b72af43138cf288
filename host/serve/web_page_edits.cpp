/* Turning, cropping, ordering and removing kept pages, and their download names. */
#include "web_page_edits.h"

#include <unistd.h>

#include <sstream>

#include "web_answers.h"
#include "web_text.h"

namespace serve {

namespace {

const std::string PagesPrefix = "/kdscan/pages/";
const char* const Actions[] = {"rotate", "crop", "remove", "restore"};

// A decimal number of at most nine digits.
bool readNumber(const std::string& text, unsigned& value) {
    // Nine digits stop at 999999999, which fits a 32-bit unsigned, so std::stoul cannot throw for
    // range and the cast loses nothing. The digit test also keeps out signs and spaces, which
    // std::stoul would accept: "-1" would otherwise become a huge number.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = static_cast<unsigned>(std::stoul(text));
    return true;
}

// A missing field and a malformed one both give false, so crop() can answer either with the same
// message.
bool formNumber(const std::map<std::string, std::string>& form, const char* name, unsigned& value) {
    auto it = form.find(name);
    return it != form.end() && readNumber(it->second, value);
}

// The action and page of /kdscan/pages/ID/ACTION; false for any other path.
bool splitPath(const std::string& path, std::string& id, std::string& action) {
    // "/kdscan/pages/12/rotate" gives id "12" and action "rotate"; "/kdscan/pages/12.png" has no
    // second slash and is left to the page downloads. The id is not checked here, and both outputs
    // may be filled even when the result is false.
    if (!startsWith(path, PagesPrefix)) return false;
    const std::string rest = path.substr(PagesPrefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    id = rest.substr(0, slash);
    action = rest.substr(slash + 1);
    for (const char* known : Actions)
        if (action == known) return true;
    return false;
}

// Characters a file name may not hold on the systems browsers run on.
bool unsafeInFileName(unsigned char c) {
    // Bytes from 0x80 up pass, so the UTF-8 sequences of a name stay whole for
    // contentDisposition().
    return c < 0x20 || c == 0x7F || std::string("\"\\/:*?<>|%").find(static_cast<char>(c)) != std::string::npos;
}

}   // namespace

// One pass builds two spellings. "Büro 1.png" gives the plain "B_ro 1.png" and the encoded
// "B%C3%BCro%201.png"; browsers that know filename* prefer the second.
std::string contentDisposition(const std::string& fileName) {
    std::string ascii, encoded;
    bool plain = true;
    for (unsigned char c : fileName) {
        // A quote or backslash would break the quoted string and a line break would break the
        // header, so they are replaced in both spellings. A replaced character does not clear
        // plain.
        if (unsafeInFileName(c)) {
            ascii += '_';
            encoded += '_';
            continue;
        }
        if (c >= 0x80) plain = false;
        if (c < 0x80)
            ascii += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80)   // one stand-in for each character, at its first byte
            ascii += '_';
        const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                std::string("-._~").find(static_cast<char>(c)) != std::string::npos;
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    std::string value = "inline; filename=\"" + ascii + "\"";
    if (!plain) value += "; filename*=UTF-8''" + encoded;
    return value;
}

// A page held for undo is no longer in the store's list, so this is the last chance to discard it.
// No lock is taken: no request may still be running, and the store must outlive this object.
WebPageEdits::~WebPageEdits() {
    if (!held_.path.empty()) pages_.discard(held_);
}

// Neither the method nor the id is looked at, so a GET of .../3/rotate is still claimed here and
// gets its 405 from handle().
bool WebPageEdits::owns(const std::string& path) {
    std::string id, action;
    return path == PagesPrefix + "order" || splitPath(path, id, action);
}

HttpResponse WebPageEdits::handle(const HttpRequest& request) {
    if (request.method != "POST") return methodNotAllowed("POST");
    std::map<std::string, std::string> form;
    if (!parseForm(request.body, form)) return jsonError(400, "the request is not a form");
    if (request.path == PagesPrefix + "order") return reorder(form);
    std::string idText, action;
    uint64_t id = 0;
    // The result is ignored because the caller must have asked owns() first. Without that, any
    // unknown action would fall through to restore() below.
    splitPath(request.path, idText, action);
    if (!readPageId(idText, id)) return jsonError(404, "no such page");
    if (action == "rotate") return rotate(id, form);
    if (action == "crop") return crop(id, form);
    if (action == "remove") return remove(id);
    return restore(id);
}

HttpResponse WebPageEdits::rotate(uint64_t id, const std::map<std::string, std::string>& form) {
    auto turn = form.find("turn");
    ScanFileEdit change;
    if (turn != form.end() && turn->second == "right")
        change.kind = ScanFileEdit::Kind::TurnRight;
    else if (turn != form.end() && turn->second == "left")
        change.kind = ScanFileEdit::Kind::TurnLeft;
    else
        return jsonError(400, "turn the page right or left: turn=right or turn=left");
    return edit(id, change);
}

// Only the form of the numbers is checked here; whether the rectangle suits the page is left to
// editScanFile() in edit().
HttpResponse WebPageEdits::crop(uint64_t id, const std::map<std::string, std::string>& form) {
    ScanFileEdit change;
    change.kind = ScanFileEdit::Kind::Crop;
    if (!formNumber(form, "left", change.left) || !formNumber(form, "top", change.top) ||
        !formNumber(form, "width", change.width) || !formNumber(form, "height", change.height))
        return jsonError(400, "a crop gives left, top, width and height in the page's pixels");
    return edit(id, change);
}

// The change is written to a second file beside the page's own, which then replaces it. The lock
// spans lookup to replacement, so a second turn starts from the result of the first and two edits
// never write the same ".edit" file.
HttpResponse WebPageEdits::edit(uint64_t id, const ScanFileEdit& change) {
    std::lock_guard<std::mutex> lock(editing_);
    KeptPage page;
    for (const KeptPage& kept : pages_.pages())
        if (kept.id == id) page = kept;
    if (page.path.empty()) return jsonError(404, "no such page");
    const std::string edited = page.path + ".edit";
    std::string error;
    if (!editScanFile(page.path, edited, change, error)) {
        // The status hangs on the opening words of the message from editScanFile(). If that text
        // is reworded, a bad crop is answered as 500 instead of 409.
        const bool outside = error.find("the crop must") == 0;
        return jsonError(outside ? 409 : 500, error);
    }
    // Removal takes the other mutex, so the page can leave the list while its edit runs; a failed
    // replacement is answered as 404.
    if (!pages_.replaceFile(id, edited, page, error)) return jsonError(404, error);
    return jsonResponse(200, "{\"page\":" + pageJson(page) + "}");
}

HttpResponse WebPageEdits::reorder(const std::map<std::string, std::string>& form) {
    auto list = form.find("pages");
    std::vector<uint64_t> ids;
    if (list != form.end()) {
        std::stringstream items(list->second);
        std::string item;
        uint64_t id = 0;
        // Items that are no page id are skipped and ids past MaxKeptPages dropped: "3,x,1" is
        // passed on as 3, 1. A missing field gives an empty list, and the store decides whether
        // the result is a valid order.
        while (std::getline(items, item, ','))
            if (readPageId(item, id) && ids.size() < MaxKeptPages) ids.push_back(id);
    }
    if (!pages_.reorder(ids)) return jsonError(409, "the order must name every kept page once; reload the pages");
    return jsonResponse(200, "{}");
}

HttpResponse WebPageEdits::remove(uint64_t id) {
    std::lock_guard<std::mutex> lock(holding_);
    KeptPage page;
    size_t position = 0;
    if (!pages_.detach(id, page, position)) return jsonError(404, "no such page");
    // The older page is discarded only after detach() has succeeded, so a removal that fails
    // leaves the earlier undo available.
    if (!held_.path.empty()) pages_.discard(held_);   // the removal before this one is final now
    held_ = page;
    heldPosition_ = position;
    return jsonResponse(200, "{}");
}

HttpResponse WebPageEdits::restore(uint64_t id) {
    std::lock_guard<std::mutex> lock(holding_);
    if (held_.path.empty() || held_.id != id) return jsonError(404, "only the page removed last can be restored");
    std::string error;
    // On failure the page stays held, so the same restore can be tried again.
    if (!pages_.reattach(held_, heldPosition_, error)) return jsonError(507, error);
    // An empty path means nothing is held. Without this reset the next removal or the destructor
    // would discard a page that is back in the list.
    held_ = KeptPage();
    return jsonResponse(200, "{}");
}

// An id that is no longer listed gets the number after the last page: with three pages kept, "page
// 4".
std::string WebPageEdits::pageFileName(uint64_t id, const std::string& extension) const {
    const std::vector<KeptPage> pages = pages_.pages();
    size_t position = 0;
    while (position < pages.size() && pages[position].id != id) ++position;
    return name_ + " page " + std::to_string(position + 1) + "." + extension;
}

std::string WebPageEdits::documentName() const { return name_ + ".pdf"; }

}   // namespace serve
