#pragma once
// eBay's errors: the exception the eBay client raises when eBay answers a call
// with errors, and the reader of the Errors elements of a Trading reply.
#include <pugixml.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ebay {

class error : public std::runtime_error {
public:
    // errors: eBay error code to its LongMessage. request is the request body
    // that failed (or "picture" for a picture upload); reply is eBay's reply.
    error(const std::map<int, std::string>& errors, const std::string& request, const std::string& reply);

    // One line per code in ascending order, "<code>: <message>", joined by
    // single line feeds with none after the last.
    static std::string format_errors(const std::map<int, std::string>& errors);

    // Whether eBay reported that code.
    bool has(unsigned code) const;

    std::string request;
    std::string reply;
    std::map<int, std::string> errors;
};

// One Errors element of a reply.
struct error_entry {
    int code = 0;             // ErrorCode read as a leading decimal number, 0 when none
    std::string severity;     // SeverityCode as written ("Error", "Warning", ...)
    std::string message;      // LongMessage
};

// Every Errors element of the document ("//Errors") in document order. Each
// must have ErrorCode, SeverityCode and LongMessage (missing_element otherwise).
std::vector<error_entry> read_error_entries(pugi::xml_node document);

// The entries whose severity is exactly "Error", by code; a later entry with
// the same code replaces the message.
std::map<int, std::string> read_errors(pugi::xml_node document);

}

// "0x<hex code>: <the system's text for it>", or "0x<hex code>" when the
// system has no text for the code (an errno value on this platform).
std::string format_error(unsigned long code);
