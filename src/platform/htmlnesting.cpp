#include "platform/htmlnesting.h"

#include "platform/asciitext.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// (Its own namespace: the build may compile this file together with others.)
namespace nesting {

// Names are looked at in a lower-cased copy of the page, as views into it:
// a tag costs no allocation of its own. The sets are never destroyed: a page
// may still be read on a worker's thread as the program ends.
using name_set = std::unordered_set<std::string_view>;

bool in(const name_set& names, std::string_view name)
{
    return names.count(name) != 0;
}

bool void_element(std::string_view name)
{
    static const name_set& names = *new name_set{"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                "param", "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image",
                                "menuitem"};
    return in(names, name);
}

bool formatting_element(std::string_view name)
{
    static const name_set& names = *new name_set{"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                                "strong", "tt", "u"};
    return in(names, name);
}

// Start tags that close an open "p" (in button scope) before they open.
bool closes_p(std::string_view name)
{
    static const name_set& names = *new name_set{"address", "article", "aside", "blockquote", "center", "details", "dialog",
                                "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "header",
                                "hgroup", "main", "menu", "nav", "ol", "p", "section", "summary", "ul", "h1",
                                "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "plaintext", "xmp", "hr",
                                "li", "dd", "dt"};
    return in(names, name);
}

bool heading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The elements of the parser's "special" category (those in HTML).
bool special_element(std::string_view name)
{
    static const name_set& names = *new name_set{
        "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
        "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
        "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4",
        "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "isindex", "li", "link",
        "listing", "main", "marquee", "menu", "menuitem", "meta", "nav", "noembed", "noframes", "noscript",
        "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "source", "style",
        "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track",
        "ul", "wbr", "xmp"};
    return in(names, name);
}

// End tags the parser handles by the element's scope (the rest, "any other
// end tag", stop at a special element).
bool scoped_end_tag(std::string_view name)
{
    static const name_set& names = *new name_set{
        "address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div", "dl",
        "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol",
        "pre", "section", "summary", "ul", "form", "p", "li", "dd", "dt", "h1", "h2", "h3", "h4", "h5", "h6",
        "applet", "marquee", "object", "caption", "col", "colgroup", "table", "tbody", "td", "tfoot", "th",
        "thead", "tr", "template", "select"};
    return in(names, name);
}

bool table_part(std::string_view name)
{
    static const name_set& names = *new name_set{"caption", "col", "colgroup", "table", "tbody", "td", "tfoot", "th", "thead",
                                "tr"};
    return in(names, name);
}

// Start tags that end foreign content (and "font" with color, face or size).
bool breaks_out_of_foreign(std::string_view name)
{
    static const name_set& names = *new name_set{"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl",
                                "dt", "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img",
                                "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small",
                                "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"};
    return in(names, name);
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool ascii_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

enum class space : std::uint8_t { html, svg, math };

// One tag as the parser's tokenizer reads it.
struct tag_token {
    bool end = false;
    bool self_closing = false;
    std::string_view name;        // lower case
    std::string_view written;     // the tag as written, attributes and all (original case)
    std::size_t attributes = 0;
    bool html_encoding = false;   // encoding="text/html" or "application/xhtml+xml"
    bool font_breaks_out = false; // a color, face or size attribute
};

// The classes of element the parser's algorithms stop at; for each, every
// open element knows the innermost one at or below it.
enum element_class : std::size_t {
    scope_default,   // ends every scope
    scope_list,      // ... and list item scope (ol, ul)
    scope_button,    // ... and button scope
    scope_table,     // ends table scope (html, table, template)
    stops_li,        // special elements other than address, div, p, li
    stops_dd,        // special elements other than address, div, p, dd, dt
    special,         // every special element
    html_space,      // an element in the HTML namespace
    html_or_point,   // in HTML, or a point where foreign content holds HTML
    formatting,      // an open formatting element
    not_option,      // anything but an option or option group
    class_count
};

struct element {
    std::string_view key;   // its name; "" for every name the parser does not know (it tells them not apart)
    std::string_view name;
    space ns = space::html;
    bool html_point = false;   // foreign content holding HTML
    bool text_point = false;   // MathML text holding HTML
    bool annotation = false;   // MathML annotation-xml (an "svg" inside it is HTML's)
    bool closed = false;       // a formatting element closed by its end tag
    std::array<std::uint32_t, class_count> last{};   // the innermost element of each class at or below (1-based)
};

std::string_view key_of(std::string_view name)
{
    return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) == GUMBO_TAG_UNKNOWN ? std::string_view()
                                                                                                : name;
}

// The stack of open elements as the tags describe it. Every step costs the
// same whatever the depth: each element carries where the innermost element
// of each class stands below it, and each name the places of its elements.
class open_elements {
public:
    std::size_t depth() const { return depth_; }
    std::size_t size() const { return stack_.size(); }
    // Open formatting elements (not closed by their end tag).
    std::size_t formatting_open() const { return formatting_open_; }
    bool empty() const { return stack_.empty(); }
    const element& top() const { return stack_.back(); }

    // The innermost element of the class (1-based; 0 when none).
    std::size_t innermost(element_class c) const { return stack_.empty() ? 0 : stack_.back().last[c]; }
    // The innermost open element of the name (1-based; 0 when none).
    std::size_t innermost(std::string_view name) const
    {
        const auto found = at_.find(key_of(name));
        return found == at_.end() || found->second.empty() ? 0 : found->second.back();
    }
    // Whether the element at `at` is in the scope the class ends: none of
    // the class stands above it.
    bool in_scope(std::size_t at, element_class c) const { return at != 0 && innermost(c) <= at; }

    void open(element e)
    {
        const std::uint32_t at = static_cast<std::uint32_t>(stack_.size() + 1);
        if (!stack_.empty())
            e.last = stack_.back().last;
        const std::uint32_t classes = classes_of(e);
        for (std::size_t c = 0; c < class_count; ++c)
            if ((classes >> c) & 1)
                e.last[c] = at;
        at_[e.key].push_back(at);
        stack_.push_back(e);
        ++depth_;
        formatting_open_ += e.last[formatting] == at;
    }

    // Pops every element from `at` (1-based) up, and the closed entries
    // below them.
    void pop_to(std::size_t at)
    {
        while (at != 0 && stack_.size() >= at) {
            const element& e = stack_.back();
            if (!e.closed) {
                at_[e.key].pop_back();
                --depth_;
                formatting_open_ -= e.last[formatting] == stack_.size();
            }
            stack_.pop_back();
        }
        while (!stack_.empty() && stack_.back().closed)
            stack_.pop_back();
    }

    // A formatting element closed by its end tag: the elements opened inside
    // it stay, it no longer counts.
    void close_alone(std::size_t at)
    {
        if (at == stack_.size()) {
            pop_to(at);
            return;
        }
        element& e = stack_[at - 1];
        at_[e.key].pop_back();
        e.closed = true;
        --depth_;
        formatting_open_ -= e.last[formatting] == at;
    }

private:
    // The classes the element is of, bit c for class c.
    static std::uint32_t classes_of(const element& e)
    {
        static const name_set& boundaries = *new name_set{"applet", "caption", "html", "table", "td", "th", "marquee", "object",
                                         "template"};
        const bool html = e.ns == space::html;
        const std::string_view n = e.name;
        const bool point = e.html_point || e.text_point || e.annotation;
        const bool boundary = html ? in(boundaries, n) : point;
        const bool is_special = (html && special_element(n)) || point;
        const bool adp = html && (n == "address" || n == "div" || n == "p");
        std::uint32_t set = 0;
        auto add = [&](element_class c, bool yes) {
            if (yes)
                set |= std::uint32_t(1) << c;
        };
        add(scope_default, boundary);
        add(scope_list, boundary || (html && (n == "ol" || n == "ul")));
        add(scope_button, boundary || (html && n == "button"));
        add(scope_table, html && (n == "html" || n == "table" || n == "template"));
        add(stops_li, is_special && !adp && !(html && n == "li"));
        add(stops_dd, is_special && !adp && !(html && (n == "dd" || n == "dt")));
        add(special, is_special);
        add(html_space, html);
        add(html_or_point, html || e.html_point || e.text_point);
        add(formatting, html && formatting_element(n));
        add(not_option, !html || (n != "option" && n != "optgroup"));
        return set;
    }

    std::vector<element> stack_;
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> at_;
    std::size_t depth_ = 0;
    std::size_t formatting_open_ = 0;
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

// How the tokenizer reads what follows a start tag.
enum class text_kind { markup, rcdata, rawtext, script, plaintext };

// The estimate: the page read as the parser's tokenizer reads it (comments,
// declarations, character data, attributes, raw text), its tags applied to
// a model of the parser's stack of open elements.
class estimate {
public:
    explicit estimate(std::string_view page) : page_(page), lowered_(page)
    {
        for (char& c : lowered_)
            c = ascii_lower(c);
        text_ = lowered_;
    }

    html_shape run()
    {
        const std::size_t n = text_.size();
        // Past either limit the page is refused whatever follows.
        const std::size_t work_limit = max_html_work(n);
        while (at_ < n && shape_.depth <= max_html_nesting && shape_.work <= work_limit) {
            const std::size_t lt = text_.find('<', at_);
            count_text((lt == std::string_view::npos ? n : lt) - at_);
            if (lt == std::string_view::npos)
                break;
            at_ = lt;
            if (!markup())
                break;
        }
        return shape_;
    }

private:
    // Reads what starts at '<'; false at the end of the page.
    bool markup()
    {
        const std::size_t n = text_.size();
        const std::size_t next = at_ + 1;
        if (next >= n) {
            at_ = n;
            return false;
        }
        const char c = text_[next];
        if (c == '!') {
            if (text_.compare(next + 1, 2, "--") == 0)
                return comment(next + 3);
            if (text_.compare(next + 1, 7, "[cdata[") == 0 && in_foreign_content()) {
                const std::size_t end = text_.find("]]>", next + 8);
                count_text(end == std::string_view::npos ? n - next - 8 : end - next - 8);
                at_ = end == std::string_view::npos ? n : end + 3;
                return at_ < n;
            }
            return bogus_comment(next + 1);   // also a DOCTYPE: it ends at the first '>'
        }
        if (c == '?')
            return bogus_comment(next);
        if (c == '/') {
            if (next + 1 >= n) {
                at_ = n;
                return false;
            }
            if (text_[next + 1] == '>') {
                at_ = next + 2;
                return true;
            }
            if (!ascii_alpha(text_[next + 1]))
                return bogus_comment(next + 1);
            return tag(next + 1, true);
        }
        if (ascii_alpha(c))
            return tag(next, false);
        count_text(1);   // a '<' of the text
        at_ = next;
        return true;
    }

    bool bogus_comment(std::size_t from)
    {
        const std::size_t end = text_.find('>', from);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        return end != std::string_view::npos;
    }

    // The comment states: "<!-->" and "<!--->" end at once, "--!>" ends
    // one as well as "-->".
    bool comment(std::size_t from)
    {
        const std::size_t n = text_.size();
        std::size_t p = from;
        if (p < n && text_[p] == '>') {
            at_ = p + 1;
            return true;
        }
        if (p + 1 < n && text_[p] == '-' && text_[p + 1] == '>') {
            at_ = p + 2;
            return true;
        }
        for (;;) {
            const std::size_t dashes = text_.find("--", p);
            if (dashes == std::string_view::npos) {
                at_ = n;
                return false;
            }
            p = dashes + 2;
            while (p < n && text_[p] == '-')
                ++p;
            if (p < n && text_[p] == '>') {
                at_ = p + 1;
                return true;
            }
            if (p + 1 < n && text_[p] == '!' && text_[p + 1] == '>') {
                at_ = p + 2;
                return true;
            }
        }
    }

    // A tag from its name (at `from`) to its '>'; a tag the page ends inside
    // is dropped, as the tokenizer does.
    bool tag(std::size_t from, bool end)
    {
        const std::size_t n = text_.size();
        tag_token t;
        t.end = end;
        std::size_t p = from;
        while (p < n && !blank(text_[p]) && text_[p] != '/' && text_[p] != '>')
            ++p;
        t.name = text_.substr(from, p - from);
        // Attributes: a name runs to a blank, '/', '=' or '>' (quotes are
        // part of it); a value is quoted or runs to a blank or '>'.
        for (;;) {
            while (p < n && blank(text_[p]))
                ++p;
            if (p >= n)
                return dropped();
            if (text_[p] == '>')
                break;
            if (text_[p] == '/') {
                ++p;
                if (p < n && text_[p] == '>') {
                    t.self_closing = true;
                    break;
                }
                continue;
            }
            const std::size_t name_start = p;
            ++p;   // the first character may be '='
            while (p < n && !blank(text_[p]) && text_[p] != '/' && text_[p] != '>' && text_[p] != '=')
                ++p;
            const std::string_view attribute = text_.substr(name_start, p - name_start);
            ++t.attributes;
            while (p < n && blank(text_[p]))
                ++p;
            if (p >= n)
                return dropped();
            if (text_[p] != '=')
                continue;
            ++p;
            while (p < n && blank(text_[p]))
                ++p;
            if (p >= n)
                return dropped();
            std::string_view value;
            if (text_[p] == '"' || text_[p] == '\'') {
                const std::size_t close = text_.find(text_[p], p + 1);
                if (close == std::string_view::npos)
                    return dropped();
                value = text_.substr(p + 1, close - p - 1);
                p = close + 1;
            } else if (text_[p] != '>') {
                const std::size_t start = p;
                while (p < n && !blank(text_[p]) && text_[p] != '>')
                    ++p;
                value = text_.substr(start, p - start);
            }
            if (attribute == "encoding" && (value == "text/html" || value == "application/xhtml+xml"))
                t.html_encoding = true;
            if (attribute == "color" || attribute == "face" || attribute == "size")
                t.font_breaks_out = true;
        }
        t.written = page_.substr(from, p - from);
        at_ = p + 1;
        // The tokenizer keeps a tag's attributes apart by name, comparing
        // each with those before it.
        shape_.work += t.attributes * t.attributes * 8;
        shape_.work += elements_.depth() + formatting_.count() + 1;
        if (t.end) {
            end_tag(t);
            return true;
        }
        switch (start_tag(t)) {
        case text_kind::markup:
            return true;
        case text_kind::plaintext:
            at_ = n;
            return false;
        case text_kind::script:
        case text_kind::rcdata:
        case text_kind::rawtext:
            return raw_text(t.name);
        }
        return true;
    }

    bool dropped()
    {
        at_ = text_.size();
        return false;
    }

    // Text up to the end tag of the element (a "</name" followed by a blank,
    // '/' or '>'), whatever the text holds; the end tag closes it.
    bool raw_text(std::string_view name)
    {
        const std::size_t n = text_.size();
        std::size_t end = at_;
        for (;;) {
            end = text_.find("</", end);
            if (end == std::string_view::npos) {
                at_ = n;
                return false;
            }
            const std::size_t q = end + 2 + name.size();
            if (text_.compare(end + 2, name.size(), name) == 0 &&
                (q >= n || blank(text_[q]) || text_[q] == '/' || text_[q] == '>'))
                break;
            end += 2;
        }
        at_ = end;
        return true;
    }

    // The parser puts every character of text on its own where it belongs,
    // and first opens again the formatting elements kept (looking through
    // the open elements for the latest of them).
    void count_text(std::size_t characters)
    {
        if (characters == 0)
            return;
        std::size_t cost = elements_.depth() / 4;
        if (formatting_.count() > 0)
            cost += 2 * (formatting_.count() > elements_.formatting_open() ? elements_.size()
                                                                            : elements_.innermost(formatting));
        shape_.work += characters * cost;
    }

    bool in_foreign_content() const
    {
        return !elements_.empty() && elements_.top().ns != space::html;
    }

    // Whether the parser handles a start tag by HTML's rules (else as
    // foreign content).
    bool html_rules(const tag_token& t) const
    {
        if (elements_.empty())
            return true;
        const element& e = elements_.top();
        if (e.ns == space::html || e.html_point)
            return true;
        if (e.text_point && t.name != "mglyph" && t.name != "malignmark")
            return true;
        return e.annotation && t.name == "svg";
    }

    element make(const tag_token& t, space ns) const
    {
        element e;
        e.name = t.name;
        e.key = key_of(t.name);
        e.ns = ns;
        if (ns == space::svg)
            e.html_point = t.name == "foreignobject" || t.name == "desc" || t.name == "title";
        if (ns == space::math) {
            e.text_point = t.name == "mi" || t.name == "mo" || t.name == "mn" || t.name == "ms" || t.name == "mtext";
            e.annotation = t.name == "annotation-xml";
            e.html_point = e.annotation && t.html_encoding;
        }
        return e;
    }

    void open(const element& e)
    {
        elements_.open(e);
        shape_.depth = std::max(shape_.depth, elements_.depth());
    }

    void pop_to(std::size_t at) { elements_.pop_to(at); }

    text_kind start_tag(const tag_token& t)
    {
        if (!html_rules(t)) {
            if (breaks_out_of_foreign(t.name) || (t.name == "font" && t.font_breaks_out)) {
                // Foreign elements end till HTML (or HTML inside them) is current.
                while (!elements_.empty() && !html_rules(t))
                    pop_to(elements_.size());
                return html_start_tag(t);
            }
            if (!t.self_closing)
                open(make(t, elements_.top().ns));
            return text_kind::markup;
        }
        return html_start_tag(t);
    }

    text_kind html_start_tag(const tag_token& t)
    {
        const std::string_view name = t.name;
        if (name == "html" || name == "body") {
            // Their attributes join those of the element there is, each
            // looked for among them.
            std::size_t& merged = name == "html" ? html_attributes_ : body_attributes_;
            shape_.work += t.attributes * merged * 16;
            merged += t.attributes;
            return text_kind::markup;
        }
        if (const std::size_t select = select_mode()) {
            if (name == "option" || name == "optgroup") {
                if (elements_.top().name == "option")
                    pop_to(elements_.size());
                if (name == "optgroup" && elements_.top().name == "optgroup")
                    pop_to(elements_.size());
                open(make(t, space::html));
                return text_kind::markup;
            }
            if (name == "script" || name == "template") {
                open(make(t, space::html));
                return raw_text_kind(name);
            }
            if (name != "select" && name != "input" && name != "keygen" && name != "textarea")
                return text_kind::markup;   // passed over
            pop_to(select);
            if (name == "select")
                return text_kind::markup;
        }
        if (name == "svg" || name == "math") {
            if (!t.self_closing)
                open(make(t, name == "svg" ? space::svg : space::math));
            return text_kind::markup;
        }
        if (name == "li" || name == "dd" || name == "dt") {
            // The nearest list item of the kind closes, unless a special
            // element stands above it.
            std::size_t item = name == "li" ? elements_.innermost("li")
                                            : std::max(elements_.innermost("dd"), elements_.innermost("dt"));
            if (item != 0 && elements_.innermost(name == "li" ? stops_li : stops_dd) < item)
                pop_to(item);
        }
        if (closes_p(name))
            close_p();
        if (heading(name) && !elements_.empty() && heading(elements_.top().name))
            pop_to(elements_.size());
        if (name == "button") {
            const std::size_t button = elements_.innermost("button");
            if (elements_.in_scope(button, scope_default))
                pop_to(button);
        }
        if (name == "option" && !elements_.empty() && elements_.top().name == "option")
            pop_to(elements_.size());
        if (name == "optgroup")
            while (!elements_.empty() && (elements_.top().name == "option" || elements_.top().name == "optgroup"))
                pop_to(elements_.size());
        if (name == "rb" || name == "rtc" || name == "rt" || name == "rp") {
            const std::size_t ruby = elements_.innermost("ruby");
            if (elements_.in_scope(ruby, scope_default))
                while (elements_.size() > ruby) {
                    const std::string_view top = elements_.top().name;
                    if (top != "rb" && top != "rt" && top != "rp" && (top != "rtc" || name == "rt" || name == "rp"))
                        break;
                    pop_to(elements_.size());
                }
        }
        if (table_part(name) && table_part_start(t))
            return text_kind::markup;
        if (void_element(name))
            return text_kind::markup;
        if ((name == "a" || name == "nobr") && elements_.innermost(name) != 0) {
            // The one open before ends first.
            formatting_.close(name);
            elements_.close_alone(elements_.innermost(name));
        }
        // The parser takes no notice of "/>" on any other HTML element.
        open(make(t, space::html));
        if (formatting_element(name))
            formatting_.open(name, t.written);
        return raw_text_kind(name);
    }

    static text_kind raw_text_kind(std::string_view name)
    {
        if (name == "title" || name == "textarea")
            return text_kind::rcdata;
        if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes")
            return text_kind::rawtext;
        if (name == "script")
            return text_kind::script;
        if (name == "plaintext")
            return text_kind::plaintext;
        return text_kind::markup;
    }

    // Cells, rows and row groups close those before them (in table scope)
    // and open the rows and row groups the parser puts around them. True
    // when the tag was handled.
    bool table_part_start(const tag_token& t)
    {
        const std::string_view name = t.name;
        auto close_innermost = [&](std::initializer_list<std::string_view> names) {
            std::size_t at = 0;
            for (std::string_view n : names)
                at = std::max(at, elements_.innermost(n));
            if (elements_.in_scope(at, scope_table))
                pop_to(at);
        };
        auto top_is = [&](std::initializer_list<std::string_view> names) {
            if (elements_.empty())
                return false;
            for (std::string_view n : names)
                if (elements_.top().name == n)
                    return true;
            return false;
        };
        tag_token implied;
        if (name == "td" || name == "th") {
            close_innermost({"td", "th"});
            if (!top_is({"tr"})) {
                if (!top_is({"tbody", "thead", "tfoot"})) {
                    implied.name = "tbody";
                    open(make(implied, space::html));
                }
                implied.name = "tr";
                open(make(implied, space::html));
            }
        } else if (name == "tr") {
            close_innermost({"tr"});
            if (!top_is({"tbody", "thead", "tfoot"})) {
                implied.name = "tbody";
                open(make(implied, space::html));
            }
        } else if (name == "tbody" || name == "thead" || name == "tfoot") {
            close_innermost({"tbody", "thead", "tfoot"});
        } else {
            return false;
        }
        open(make(t, space::html));
        return true;
    }

    // The innermost open select when the parser reads in its mode: only
    // options and option groups above it.
    std::size_t select_mode() const
    {
        const std::size_t select = elements_.innermost("select");
        return select != 0 && elements_.innermost(not_option) == select ? select : 0;
    }

    void close_p()
    {
        const std::size_t p = elements_.innermost("p");
        if (elements_.in_scope(p, scope_button))
            pop_to(p);
    }

    void end_tag(const tag_token& t)
    {
        const std::string_view name = t.name;
        if (!elements_.empty() && elements_.top().ns != space::html) {
            // Foreign content: the innermost foreign element of the name
            // above the innermost HTML element closes.
            const std::size_t at = elements_.innermost(name);
            if (at > elements_.innermost(html_space)) {
                pop_to(at);
                return;
            }
        }
        if (name == "body" || name == "html" || name == "br")
            return;
        const std::size_t at = elements_.innermost(name);
        if (at == 0)
            return;
        if (formatting_element(name)) {
            formatting_.close(name);
            elements_.close_alone(at);
            return;
        }
        if (!scoped_end_tag(name)) {
            // "Any other end tag": a special element above ends the search.
            if (elements_.innermost(special) <= at)
                pop_to(at);
            return;
        }
        const element_class scope = name == "li"                    ? scope_list
                                    : name == "p"                   ? scope_button
                                    : table_part(name) || name == "template" ? scope_table
                                                                    : scope_default;
        if (elements_.in_scope(at, scope))
            pop_to(at);
    }

    std::string_view page_;
    std::string lowered_;
    std::string_view text_;
    std::size_t at_ = 0;
    open_elements elements_;
    formatting_elements formatting_;
    std::size_t html_attributes_ = 0;
    std::size_t body_attributes_ = 0;
    html_shape shape_;
};

}

}

html_shape html_shape_estimate(std::string_view page)
{
    return nesting::estimate(page).run();
}

std::size_t html_nesting_estimate(std::string_view page)
{
    return html_shape_estimate(page).depth;
}

}
