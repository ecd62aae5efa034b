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

// The nesting the start and end tags describe. Every start tag opens an
// element, except void elements ("br", "img", ...), tags written "<.../>"
// and the elements whose next sibling closes them ("p", "li", "td",
// "option", ...), which open nothing. An end tag closes the innermost open
// element of its name together with every element opened inside it; an end
// tag of a formatting element ("b", "i", "a", "font", ...) closes that element
// alone, as the parser keeps what was opened inside it; an end tag of no open
// element closes nothing. Comments, declarations and the text of "script",
// "style", "textarea", "title" and similar elements are passed over. Lists
// and tables count about half their depth; a page that leaves elements open
// counts each of them till its end.
//
// The work adds up, for every tag, the elements open when it comes and the
// formatting elements opened and not yet closed by their end tag (which the
// parser opens again wherever text follows).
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
