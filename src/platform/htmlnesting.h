#pragma once
// How deeply the elements of an HTML page nest, estimated from its tags
// before it is parsed. The HTML parser's work grows with the square of the
// nesting depth (and its clean-up needs stack in proportion), so a page
// nested far deeper than any real one is refused before it is parsed.
#include <cstddef>
#include <string_view>

namespace platform {

// The deepest nesting the start and end tags describe: every start tag opens
// an element and every end tag closes one (never below zero), except void
// elements ("br", "img", ...), tags written "<.../>" and the elements whose
// next sibling closes them ("p", "li", "td", "option", ...), which open
// nothing. Comments, declarations and the text of "script", "style",
// "textarea", "title" and similar elements are passed over. Lists and tables
// count about half their depth; a page that leaves elements open counts each
// of them till its end.
std::size_t html_nesting_estimate(std::string_view page);

// Pages nested deeper than this are refused.
inline constexpr std::size_t max_html_nesting = 4096;

}
