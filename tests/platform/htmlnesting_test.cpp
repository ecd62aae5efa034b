// Pages nested far deeper than any real one are refused before the HTML
// parser, whose work grows with the square of the depth, sees them.
#include "platform/htmlnesting.h"
#include "platform/htmlquery.h"

#include "support/craftedinput.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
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
        {"closed elements (html and body are there anyway)", "<html><body><div><span>x</span></div><div></div></body></html>", 2},
        {"void tags open nothing", "<div><br><img src=a><hr/></div>", 1},
        {"'/>' closes no other HTML element", "<div><x-icon/><x-icon/></div>", 3},
        {"'/>' closes foreign elements", "<svg><path/><path/><g><path/></g></svg>", 2},
        {"siblings closed by the next one", "<ul><li>a<li>b<li>c</ul><p>x<p>y<dl><dt>a<dd>b<dt>c</dl>", 2},
        {"siblings kept by a special element between", "<ul><li><section><li><section><li>", 6},
        {"rows and row groups around cells", "<table><td>a<td>b<tr><td>c</table>", 4},
        {"cells kept by a table between", "<table><td><table><td><table><td>", 12},
        {"an end tag kept out of scope", "<div><table><td></div><div>", 6},
        {"an end tag kept by a special element", "<span><div></span><div>", 3},
        {"the end of the body closes nothing", "<div><div></body><div>", 3},
        {"end tags never go below zero", "</div></div><div>", 1},
        {"comments and declarations", "<!DOCTYPE html><!-- <div><div> --><?xml x?><div></div>", 1},
        {"comments that end at once", "<!--><div><!---><div>", 2},
        {"a comment ended by '--!>'", "<!-- <div> --!><div>", 1},
        {"CDATA is a comment in HTML", "<![CDATA[<div>]]><div><div>", 2},
        {"CDATA is text in foreign content", "<svg><![CDATA[<g><g>]]><g>", 2},
        {"noscript holds markup", "<body><noscript><div><div>", 3},
        {"a quote in an attribute's name", "<p a\"><div><div>", 2},
        {"a title in SVG holds markup", "<svg><title><div><div>", 4},
        {"an element that leaves foreign content", "<svg><g><g><div><div><div>", 3},
        {"a select passes over other tags", "<select><title></select><div><div>", 2},
        {"raw text holds no tags", "<script>if (a<b) x = '<div><div>';</script><style>/*<p>*/</style><div>", 1},
        {"a '>' inside a quoted value", "<div title='a>b'><span data-x=\"<div>\">", 2},
        {"unclosed elements count till the end", repeat("<div>", 300), 300},
        {"unterminated tag", "<div><span", 1},
        {"unterminated quote", "<div><span title=\"<div><div>", 1},
        {"unterminated comment", "<div><!-- <div><div>", 1},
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
    // Text enough that the work of so deep a nest is in proportion (before
    // it: text deep inside a nest is work in proportion to its depth).
    const std::string text(600000, 'x');
    EXPECT_NO_THROW(platform::html_document(text + repeat("<div>", limit)));
    try {
        platform::html_document(text + repeat("<div>", limit + 1));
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

namespace {

// Pages built to the sizes real ones have: a deep nest behind each way the
// parser reads markup where a simpler reader would see none, a tag of many
// attributes, text deep inside a nest. None is in proportion to its size:
// each is refused, in time, and nothing crashes.
TEST(HtmlNesting, CraftedPagesAreRefusedInTime)
{
    const struct {
        const char* name;
        std::string head, piece;
    } rows[] = {
        {"a plain nest", "", "<div>"},
        {"a comment ended at once", "<!-->", "<div>"},
        {"noscript", "<noscript>", "<div>"},
        {"a quote in an attribute's name", "<p a\">", "<div>"},
        {"SVG's title", "<svg><title>", "<div>"},
        {"MathML holding HTML", "<math><annotation-xml encoding=text/html>", "<div>"},
        {"a select's title", "<select><title></select>", "<div>"},
        {"self-closed elements", "", "<div/>"},
        {"list items in sections", "", "<li><section>"},
        {"cells in tables", "", "<table><td>"},
        {"paragraphs in objects", "", "<p><object>"},
        {"text deep in a nest", repeat("<div>", 500) + "<b>", "text "},
        {"a tag of many attributes", "<p", " a"},
        {"the html tag's attributes", "", "<html a b c d e f g h i j>"},
    };
    for (const auto& r : rows)
        for (const bool no_matches : {false, true})
            for (const std::size_t size : testing_support::crafted_sizes) {
                const std::string head = (no_matches ? "<h3>No exact matches found</h3>" : "") + r.head;
                std::string page;
                if (r.piece == " a") {
                    // Each attribute a name of its own.
                    page = head;
                    for (int i = 0; page.size() < size - 1; ++i)
                        page += " a" + std::to_string(i);
                    page += ">";
                } else {
                    page = testing_support::crafted(head, r.piece, size);
                }
                const auto refused = std::make_shared<std::atomic<bool>>(false);
                const bool in_time = testing_support::finishes([page, refused] {
                    try {
                        const platform::html_document doc(page);
                        doc.body().text();
                    } catch (const std::runtime_error&) {
                        *refused = true;
                    }
                });
                ASSERT_TRUE(in_time) << r.name << " at " << size << " bytes";
                EXPECT_TRUE(*refused) << r.name << " at " << size << " bytes";
            }
}

// Every walk over a parsed page keeps its own stack: a page as deep as is
// read gives its text on a thread with little stack.
TEST(HtmlNesting, TextOfTheDeepestPageReadNeedsLittleStack)
{
    const platform::html_document doc(std::string(600000, ' ') + repeat("<div>", platform::max_html_nesting - 8) +
                                      "deep<span>est</span>");
    std::string text;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    struct job {
        const platform::html_document* doc;
        std::string* text;
    } work{&doc, &text};
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* arg) -> void* {
                      auto* w = static_cast<job*>(arg);
                      *w->text = w->doc->body().text() + "|" +
                                 w->doc->body().text(platform::css_selector("span"));
                      return nullptr;
                  },
                  &work),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(text, "deepest|deep");
}

}
