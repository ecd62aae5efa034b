// Pages nested far deeper than any real one are refused before the HTML
// parser, whose work grows with the square of the depth, sees them.
#include "platform/htmlnesting.h"
#include "platform/htmlquery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeat(const std::string& piece, size_t n)
{
    std::string out;
    out.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(HtmlNesting, EstimateFromTheTags)
{
    const struct {
        const char* name;
        std::string page;
        size_t depth;
    } rows[] = {
        {"empty", "", 0},
        {"closed elements", "<html><body><div><span>x</span></div><div></div></body></html>", 4},
        {"void and self-closed tags open nothing", "<div><br><img src=a><hr/><x-icon/></div>", 1},
        {"siblings closed by the next one", "<ul><li>a<li>b<li>c</ul><p>x<p>y", 1},
        {"end tags never go below zero", "</div></div><div>", 1},
        {"comments and declarations", "<!DOCTYPE html><!-- <div><div> --><?xml x?><div></div>", 1},
        {"raw text holds no tags", "<script>if (a<b) x = '<div><div>';</script><style>/*<p>*/</style><div>", 1},
        {"a '>' inside a quoted value", "<div title='a>b'><span data-x=\"<div>\">", 2},
        {"unclosed elements count till the end", repeat("<div>", 500), 500},
        {"unterminated tag", "<div><span", 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(platform::html_nesting_estimate(r.page), r.depth) << r.name;
}

TEST(HtmlNesting, DocumentDeeperThanTheLimitIsRefused)
{
    const size_t limit = platform::max_html_nesting;
    EXPECT_NO_THROW(platform::html_document(repeat("<div>", limit) + "x"));
    try {
        platform::html_document(repeat("<div>", limit + 1) + "x");
        FAIL() << "a page nested " << limit + 1 << " deep was parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The page nests its elements more than 4096 deep; it is not read.");
    }
    // Deep formatting elements (once a stack overflow) and a long flat page.
    EXPECT_THROW(platform::html_document("<a href=x>" + repeat("<i>", 300000) + "t</a>"), std::runtime_error);
    const platform::html_document flat(repeat("<div class=r><b>x</b></div>", 20000));
    EXPECT_EQ(flat.body().select(platform::css_selector(".r")).size(), 20000u);
}

}
