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
        {"an end tag closes what was opened inside it", "<div><span><i>x</div><div>", 3},
        {"an end tag of no open element closes nothing", "<div><span></q></q><div>", 3},
        {"a formatting end tag closes that element alone", "<b><div></b><span><span>", 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(platform::html_nesting_estimate(r.page), r.depth) << r.name;
}

TEST(HtmlNesting, DocumentDeeperThanTheLimitIsRefused)
{
    const size_t limit = platform::max_html_nesting;
    // Text enough that the work of so deep a nest is in proportion.
    const std::string text(600000, 'x');
    EXPECT_NO_THROW(platform::html_document(repeat("<div>", limit) + text));
    try {
        platform::html_document(repeat("<div>", limit + 1) + text);
        FAIL() << "a page nested " << limit + 1 << " deep was parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The page nests its elements more than 4096 deep; it is not read.");
    }
    // Deep formatting elements (once a stack overflow) and a long flat page.
    EXPECT_THROW(platform::html_document("<a href=x>" + repeat("<i>", 300000) + "t</a>"), std::runtime_error);
    const platform::html_document flat(repeat("<div class=r><b>x</b></div>", 20000));
    EXPECT_EQ(flat.body().select(platform::css_selector(".r")).size(), 20000u);
}

// The parser's work grows with the tags times the elements open at each of
// them: pages that would make it work far beyond their size are refused,
// whichever way they keep elements open.
TEST(HtmlNesting, DocumentOfWorkOutOfProportionIsRefused)
{
    const struct {
        const char* name;
        std::string page;
    } refused[] = {
        {"many tags inside a deep nest", repeat("<div>", 2000) + repeat("<br>", 20000)},
        {"end tags of elements never opened", repeat("<div>", 3000) + repeat("</q>", 3000) + repeat("<br>", 20000)},
        {"elements left inside formatting elements", repeat("<b><div></b>", 3000)},
        {"formatting elements opened again and again", [] {
             std::string page;
             for (int i = 0; i < 5000; ++i)
                 page += "<div><font size=" + std::to_string(i) + ">x</div>";
             return page;
         }()},
    };
    for (const auto& r : refused) {
        try {
            platform::html_document page(r.page);
            ADD_FAILURE() << r.name << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "The page leaves too many elements open for its size; it is not read.") << r.name;
        }
    }
    // Ordinary markup, however long, an ordinary nest with its tags, and the
    // same formatting element left open again and again (the parser keeps
    // three alike).
    EXPECT_NO_THROW(platform::html_document(repeat("<div class=r><b>x</b><p>y<br></div>", 5000)));
    EXPECT_NO_THROW(platform::html_document(repeat("<div><font size=1>x</div>", 5000)));
    EXPECT_NO_THROW(platform::html_document(repeat("<div>", 40) + repeat("<span>x</span>", 5000)));
}

}
