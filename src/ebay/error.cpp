/*
 * Builds the ebay::error exception from a code-to-message map, and reads a Trading reply's Errors
 * elements into entries or into that map. read_error_entries parses every Errors element.
 * read_errors keeps the Error-severity ones in the form the constructor takes. The constructor's
 * what() text comes from format_errors. format_error is separate: it turns a system error code
 * into its hex form plus the system's text.
 */
#include "ebay/error.h"

#include "core/moneytext.h"
#include "ebay/xml.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ebay {

error::error(const std::map<int, std::string>& errors_, const std::string& request_, const std::string& reply_)
    : std::runtime_error(format_errors(errors_)), request(request_), reply(reply_), errors(errors_)
{
}

std::string error::format_errors(const std::map<int, std::string>& errors)
{
    std::string out;
    for (const auto& [code, message] : errors) {
        if (!out.empty())
            out += '\n';
        out += std::to_string(code) + ": " + message;
    }
    return out;
}

bool error::has(unsigned code) const
{
    return errors.count(static_cast<int>(code)) != 0;
}

std::vector<error_entry> read_error_entries(pugi::xml_node document)
{
    std::vector<error_entry> out;
    for (const pugi::xpath_node& e : document.select_nodes("//Errors")) {
        error_entry entry;
        const std::string code = required_text(e.node(), "ErrorCode");
        // A code that is no number matches none the program answers.
        entry.code = read_whole_number(code).value_or(0);
        entry.severity = required_text(e.node(), "SeverityCode");
        entry.message = required_text(e.node(), "LongMessage");
        out.push_back(std::move(entry));
    }
    return out;
}

std::map<int, std::string> read_errors(pugi::xml_node document)
{
    std::map<int, std::string> out;
    for (error_entry& e : read_error_entries(document))
        if (e.severity == "Error")
            out[e.code] = std::move(e.message);
    return out;
}

}

std::string format_error(unsigned long code)
{
    char head[32];
    std::snprintf(head, sizeof head, "0x%lx", code);
    // Zero and codes above 0x7fffffff get only the hex form, because strerror_r takes an int; e.g.
    // 0x80000000 returns just "0x80000000".
    if (code == 0 || code > 0x7fffffffUL)
        return head;
    char buffer[1024];
    buffer[0] = 0;
    // The GNU form returns the text (which may or may not be in buffer).
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    // A null, empty or "Unknown error..." text means the system has no text for the code, so only
    // the hex head is returned.
    if (!text || !*text || std::strncmp(text, "Unknown error", 13) == 0)
        return head;
    return std::string(head) + ": " + text;
}
