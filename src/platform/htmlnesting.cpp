#include "platform/htmlnesting.h"

#include "platform/asciitext.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

bool html_name_one_of(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

bool opens_nothing(const std::string& name)
{
    return html_name_one_of(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                   "param", "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame",
                                   "image",
                                   // closed by their next sibling
                                   "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody",
                                   "tfoot", "rb", "rt", "rtc", "rp"});
}

bool holds_raw_text(const std::string& name)
{
    return html_name_one_of(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                                   "noscript", "plaintext"});
}

bool formatting_element(const std::string& name)
{
    return html_name_one_of(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                                   "strong", "tt", "u"});
}

bool tag_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
}

// The open elements as the tags describe them. A formatting element closed
// by its own end tag stays in the stack as a closed entry (closed[name]
// counts them) until an element opened before it is closed; each name's
// open and closed entries are alike, so which of them is the closed one
// does not matter.
class open_elements {
public:
    std::size_t depth() const { return depth_; }

    void open(const std::string& name)
    {
        stack_.push_back(name);
        ++open_[name];
        ++depth_;
    }

    void close(const std::string& name)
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
            const std::string top = std::move(stack_.back());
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
    std::vector<std::string> stack_;
    std::unordered_map<std::string, std::size_t> open_, closed_;
    std::size_t depth_ = 0;
};

// The formatting elements the parser keeps to open again: each start tag of
// one adds it, unless three alike (the same name and attributes) are kept
// already, when it takes the place of the oldest of them; its end tag takes
// away the latest of its name. Elements closed around them keep them.
class formatting_elements {
public:
    std::size_t count() const { return count_; }

    void open(const std::string& name, std::string_view attributes)
    {
        std::string key = name;
        key += ' ';
        key += attributes;
        std::size_t& alike = alike_[key];
        if (alike == 3)
            return;
        ++alike;
        ++count_;
        by_name_[name].push_back(std::move(key));
    }

    void close(const std::string& name)
    {
        auto found = by_name_.find(name);
        if (found == by_name_.end() || found->second.empty())
            return;
        --alike_[found->second.back()];
        found->second.pop_back();
        --count_;
    }

private:
    std::unordered_map<std::string, std::size_t> alike_;
    std::unordered_map<std::string, std::vector<std::string>> by_name_;
    std::size_t count_ = 0;
};

}

html_shape html_shape_estimate(std::string_view page)
{
    html_shape shape;
    open_elements elements;
    formatting_elements formatting;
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
        while (p < n && tag_name_char(page[p]))
            name += ascii_lower(page[p++]);
        if (name.empty()) {
            at = p;
            continue;
        }
        const std::size_t attributes = p;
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
                end = page.find("</", end);
                if (end == std::string_view::npos)
                    return shape;
                std::size_t q = end + 2;
                std::string closing_name;
                while (q < n && tag_name_char(page[q]))
                    closing_name += ascii_lower(page[q++]);
                if (closing_name == name)
                    break;
                end += 2;
            }
            at = end;
            continue;
        }
        elements.open(name);
        if (formatting_element(name))
            formatting.open(name, page.substr(attributes, p - attributes));
        shape.depth = std::max(shape.depth, elements.depth());
    }
    return shape;
}

std::size_t html_nesting_estimate(std::string_view page)
{
    return html_shape_estimate(page).depth;
}

}
