/*
 * Parses an HTML page with gumbo, after refusing pages that the nesting estimate finds too deep or
 * too costly, and answers CSS selector queries over the tree. selector_reader turns selector text
 * into lists of complex selectors, each a chain of compounds joined by child or descendant
 * combinators. selector_matcher matches them going down the tree, handing two 64-bit sets per
 * selector from each element to its children. Every walk keeps its own stack instead of recursing,
 * with each entered element's sets stacked after its parent's and dropped when it is left. The
 * nodes handed out point into the document's tree, which its destructor frees.
 */
#include "platform/htmlquery.h"

#include "platform/htmlnesting.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

// ---- selectors ---------------------------------------------------------

struct css_selector::compound {
    // True for "*" or a compound with no type selector; tag and tag_name are then not tested.
    bool any_tag = true;
    // Gumbo's enum for tag_name, or GUMBO_TAG_UNKNOWN for names gumbo does not know, in which case
    // tag_name is compared with the element's own name.
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    std::string tag_name;                 // lower case; for tags gumbo does not know
    // Every one must appear among the element's class tokens, compared byte for byte.
    std::vector<std::string> classes;
    std::string id;
    struct attribute_test {
        std::string name;                 // lower case
        // False for "[name]", which asks only that the attribute be there; true for
        // "[name=value]", whose value must equal the attribute's exactly.
        bool has_value = false;
        std::string value;
    };
    std::vector<attribute_test> attributes;
};

// Compounds from left to right; combinators[i] joins compounds[i] and
// compounds[i + 1]: '>' child, ' ' descendant.
struct css_selector::complex {
    std::vector<compound> compounds;
    // Always one fewer than compounds, as read_complex pushes one combinator before each compound
    // after the first.
    std::vector<char> combinators;
};

namespace {

// ASCII only: bytes outside A-Z, UTF-8 among them, pass unchanged.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Any byte from 0x80 up counts, so UTF-8 names are read whole; CSS escapes are not taken.
bool ident_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Vertical tab is not a blank here; squeezed_text adds it for text.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads selector text front to back with i_ as the position; anything it does not support ends in
// fail().
class selector_reader {
public:
    explicit selector_reader(std::string_view text) : s_(text) {}

    // Comma-separated list. Empty text or a trailing comma fails, as read_compound needs at least
    // one part; "a, b" gives two complex selectors.
    std::vector<css_selector::complex> read_list()
    {
        std::vector<css_selector::complex> list;
        for (;;) {
            skip_blanks();
            list.push_back(read_complex());
            skip_blanks();
            if (at_end())
                break;
            expect(',');
        }
        return list;
    }

private:
    [[noreturn]] void fail() const
    {
        // The whole selector text is quoted, not the point where reading stopped.
        throw std::invalid_argument("Unsupported CSS selector: \"" + std::string(s_) + "\"");
    }

    bool at_end() const { return i_ >= s_.size(); }
    // At the end '\0' is returned, which no branch of the readers takes, so they stop there.
    char peek() const { return at_end() ? '\0' : s_[i_]; }
    void expect(char c)
    {
        if (peek() != c)
            fail();
        ++i_;
    }
    // Returns whether any blank was skipped; read_complex uses this to tell a descendant
    // combinator from parts written together.
    bool skip_blanks()
    {
        size_t start = i_;
        while (!at_end() && blank(s_[i_]))
            ++i_;
        return i_ != start;
    }

    std::string read_ident()
    {
        size_t start = i_;
        while (!at_end() && ident_char(s_[i_]))
            ++i_;
        if (i_ == start)
            fail();
        return std::string(s_.substr(start, i_ - start));
    }

    // An unquoted value must be an identifier; a quoted one runs to the next quote of the same
    // kind, with no escapes, and an unclosed quote fails. For [title='a b'] the value is "a b".
    std::string read_value()
    {
        char q = peek();
        if (q != '"' && q != '\'')
            return read_ident();
        ++i_;
        size_t start = i_;
        while (!at_end() && s_[i_] != q)
            ++i_;
        if (at_end())
            fail();
        std::string value(s_.substr(start, i_ - start));
        ++i_;
        return value;
    }

    // An optional type selector, then .class, #id and [attr] parts in any order; a second #id
    // replaces the first. "DIV.x" gives tag_name "div" and classes {"x"}. A part it does not know,
    // such as ":", ends the compound, and read_list then fails at the missing comma.
    css_selector::compound read_compound()
    {
        css_selector::compound c;
        bool any = false;
        if (peek() == '*') {
            ++i_;
            any = true;
        } else if (ident_char(peek())) {
            c.tag_name = lower(read_ident());
            c.any_tag = false;
            c.tag = gumbo_tag_enum(c.tag_name.c_str());
            any = true;
        }
        for (;;) {
            char ch = peek();
            if (ch == '.') {
                ++i_;
                c.classes.push_back(read_ident());
            } else if (ch == '#') {
                ++i_;
                c.id = read_ident();
            } else if (ch == '[') {
                ++i_;
                skip_blanks();
                css_selector::compound::attribute_test t;
                t.name = lower(read_ident());
                skip_blanks();
                if (peek() == '=') {
                    ++i_;
                    skip_blanks();
                    t.has_value = true;
                    t.value = read_value();
                    skip_blanks();
                }
                expect(']');
                c.attributes.push_back(std::move(t));
            } else {
                break;
            }
            any = true;
        }
        if (!any)
            fail();
        return c;
    }

    // Blanks around '>' are skipped; blanks followed by anything but '>', ',' or the end make a
    // descendant combinator. "a > b c" gives compounds a, b, c joined by '>' and ' '.
    css_selector::complex read_complex()
    {
        css_selector::complex x;
        x.compounds.push_back(read_compound());
        for (;;) {
            bool blanks = skip_blanks();
            char ch = peek();
            if (ch == '>') {
                ++i_;
                skip_blanks();
                x.combinators.push_back('>');
            } else if (blanks && !at_end() && ch != ',') {
                x.combinators.push_back(' ');
            } else {
                return x;
            }
            x.compounds.push_back(read_compound());
            // Each compound takes one bit of a 64-bit set in selector_matcher, so more than 64
            // cannot be matched.
            if (x.compounds.size() > 64)
                fail();
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Template elements have their own node type but the same element data, so they count as elements.
bool is_element(const GumboNode* n)
{
    return n && (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE);
}

// Compares names byte for byte, so callers pass them lower-cased.
const GumboAttribute* find_attribute(const GumboNode* n, std::string_view name)
{
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        if (name.size() == std::strlen(a->name) && std::equal(name.begin(), name.end(), a->name))
            return a;
    }
    return nullptr;
}

// Splits the attribute on blanks and compares whole tokens: in "a  bc", "b" is not found but "bc"
// is.
bool has_class(const char* classes, const std::string& wanted)
{
    const char* p = classes;
    while (*p) {
        while (*p && blank(*p))
            ++p;
        const char* start = p;
        while (*p && !blank(*p))
            ++p;
        if (static_cast<size_t>(p - start) == wanted.size() && std::equal(start, p, wanted.begin()))
            return true;
    }
    return false;
}

// Known tags give gumbo's normalized name; unknown ones are cut from the original tag text down to
// the name and lower-cased.
std::string tag_of(const GumboNode* n)
{
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(e.tag);
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return lower(std::string_view(piece.data, piece.length));
}

bool matches_compound(const GumboNode* n, const css_selector::compound& c)
{
    if (!c.any_tag) {
        // The cheap enum test first; only unknown tags also compare names.
        if (n->v.element.tag != c.tag)
            return false;
        if (c.tag == GUMBO_TAG_UNKNOWN && tag_of(n) != c.tag_name)
            return false;
    }
    if (!c.id.empty()) {
        const GumboAttribute* a = find_attribute(n, "id");
        if (!a || c.id != a->value)
            return false;
    }
    if (!c.classes.empty()) {
        const GumboAttribute* a = find_attribute(n, "class");
        if (!a)
            return false;
        for (const std::string& cls : c.classes)
            if (!has_class(a->value, cls))
                return false;
    }
    for (const auto& t : c.attributes) {
        const GumboAttribute* a = find_attribute(n, t.name);
        if (!a || (t.has_value && t.value != a->value))
            return false;
    }
    return true;
}

// A document keeps its children in another member of gumbo's union; text and other nodes have
// none.
const GumboVector* children_of(const GumboNode* n)
{
    if (is_element(n))
        return &n->v.element.children;
    if (n->type == GUMBO_NODE_DOCUMENT)
        return &n->v.document.children;
    return nullptr;
}

// Matching goes down the tree, carrying for every selector of the list two
// sets of its compounds (bit j for compounds[j]) from each element to its
// children, so that each element costs the same whatever its depth:
//   at   the compounds j that the element itself stands for: it matches
//        compounds[j], and compounds[0..j-1] match its ancestors as the
//        combinators ask;
//   above  the union of `at` over its ancestors.
// The element matches the selector when the last compound is in its `at`.
class selector_matcher {
public:
    // list_ is only a reference, so the selector list must outlive the matcher. Each element needs
    // 2 * width_ words: at, then above, per complex selector.
    explicit selector_matcher(const std::vector<css_selector::complex>& list) : list_(list), width_(list.size()) {}

    std::size_t width() const { return width_; }

    // The sets of an element from those of its parent (all empty for the
    // top element); true when the element matches the list.
    bool step(const GumboNode* n, const std::uint64_t* parent, std::uint64_t* sets) const
    {
        bool matched = false;
        for (std::size_t i = 0; i < width_; ++i) {
            const css_selector::complex& x = list_[i];
            const std::uint64_t parent_at = parent[2 * i];
            // A child's ancestors are its parent's ancestors plus the parent itself.
            const std::uint64_t above = parent[2 * i + 1] | parent_at;
            std::uint64_t at = 0;
            // Compound j is tried only when compound j-1 is in the parent's at ('>') or in some
            // ancestor's ('  '). For "div > p", a p whose parent has bit 0 gets bit 1 and matches.
            for (std::size_t j = 0; j < x.compounds.size(); ++j) {
                if (j > 0) {
                    const std::uint64_t before = std::uint64_t(1) << (j - 1);
                    if (!((x.combinators[j - 1] == '>' ? parent_at : above) & before))
                        continue;
                }
                if (matches_compound(n, x.compounds[j]))
                    at |= std::uint64_t(1) << j;
            }
            sets[2 * i] = at;
            sets[2 * i + 1] = above;
            // The element matches this complex selector when the bit of its last compound is set.
            matched = matched || (at >> (x.compounds.size() - 1)) & 1;
        }
        return matched;
    }

    // The sets of n, from its ancestors down; true when n matches.
    bool sets_of(const GumboNode* n, std::vector<std::uint64_t>& sets) const
    {
        // Climbs to the topmost element; the document node, not being an element, ends the chain.
        std::vector<const GumboNode*> chain;
        for (const GumboNode* p = n; is_element(p); p = p->parent)
            chain.push_back(p);
        std::vector<std::uint64_t> parent(2 * width_, 0);
        sets.assign(2 * width_, 0);
        bool matched = false;
        // Steps down from the top; after each swap `parent` holds the sets just made, so after the
        // loop the final swap hands n's sets to `sets`. The cost grows with n's depth.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            matched = step(*it, parent.data(), sets.data());
            parent.swap(sets);
        }
        sets.swap(parent);
        return matched;
    }

private:
    const std::vector<css_selector::complex>& list_;
    std::size_t width_;
};

// Visits the descendant elements of scope in document order, each with
// whether it matches the list, until visit returns false.
template <class F>
void for_each_descendant(const GumboNode* scope, const std::vector<css_selector::complex>& list, F&& visit)
{
    const selector_matcher matcher(list);
    const std::size_t w = 2 * matcher.width();
    std::vector<std::uint64_t> sets;
    // The scope's own sets come from its ancestors, so combinators in the selector can reach above
    // the scope; a document scope starts with empty sets.
    if (is_element(scope))
        matcher.sets_of(scope, sets);
    else
        sets.assign(w, 0);
    // The elements entered, each with the next child to look at; their sets
    // lie one after the other in `sets`.
    std::vector<std::pair<const GumboNode*, unsigned>> stack;
    stack.emplace_back(scope, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector* kids = children_of(node);
        // A finished node drops its sets too; the scope's, pushed first, go last.
        if (!kids || next >= kids->length) {
            stack.pop_back();
            sets.resize(sets.size() - w);
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(kids->data[next++]);
        if (!is_element(child))
            continue;
        // The node on top of the stack is the child's parent, and its sets are the last w words.
        const std::size_t parent = sets.size() - w;
        sets.resize(sets.size() + w);
        const bool matched = matcher.step(child, sets.data() + parent, sets.data() + parent + w);
        // Each element is visited before its children, giving document order; the scope itself is
        // never visited.
        if (!visit(child, matched))
            return;
        stack.emplace_back(child, 0);
    }
}

// The matchers of a walk with selectors; each element's sets for all of them
// lie one after the other, matchers[k]'s at offsets[k].
struct html_walk_matcher_set {
    std::vector<selector_matcher> matchers;
    std::vector<std::size_t> offsets;
    // Words per element over all matchers.
    std::size_t width = 0;
};

// Elements whose content is not shown as page text.
bool hidden_text(const GumboNode* n)
{
    GumboTag t = n->v.element.tag;
    return t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_STYLE || t == GUMBO_TAG_TEMPLATE || t == GUMBO_TAG_NOSCRIPT;
}

// leave_out: elements whose text is not wanted (null: none); `sets` are
// its matcher's sets of n, handed down so that each element is matched once.
// The walk keeps its own stack (however deep the page nests, the thread's
// stack does not grow), with each entered element's sets one after the other.
void collect_text(const GumboNode* n, std::string& out, const selector_matcher* leave_out, const std::uint64_t* sets)
{
    const std::size_t w = leave_out ? 2 * leave_out->width() : 0;
    // Starts with n's own sets so that matching children sees n's ancestors.
    std::vector<std::uint64_t> all(sets, sets + w);
    std::vector<std::pair<const GumboNode*, unsigned>> stack;
    stack.emplace_back(n, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector* kids = children_of(node);
        if (!kids || next >= kids->length) {
            stack.pop_back();
            all.resize(all.size() - w);
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(kids->data[next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            // Only text, CDATA and white-space nodes give text; comments and template contents
            // fall to the default and are skipped.
            out += child->v.text.text;
            break;
        case GUMBO_NODE_ELEMENT: {
            const std::size_t parent = all.size() - w;
            all.resize(all.size() + w);
            // Matching uses the sets handed down, so each element is matched once whatever its
            // depth.
            const bool left_out = leave_out && leave_out->step(child, all.data() + parent, all.data() + parent + w);
            if (hidden_text(child) || left_out) {
                // A skipped element is not entered, so its sets go at once and the whole subtree
                // is left out.
                all.resize(all.size() - w);
                break;
            }
            // A line break gives a blank so that the words on either side stay apart.
            if (child->v.element.tag == GUMBO_TAG_BR)
                out += ' ';
            stack.emplace_back(child, 0);
            break;
        }
        default:
            break;
        }
    }
}

// Runs of white space made one blank, trimmed at both ends.
std::string squeezed_text(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    bool pending_blank = false;
    for (char c : raw) {
        if (blank(c) || c == '\v') {
            // Set only once something is written, so leading white space is dropped, and trailing
            // white space never gets written. "  a \n b  " gives "a b".
            pending_blank = !out.empty();
            continue;
        }
        if (pending_blank)
            out += ' ';
        pending_blank = false;
        out += c;
    }
    return out;
}

}

// Read once, throwing std::invalid_argument on unsupported text; copies share the same unchanging
// list.
css_selector::css_selector(std::string_view text)
    : text_(text), list_(std::make_shared<const std::vector<complex>>(selector_reader(text).read_list()))
{
}

css_selector::~css_selector() = default;
css_selector::css_selector(const css_selector&) = default;
css_selector& css_selector::operator=(const css_selector&) = default;

// ---- nodes -------------------------------------------------------------

std::vector<html_node> html_node::select(const css_selector& selector) const
{
    std::vector<html_node> out;
    if (!node_)
        return out;
    // Descendants only, in document order; the node itself is never included.
    for_each_descendant(node_, *selector.list_, [&](const GumboNode* n, bool matched) {
        if (matched)
            out.push_back(html_node(n));
        return true;
    });
    return out;
}

html_node html_node::select_first(const css_selector& selector) const
{
    html_node found;
    if (!node_)
        return found;
    for_each_descendant(node_, *selector.list_, [&](const GumboNode* n, bool matched) {
        if (!matched)
            return true;
        found = html_node(n);
        // Returning false ends the walk at the first match.
        return false;
    });
    return found;
}

bool html_node::matches(const css_selector& selector) const
{
    if (!is_element(node_))
        return false;
    std::vector<std::uint64_t> sets;
    // Rebuilds the sets from the top of the tree, so each call costs in proportion to the node's
    // depth.
    return selector_matcher(*selector.list_).sets_of(node_, sets);
}

// Elements only; into enters the element's children, over skips them and stop ends the walk.
void html_node::walk(const std::function<walk_step(const html_node&)>& visit) const
{
    if (!node_)
        return;
    std::vector<std::pair<const GumboNode*, unsigned>> stack;
    stack.emplace_back(node_, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector* kids = children_of(node);
        if (!kids || next >= kids->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(kids->data[next++]);
        if (!is_element(child))
            continue;
        switch (visit(html_node(child))) {
        case walk_step::into:
            stack.emplace_back(child, 0);
            break;
        case walk_step::over:
            break;
        case walk_step::stop:
            return;
        }
    }
}

void html_node::walk(const std::vector<const css_selector*>& selectors,
                     const std::function<walk_step(const html_node&, const html_walk_place&)>& visit,
                     const std::function<void(const html_node&)>& leave) const
{
    // matched keeps one bit per selector in a 64-bit word.
    if (selectors.size() > 64)
        throw std::invalid_argument("A walk matches at most 64 selectors");
    if (!node_)
        return;
    html_walk_matcher_set set;
    for (const css_selector* selector : selectors) {
        set.offsets.push_back(set.width);
        set.matchers.emplace_back(*selector->list_);
        set.width += 2 * set.matchers.back().width();
    }
    const std::size_t w = set.width;
    // Each element entered has its sets here, one after the other, the
    // scope's first.
    std::vector<std::uint64_t> sets(w, 0);
    // The scope's sets from its ancestors, each matcher's copied to its offset.
    if (is_element(node_)) {
        std::vector<std::uint64_t> own;
        for (std::size_t k = 0; k < set.matchers.size(); ++k) {
            set.matchers[k].sets_of(node_, own);
            std::copy(own.begin(), own.end(), sets.begin() + std::ptrdiff_t(set.offsets[k]));
        }
    }
    std::vector<std::pair<const GumboNode*, unsigned>> stack;
    stack.emplace_back(node_, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector* kids = children_of(node);
        if (!kids || next >= kids->length) {
            const GumboNode* done = node;
            stack.pop_back();
            sets.resize(sets.size() - w);
            // Called for each element that was entered, once its children are done; not for the
            // scope, which pops last, nor for any element still open when stop is returned.
            if (leave && !stack.empty())
                leave(html_node(done));
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(kids->data[next++]);
        if (!is_element(child))
            continue;
        const std::size_t parent = sets.size() - w;
        sets.resize(sets.size() + w);
        std::uint64_t matched = 0;
        for (std::size_t k = 0; k < set.matchers.size(); ++k) {
            const std::uint64_t* from = sets.data() + parent + set.offsets[k];
            if (set.matchers[k].step(child, from, sets.data() + parent + w + set.offsets[k]))
                matched |= std::uint64_t(1) << k;
        }
        // The place points into `sets`, which later resizes may move, so it is only good during
        // this call of visit.
        const html_walk_place place(child, &set, sets.data() + parent + w, matched);
        switch (visit(html_node(child), place)) {
        case walk_step::into:
            stack.emplace_back(child, 0);
            break;
        case walk_step::over:
            // The child is not entered, so its sets go now and leave is not called for it.
            sets.resize(sets.size() - w);
            break;
        case walk_step::stop:
            return;
        }
    }
}

std::string html_walk_place::text_leaving_out(std::size_t selector) const
{
    // matchers_ is the walk's html_walk_matcher_set, passed through the place untyped.
    const auto* set = static_cast<const html_walk_matcher_set*>(matchers_);
    if (selector >= set->matchers.size())
        throw std::invalid_argument("The walk has no such selector");
    std::string raw;
    // Uses the element's stored sets, so the left-out selector's combinators also see its
    // ancestors above the element.
    collect_text(node_, raw, &set->matchers[selector], sets_ + set->offsets[selector]);
    return squeezed_text(raw);
}

std::string html_node::tag() const
{
    // Empty for nodes that are not elements.
    return is_element(node_) ? tag_of(node_) : std::string();
}

std::string html_node::text() const
{
    if (!node_)
        return {};
    std::string raw;
    collect_text(node_, raw, nullptr, nullptr);
    return squeezed_text(raw);
}

std::string html_node::text(const css_selector& leave_out) const
{
    if (!node_)
        return {};
    std::string raw;
    const selector_matcher matcher(*leave_out.list_);
    std::vector<std::uint64_t> sets;
    // The node's own sets first, as in for_each_descendant, so that leave_out may name ancestors
    // of the node.
    if (is_element(node_))
        matcher.sets_of(node_, sets);
    else
        sets.assign(2 * matcher.width(), 0);
    collect_text(node_, raw, &matcher, sets.data());
    return squeezed_text(raw);
}

std::string html_node::attribute(std::string_view name) const
{
    if (!is_element(node_))
        return {};
    // An absent attribute and an empty one both give an empty string; has_attribute tells them
    // apart.
    const GumboAttribute* a = find_attribute(node_, lower(name));
    return a ? std::string(a->value) : std::string();
}

bool html_node::has_attribute(std::string_view name) const
{
    return is_element(node_) && find_attribute(node_, lower(name)) != nullptr;
}

// ---- documents ---------------------------------------------------------

// gumbo keeps pointers into the text it parsed, so the document owns a copy.
// Its parse errors are not kept: each holds a copy of the stack of open
// elements, so a page of many unclosed elements would need memory growing
// with the square of their number.
html_document::html_document(std::string_view utf8) : text_(utf8)
{
    // Estimated from the raw text before gumbo sees it, so a refused page costs only a linear
    // pass.
    const html_shape shape = html_shape_estimate(text_);
    if (shape.depth > max_html_nesting)
        throw std::runtime_error("The page nests its elements more than " + std::to_string(max_html_nesting) +
                                 " deep; it is not read.");
    if (shape.work > max_html_work(text_.size()))
        throw std::runtime_error("The page leaves too many elements open for its size; it is not read.");
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    // text_ must not change after this, as the tree points into it.
    output_ = gumbo_parse_with_options(&options, text_.data(), text_.size());
}

html_document::~html_document()
{
    if (output_)
        gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

html_node html_document::root() const
{
    return html_node(output_ ? output_->root : nullptr);
}

// Looks only among the root's direct children; a null node when no body element is there.
html_node html_document::body() const
{
    html_node r = root();
    if (!r)
        return r;
    const GumboVector& kids = output_->root->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
            return html_node(child);
    }
    return html_node();
}

}
