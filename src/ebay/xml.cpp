/*
 * Parses eBay replies with pugixml after stripping eBay's default namespace declarations from the
 * text, so unprefixed XPath selects elements. A failed parse saves the masked original reply and
 * throws. Readers build on text_of, which gathers character data iteratively. required,
 * required_text and required_number throw missing_element naming the path. The optional forms give
 * an empty node, "" or 0.
 */
#include "ebay/xml.h"

#include "core/moneytext.h"
#include "platform/failurefiles.h"
#include "platform/replywords.h"

namespace ebay {

namespace {

// eBay's default namespaces: Trading, and the search and marketplace-catalog
// services.
const char* const default_namespaces[] = {
    "xmlns=\"urn:ebay:apis:eBLBaseComponents\"",
    "xmlns=\"http://www.ebay.com/marketplace/search/v1/services\"",
    "xmlns=\"http://www.ebay.com/marketplace/marketplacecatalog/v1/services\"",
    "xmlns=\"https://www.ebay.com/marketplace/search/v1/services\"",
    "xmlns=\"https://www.ebay.com/marketplace/marketplacecatalog/v1/services\"",
};

// Each namespace is taken out in one pass over the text.
std::string without_default_namespaces(std::string text)
{
    // Each namespace gets its own pass, and the text is rebuilt only when that namespace occurs.
    for (const char* ns : default_namespaces) {
        const std::string n = ns;
        size_t at = text.find(n);
        if (at == std::string::npos)
            continue;
        std::string out;
        out.reserve(text.size());
        size_t copied = 0;
        // Copies the stretch before each occurrence and moves copied past it. Removing "X" from
        // "aXbXc" gives "abc".
        for (; at != std::string::npos; at = text.find(n, copied)) {
            out.append(text, copied, at - copied);
            copied = at + n.size();
        }
        out.append(text, copied, std::string::npos);
        text = std::move(out);
    }
    return text;
}

// Walks the descendants without recursion: a reply may nest elements far
// deeper than the stack could follow.
void append_text(pugi::xml_node node, std::string& out)
{
    // A depth-first walk without recursion: it descends into any element with children, and adds
    // text and CDATA values.
    pugi::xml_node c = node.first_child();
    while (c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        else if (c.type() == pugi::node_element && c.first_child()) {
            c = c.first_child();
            continue;
        }
        // After a leaf, it climbs until a node has a next sibling; reaching node itself ends the
        // walk, so siblings of node are never visited.
        while (c != node && !c.next_sibling())
            c = c.parent();
        if (c == node)
            break;
        c = c.next_sibling();
    }
}

}

missing_element::missing_element(const std::string& path)
    : std::runtime_error("Required element missing in eBay's reply: " + path), path_(path)
{
}

pugi::xml_document load_xml(const std::string& reply)
{
    pugi::xml_document doc;
    // Only the parsed copy loses the namespaces; the saved file holds the masked original reply.
    const std::string text = without_default_namespaces(reply);
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        platform::write_private_file("last_failed_reply.xml", platform::mask_secrets(reply));
        std::string reason = result.description();
        // The offset is added for every status except a missing document element.
        if (result.status != pugi::status_no_document_element)
            reason += " at offset " + std::to_string(result.offset);
        throw std::runtime_error(xml_parse_error_text(reason) + "\nDocument saved to last_failed_reply.xml");
    }
    return doc;
}

std::string xml_escape(const std::string& text)
{
    std::string out;
    // Reserves an eighth extra for the entity expansions; more growth just reallocates.
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences stay whole.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;   // not allowed in XML 1.0, not even as a reference
            out += ch;
        }
    }
    return out;
}

std::string text_of(pugi::xml_node node)
{
    std::string out;
    // A text or CDATA node gives its own value; any other node gives the text of its descendants.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return node.value();
    append_text(node, out);
    return out;
}

std::string text_of(const pugi::xpath_node& node)
{
    // An XPath result that is an attribute gives the attribute's value instead of element text.
    if (node.attribute())
        return node.attribute().value();
    return text_of(node.node());
}

pugi::xpath_node find(pugi::xml_node context, const char* path)
{
    return context.select_node(path);
}

pugi::xpath_node required(pugi::xml_node context, const char* path)
{
    pugi::xpath_node n = context.select_node(path);
    // The XPath string becomes missing_element's path.
    if (!n)
        throw missing_element(path);
    return n;
}

std::string required_text(pugi::xml_node context, const char* path)
{
    return text_of(required(context, path));
}

std::string optional_text(pugi::xml_node context, const char* path)
{
    pugi::xpath_node n = context.select_node(path);
    return n ? text_of(n) : std::string();
}

int whole_number_of(const std::string& text, const std::string& what)
{
    if (const std::optional<int> n = read_whole_number(text))
        return *n;
    // The message shows the text as platform::cut_words shortens it to 40.
    throw std::runtime_error(what + " in eBay's reply is not a whole number: \"" + platform::cut_words(text, 40) + "\"");
}

int required_number(pugi::xml_node context, const char* path)
{
    return whole_number_of(required_text(context, path), path);
}

int optional_number(pugi::xml_node context, const char* path)
{
    const std::string text = optional_text(context, path);
    // Missing and empty both read as 0, but a present text that is not a whole number still
    // throws.
    return text.empty() ? 0 : whole_number_of(text, path);
}

}

std::string xml_parse_error_text(const std::string& reason)
{
    return "Failed to parse XML:\n" + reason;
}
