#pragma once
// The small XML layer of the eBay client over pugixml: loading eBay's replies
// and the cached reference data, reading required and optional elements, and
// escaping text for the XML the program writes.
//
// Paths are XPath 1.0 without namespace prefixes: eBay's default namespaces
// are removed before parsing, so "//Errors" or "AddItemResponse/ItemID"
// select elements as written.
#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace ebay {

// A reply lacks an element (or attribute) that the reader requires.
class missing_element : public std::runtime_error {
public:
    explicit missing_element(const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Parses a reply. A reply that is not well-formed XML is written to
// "last_failed_reply.xml" (secrets masked) and raises std::runtime_error
// "Failed to parse XML:\n<reason>\nDocument saved to last_failed_reply.xml".
// eBay's Errors are not looked at here.
pugi::xml_document load_xml(const std::string& reply);

// The text escaped as XML character data (also safe inside a double-quoted
// attribute). Characters XML cannot carry (C0 controls other than tab, line
// feed and carriage return) are left out. UTF-8 in, UTF-8 out.
std::string xml_escape(const std::string& text);

// All character data of a node and its descendants, in document order
// (the text of an element; the value of an attribute).
std::string text_of(const pugi::xpath_node& node);
std::string text_of(pugi::xml_node node);

// The first node that path selects from context; empty when there is none.
pugi::xpath_node find(pugi::xml_node context, const char* path);
// The same, but a missing node raises missing_element.
pugi::xpath_node required(pugi::xml_node context, const char* path);

// Text of the first node that path selects: required_text raises
// missing_element when there is none, optional_text gives "".
std::string required_text(pugi::xml_node context, const char* path);
std::string optional_text(pugi::xml_node context, const char* path);

// A whole number eBay sent as text (core/moneytext.h: digits, US groups); a
// text that holds none raises std::runtime_error naming `what` and the text.
int whole_number_of(const std::string& text, const std::string& what);
// required_text read as a whole number.
int required_number(pugi::xml_node context, const char* path);
// optional_text read as a whole number; a missing or empty text is 0.
int optional_number(pugi::xml_node context, const char* path);

}

// "Failed to parse XML:\n" followed by the parser's reason.
std::string xml_parse_error_text(const std::string& reason);
