/*
 * Reading a client's XML document: a real parser (pugixml), no document
 * type declarations and so no entities, and limits on size, depth and the
 * number of elements, all checked before anything reads the content.
 */
#ifndef HOST_SERVE_XML_INPUT_H
#define HOST_SERVE_XML_INPUT_H

#include <pugixml.hpp>
#include <string>

namespace serve {

// False with the reason (for a 400 answer).
bool parseClientXml(const std::string& text, pugi::xml_document& document, std::string& error);

// The element's name without its namespace prefix ("scan:ColorMode" -> "ColorMode").
std::string localName(const pugi::xml_node& node);

}   // namespace serve

#endif
