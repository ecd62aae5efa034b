#include "platform/htmlnesting.h"

#include "platform/asciitext.h"

#include <algorithm>
#include <array>
#include <string>

namespace platform {

namespace {

bool one_of(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

bool opens_nothing(const std::string& name)
{
    return one_of(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                         "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image",
                         // closed by their next sibling
                         "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody", "tfoot",
                         "rb", "rt", "rtc", "rp"});
}

bool holds_raw_text(const std::string& name)
{
    return one_of(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                         "noscript", "plaintext"});
}

bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
}

}

std::size_t html_nesting_estimate(std::string_view page)
{
    std::size_t depth = 0, deepest = 0;
    std::size_t at = 0;
    const std::size_t n = page.size();
    while ((at = page.find('<', at)) != std::string_view::npos) {
        if (page.compare(at, 4, "<!--") == 0) {
            const std::size_t end = page.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        if (at + 1 < n && (page[at + 1] == '!' || page[at + 1] == '?')) {
            at = page.find('>', at);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        const bool closing = at + 1 < n && page[at + 1] == '/';
        std::size_t p = at + (closing ? 2 : 1);
        std::string name;
        while (p < n && name_char(page[p]))
            name += ascii_lower(page[p++]);
        if (name.empty()) {
            at = p;
            continue;
        }
        // The end of the tag; a quoted attribute value may hold a '>'.
        char quote = 0;
        while (p < n && (quote || page[p] != '>')) {
            if (quote && page[p] == quote)
                quote = 0;
            else if (!quote && (page[p] == '"' || page[p] == '\''))
                quote = page[p];
            ++p;
        }
        if (p >= n)
            break;
        const bool self_closed = page[p - 1] == '/';
        at = p + 1;
        if (closing) {
            if (depth > 0 && !opens_nothing(name))
                --depth;
            continue;
        }
        if (self_closed || opens_nothing(name))
            continue;
        if (holds_raw_text(name)) {
            // Up to the matching end tag, whatever the text holds.
            std::size_t end = at;
            for (;;) {
                end = page.find("</", end);
                if (end == std::string_view::npos)
                    return deepest;
                std::size_t q = end + 2;
                std::string closing_name;
                while (q < n && name_char(page[q]))
                    closing_name += ascii_lower(page[q++]);
                if (closing_name == name)
                    break;
                end += 2;
            }
            at = end;
            continue;
        }
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

}
