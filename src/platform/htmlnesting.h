#pragma once
// How deeply the elements of an HTML page nest, and how much work the HTML
// parser will have with it, estimated from its tags before it is parsed.
//
// The parser looks through its stack of open elements (and its list of open
// formatting elements) at nearly every tag, so its work grows with the number
// of tags times the depth they stand at: a page of a few kilobytes that
// leaves thousands of elements open costs it as much as megabytes of an
// ordinary page. Its clean-up also needs stack in proportion to the depth.
// A page is therefore refused before it is parsed when it nests deeper than
// max_html_nesting, or when its estimated work exceeds max_html_work of its
// size, which keeps reading a page linear in its size.
#include <cstddef>
#include <string_view>

namespace platform {

struct html_shape {
    std::size_t depth = 0;   // the deepest nesting
    std::size_t work = 0;    // for every tag, the elements open when it comes
};

// The page is read as the parser's tokenizer reads it: comments (one that
// ends at once, "<!-->", as well), declarations, attributes (a quote inside a
// name is part of it), the text of "script", "style", "textarea", "title" and
// the like up to their end tag, "<![CDATA[" inside SVG and MathML, and a tag
// or comment the page ends inside. Its tags are applied to a model of the
// parser's stack of open elements: void elements open nothing, "/>" closes
// nothing but foreign ones; list items, cells, rows, options and paragraphs
// are closed by the next of their kind unless the parser's scope rules keep
// them (and rows and row groups are opened around cells as the parser does);
// an end tag closes the innermost open element of its name with everything
// opened inside it when the parser's scope rules let it, and nothing else;
// the end tag of a formatting element ("b", "i", "a", "font", ...) closes
// that element alone, as the parser keeps what was opened inside it; SVG and
// MathML hold foreign elements up to the tags that end them, and HTML where
// the parser lets them; inside a select only options open. Each step costs
// the same whatever the depth, so the estimate is linear in the page.
//
// The work adds up, for every tag, the elements open when it comes and the
// formatting elements opened and not yet closed by their end tag (which the
// parser opens again wherever text follows); for every tag, the comparisons
// that keep its attributes apart (and those of "html" and "body" tags with
// the attributes gathered before); and for every character of text, a share
// of the depth, and the place of the latest formatting element kept, which
// the parser looks for in the stack.
//
// Once the depth passes max_html_nesting or the work max_html_work of the
// page's size, the rest of the page is not looked at: the figures are then
// at least those.
html_shape html_shape_estimate(std::string_view page);

// html_shape_estimate(page).depth.
std::size_t html_nesting_estimate(std::string_view page);

// Pages nested deeper than this are refused.
inline constexpr std::size_t max_html_nesting = 4096;

// The most work a page of that many bytes may take: a few dozen elements open
// at every tag of a page full of tags, far more than real pages have.
constexpr std::size_t max_html_work(std::size_t page_bytes)
{
    return 16 * page_bytes + 65536;
}

}
