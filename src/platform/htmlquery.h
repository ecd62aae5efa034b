#pragma once
// HTML pages read with CSS selectors: gumbo parses the page, a small matcher
// of our own finds elements.
//
//   platform::html_document page(bytes);                  // UTF-8 bytes
//   static const platform::css_selector item(".lvresult");
//   for (platform::html_node n : page.body().select(item))
//       n.select_first(platform::css_selector(".lvtitle a")).text();
//
// Selectors understood: type (`a`, `*`), class (`.lvprice`), id (`#main`),
// attribute presence and equality (`[iid]`, `[data-x="1"]`), compounds of
// those (`a.title[href]`), the descendant (blank) and child (`>`)
// combinators, and lists (`a, img`), at most 64 compounds in a row. Anything
// else is refused when the selector is built, so a typo in a selector table
// shows at once instead of quietly matching nothing.
//
// Matching follows querySelectorAll: a scoped query returns descendants of
// the scope (never the scope itself) in document order, and their ancestors
// above the scope still count for the combinators. A query costs the depth
// of its scope plus the elements below it, however deep they stand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace platform {

class css_selector {
public:
    // Throws std::invalid_argument naming the selector when it cannot be read.
    explicit css_selector(std::string_view text);
    ~css_selector();
    css_selector(const css_selector&);
    css_selector& operator=(const css_selector&);

    const std::string& text() const { return text_; }

    struct compound;
    struct complex;

private:
    friend class html_node;
    std::string text_;
    std::shared_ptr<const std::vector<complex>> list_;
};

class html_walk_place;

// One element of a parsed page; valid while its document lives. A default
// (empty) node stands for "not found": it selects nothing and has no text.
class html_node {
public:
    html_node() = default;
    explicit operator bool() const { return node_ != nullptr; }

    // Descendants matching the selector, in document order.
    std::vector<html_node> select(const css_selector& selector) const;
    // The first of them; an empty node when none.
    html_node select_first(const css_selector& selector) const;
    // True when this element itself matches.
    bool matches(const css_selector& selector) const;

    // How walk() goes on after an element: into its descendants, over them
    // (on to its next sibling), or not at all.
    enum class walk_step { into, over, stop };
    // Visits the descendant elements in document order; visit says for each
    // whether its own descendants follow. Passing over the elements that
    // start an inner scope keeps a walk of every scope linear in the page.
    void walk(const std::function<walk_step(const html_node&)>& visit) const;
    // The same, matching every element against the selectors (at most 64) on
    // the way down, so that each element costs the same whatever its depth:
    // visit also gets where the walk stands (what the element matches, its
    // text). leave, when given, follows the descendants of each element that
    // visit went into. Throws std::invalid_argument for too many selectors.
    void walk(const std::vector<const css_selector*>& selectors,
              const std::function<walk_step(const html_node&, const html_walk_place&)>& visit,
              const std::function<void(const html_node&)>& leave = {}) const;

    // The lower-case tag name ("" for an empty node).
    std::string tag() const;
    // The text of every text node below, entities decoded, runs of white
    // space made one blank, trimmed at both ends (as a browser's innerText
    // gives a line of text).
    std::string text() const;
    // The same, leaving out the elements that match leave_out and everything
    // below them.
    std::string text(const css_selector& leave_out) const;
    // The attribute's value, entities decoded; "" when absent.
    std::string attribute(std::string_view name) const;
    bool has_attribute(std::string_view name) const;

private:
    friend class html_document;
    explicit html_node(const GumboInternalNode* node) : node_(node) {}
    const GumboInternalNode* node_ = nullptr;
};

// Where a walk with selectors stands: valid during the visit it is handed to.
class html_walk_place {
public:
    // Whether the element matches the walk's selectors[selector].
    bool matches(std::size_t selector) const { return selector < 64 && (matched_ >> selector) & 1; }
    // The element's text() leaving out what selectors[selector] matches,
    // costing its descendants only.
    std::string text_leaving_out(std::size_t selector) const;

private:
    friend class html_node;
    html_walk_place(const GumboInternalNode* node, const void* matchers, const std::uint64_t* sets,
                    std::uint64_t matched)
        : node_(node), matchers_(matchers), sets_(sets), matched_(matched)
    {
    }
    const GumboInternalNode* node_;
    const void* matchers_;
    const std::uint64_t* sets_;
    std::uint64_t matched_;
};

class html_document {
public:
    // Parses UTF-8 bytes; an invalid sequence becomes U+FFFD. Any bytes parse
    // (HTML has no syntax errors that stop a parser), an empty text as well,
    // except a page whose tags nest deeper than max_html_nesting or whose
    // parse would take more than max_html_work (htmlnesting.h): that throws
    // std::runtime_error.
    explicit html_document(std::string_view utf8);
    ~html_document();
    html_document(const html_document&) = delete;
    html_document& operator=(const html_document&) = delete;

    html_node root() const;   // the <html> element
    html_node body() const;   // the <body> element (the parser always makes one)

private:
    std::string text_;
    GumboInternalOutput* output_ = nullptr;
};

}
