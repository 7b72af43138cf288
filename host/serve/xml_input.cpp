/* The bounded XML reader. */
#include "xml_input.h"

#include <cstring>
#include <vector>

#include "failure.h"
#include "serve_limits.h"

namespace serve {

namespace {

// Takes the text of a client's XML request to a parsed tree, or to a refusal with its reason in
// error. The tests on the raw text (size, emptiness, a search for declaration words in any case)
// come before the parser, so a refused text costs no parsing. The tree is then walked for depth
// and element count, and its content should be read only after parseClientXml has returned true.
bool containsIgnoringCase(const std::string& text, const char* word) {
    const size_t n = std::strlen(word);
    for (size_t i = 0; i + n <= text.size(); ++i)
        if (strncasecmp(text.data() + i, word, n) == 0) return true;
    return false;
}

// Depth and element count by an explicit walk: a hostile document must not
// be able to make the check itself recurse deeply.
bool withinShape(const pugi::xml_document& document, std::string& error) {
    std::vector<std::pair<pugi::xml_node, size_t>> pending = {{document.document_element(), 1}};
    size_t elements = 0;
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > MaxXmlDepth) return host::fail(error, "the document is nested too deeply");
        if (++elements > MaxXmlElements) return host::fail(error, "the document has too many elements");
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) pending.push_back({child, depth + 1});
    }
    return true;
}

}   // namespace

bool parseClientXml(const std::string& text, pugi::xml_document& document, std::string& error) {
    if (text.size() > MaxBodyBytes) return host::fail(error, "the document is too large");
    if (text.empty()) return host::fail(error, "the request has no XML document");
    // No DTD means no entity can be declared, internal or external.
    if (containsIgnoringCase(text, "<!DOCTYPE") || containsIgnoringCase(text, "<!ENTITY"))
        return host::fail(error, "document type declarations are not accepted");
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) return host::fail(error, std::string("the XML is not well-formed: ") + result.description());
    if (!document.document_element()) return host::fail(error, "the XML document has no root element");
    // The parser takes several top-level elements as a fragment; a document has one.
    size_t roots = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) ++roots;
    if (roots > 1) return host::fail(error, "the XML document has more than one root element");
    return withinShape(document, error);
}

std::string localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    // The last colon decides, so "a:b:c" gives "c"; a name without a colon comes back whole.
    return colon ? colon + 1 : name;
}

}   // namespace serve
