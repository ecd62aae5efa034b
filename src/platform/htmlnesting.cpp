#include "platform/htmlnesting.h"

#include "platform/asciitext.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// Names are looked at in a lower-cased copy of the page, as views into it:
// a tag costs no allocation of its own.
using name_set = std::unordered_set<std::string_view>;

bool opens_nothing(std::string_view name)
{
    static const name_set names{"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                "param", "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image",
                                // closed by their next sibling
                                "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody",
                                "tfoot", "rb", "rt", "rtc", "rp"};
    return names.count(name) != 0;
}

bool holds_raw_text(std::string_view name)
{
    static const name_set names{"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                                "noscript", "plaintext"};
    return names.count(name) != 0;
}

bool formatting_element(std::string_view name)
{
    static const name_set names{"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                                "strong", "tt", "u"};
    return names.count(name) != 0;
}

bool tag_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
}

// The open elements as the tags describe them. A formatting element closed
// by its own end tag stays in the stack as a closed entry (closed_ counts
// them by name) until an element opened before it is closed; each name's
// open and closed entries are alike, so which of them is the closed one
// does not matter.
class open_elements {
public:
    std::size_t depth() const { return depth_; }

    void open(std::string_view name)
    {
        stack_.push_back(name);
        ++open_[name];
        ++depth_;
    }

    void close(std::string_view name)
    {
        auto found = open_.find(name);
        if (found == open_.end() || found->second == 0)
            return;
        if (formatting_element(name)) {
            --found->second;
            ++closed_[name];
            --depth_;
            return;
        }
        for (;;) {
            const std::string_view top = stack_.back();
            stack_.pop_back();
            auto closed = closed_.find(top);
            if (closed != closed_.end() && closed->second > 0) {
                --closed->second;
                continue;
            }
            --open_[top];
            --depth_;
            if (top == name)
                return;
        }
    }

private:
    std::vector<std::string_view> stack_;
    std::unordered_map<std::string_view, std::size_t> open_, closed_;
    std::size_t depth_ = 0;
};

// The formatting elements the parser keeps to open again: each start tag of
// one adds it, unless three alike (the same tag as written, attributes and
// all) are kept already, when it takes the place of the oldest of them; its
// end tag takes away the latest of its name. Elements closed around them
// keep them.
class formatting_elements {
public:
    std::size_t count() const { return count_; }

    void open(std::string_view name, std::string_view tag)
    {
        std::size_t& alike = alike_[tag];
        if (alike == 3)
            return;
        ++alike;
        ++count_;
        by_name_[name].push_back(tag);
    }

    void close(std::string_view name)
    {
        auto found = by_name_.find(name);
        if (found == by_name_.end() || found->second.empty())
            return;
        --alike_[found->second.back()];
        found->second.pop_back();
        --count_;
    }

private:
    std::unordered_map<std::string_view, std::size_t> alike_;
    std::unordered_map<std::string_view, std::vector<std::string_view>> by_name_;
    std::size_t count_ = 0;
};

}

html_shape html_shape_estimate(std::string_view page)
{
    html_shape shape;
    std::string lowered(page);
    for (char& c : lowered)
        c = ascii_lower(c);
    const std::string_view text = lowered;
    open_elements elements;
    formatting_elements formatting;
    std::size_t at = 0;
    const std::size_t n = text.size();
    while ((at = text.find('<', at)) != std::string_view::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        if (at + 1 < n && (text[at + 1] == '!' || text[at + 1] == '?')) {
            at = text.find('>', at);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        const bool closing = at + 1 < n && text[at + 1] == '/';
        const std::size_t name_start = at + (closing ? 2 : 1);
        std::size_t p = name_start;
        while (p < n && tag_name_char(text[p]))
            ++p;
        const std::string_view name = text.substr(name_start, p - name_start);
        if (name.empty()) {
            at = p;
            continue;
        }
        // The end of the tag; a quoted attribute value may hold a '>'.
        char quote = 0;
        while (p < n && (quote || text[p] != '>')) {
            if (quote && text[p] == quote)
                quote = 0;
            else if (!quote && (text[p] == '"' || text[p] == '\''))
                quote = text[p];
            ++p;
        }
        if (p >= n)
            break;
        const bool self_closed = text[p - 1] == '/';
        at = p + 1;
        shape.work += elements.depth() + formatting.count() + 1;
        if (closing) {
            elements.close(name);
            if (formatting_element(name))
                formatting.close(name);
            continue;
        }
        if (self_closed || opens_nothing(name))
            continue;
        if (holds_raw_text(name)) {
            // Up to the matching end tag, whatever the text holds.
            std::size_t end = at;
            for (;;) {
                end = text.find("</", end);
                if (end == std::string_view::npos)
                    return shape;
                const std::size_t q = end + 2 + name.size();
                if (text.compare(end + 2, name.size(), name) == 0 && (q >= n || !tag_name_char(text[q])))
                    break;
                end += 2;
            }
            at = end;
            continue;
        }
        elements.open(name);
        if (formatting_element(name))
            formatting.open(name, page.substr(name_start, p - name_start));
        shape.depth = std::max(shape.depth, elements.depth());
    }
    return shape;
}

std::size_t html_nesting_estimate(std::string_view page)
{
    return html_shape_estimate(page).depth;
}

}
