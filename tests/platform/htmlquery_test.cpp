/*
 * Checks the HTML parser and CSS selector engine against one fixed page. Each test builds an
 * html_document, takes its body and queries it with css_selector objects: selecting from a node's
 * scope, matching one element, reading attributes and text, and walking the tree with or without a
 * set of selectors. An empty html_node stands for "nothing found" and must answer every query with
 * nothing. The last tests cover text collapsing, broken input and refused selectors.
 */
#include "platform/htmlquery.h"

#include <gtest/gtest.h>

using platform::css_selector;
using platform::html_document;
using platform::html_node;

namespace {

// The script string holds markup that must stay text, the third li's class rr must not match .r,
// the p's class R differs only in case, and x-widget has a hyphenated tag name.
const char* const page = R"(<!DOCTYPE html>
<html><head><title>t</title><script>var x = "<li class='r'>";</script></head>
<body id="top">
<ul id="list">
  <li class="r first" data-n="1"><h3 class="title"><a href="/1?a=1&amp;b=2">One &amp; <b>only</b></a></h3>
      <div class="pic" iid="11"><img src="http://i/1.jpg"></div></li>
  <li class="r" data-n="2"><div><span class="title"><a href="/2">Two</a></span></div></li>
  <li class="rr"><h3 class="title"><a href="/3">Three</a></h3></li>
</ul>
<p class="R">case</p>
<x-widget class="r">custom</x-widget>
</body></html>)";

// Turns a selection into its texts so a whole result compares against a list in one EXPECT_EQ; no
// nodes give an empty list.
std::vector<std::string> texts(const std::vector<html_node>& nodes)
{
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n.text());
    return out;
}

using list = std::vector<std::string>;

}

TEST(HtmlQuery, SelectorsFindTheirElements)
{
    html_document doc(page);
    html_node body = doc.body();
    ASSERT_TRUE(body);
    // Each row pairs a selector with the texts of its matches in document order; the img row
    // expects one empty string because an img holds no text.
    struct {
        const char* selector;
        list expected;
    } cases[] = {
        {".title a", {"One & only", "Two", "Three"}},
        {"li.r > h3 > a", {"One & only"}},            // child chain
        {"li.r > .title a", {"One & only"}},          // the second li's title is deeper
        {"ul .r .title", {"One & only", "Two"}},       // ".r" is a whole class, not a prefix
        {".r.first a", {"One & only"}},
        {"#list > li[data-n=\"2\"] a", {"Two"}},
        {"[data-n] h3", {"One & only"}},
        {"li[data-n='1'] b", {"only"}},
        {"a, b", {"One & only", "only", "Two", "Three"}},   // a list keeps document order
        {"x-widget.r", {"custom"}},
        {"P", {"case"}},                                   // tag names ignore case, classes do not
        {".r p", {}},
        {"#nothing", {}},
        {"* > img", {""}},
        {"li > div > span a", {"Two"}},
        {"body > ul .title > a", {"One & only", "Two", "Three"}},
        {"ul li h3 > a b", {"only"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(body.select(css_selector(c.selector))), c.expected) << c.selector;
}

TEST(HtmlQuery, ScopedQueriesAndValues)
{
    html_document doc(page);
    // The rr item and the p with class R are left out, leaving the first two li and the x-widget.
    std::vector<html_node> items = doc.body().select(css_selector(".r"));
    ASSERT_EQ(items.size(), 3u);   // the script's text is no markup; x-widget counts
    EXPECT_EQ(items[0].tag(), "li");
    EXPECT_EQ(items[2].tag(), "x-widget");

    // Ancestors above the scope count; the scope itself is never returned.
    EXPECT_TRUE(items[0].select_first(css_selector("body li a")));
    EXPECT_FALSE(items[0].select_first(css_selector("li")));
    // matches tests the element itself, and its > combinator may look at the ul although the
    // element was found from the body.
    EXPECT_TRUE(items[0].matches(css_selector("ul > .r")));

    html_node a = items[0].select_first(css_selector(".title a"));
    EXPECT_EQ(a.attribute("href"), "/1?a=1&b=2");
    EXPECT_EQ(a.attribute("HREF"), "/1?a=1&b=2");
    EXPECT_EQ(items[0].select_first(css_selector(".pic")).attribute("iid"), "11");
    EXPECT_EQ(items[0].select_first(css_selector(".pic img")).attribute("src"), "http://i/1.jpg");
    // The second item has no .pic, so select_first gives an empty node that tests false and whose
    // attribute reads as an empty string.
    EXPECT_FALSE(items[1].select_first(css_selector(".pic img")));
    EXPECT_EQ(items[1].select_first(css_selector(".pic img")).attribute("src"), "");
    EXPECT_EQ(html_node().text(), "");
    EXPECT_TRUE(html_node().select(css_selector("a")).empty());
    EXPECT_FALSE(a.has_attribute("title"));
}

// A walk visits elements in document order and goes into, over or out of
// them as told; a text can leave out what lies in inner elements.
TEST(HtmlQuery, WalksAndTextsLeavingElementsOut)
{
    html_document doc(page);
    std::vector<std::string> seen;
    // The body itself is never passed in; over skips an element's children, stop ends the whole
    // walk, into descends.
    doc.body().walk([&](const html_node& n) {
        seen.push_back(n.tag());
        if (n.matches(css_selector(".r")))
            return html_node::walk_step::over;   // nothing below a result
        return n.tag() == "p" ? html_node::walk_step::stop : html_node::walk_step::into;
    });
    // Both .r items are skipped whole, the rr item is entered down to its a, and stopping at the p
    // keeps the x-widget after it unseen.
    EXPECT_EQ(seen, (std::vector<std::string>{"ul", "li", "li", "li", "h3", "a", "p"}));
    html_node().walk([&](const html_node&) {
        ADD_FAILURE();
        return html_node::walk_step::into;
    });

    html_node first = doc.body().select_first(css_selector("li"));
    // Leaving out b drops "only" and the space before it is trimmed; .pic holds only an img, so
    // leaving it out changes nothing.
    EXPECT_EQ(first.text(css_selector("b, .pic")), "One &");
    EXPECT_EQ(first.text(css_selector("nothing")), first.text());
    EXPECT_EQ(html_node().text(css_selector("b")), "");
}

// A walk with selectors tells of every element what matching it one by one
// tells, ancestors above the walk's scope counting for the combinators, and
// leaves each element it went into after its descendants.
TEST(HtmlQuery, WalksWithSelectorsMatchAsSingleElementsDo)
{
    html_document doc(page);
    const std::vector<css_selector> table{css_selector(".r"), css_selector("#list > li"), css_selector("body .title a"),
                                          css_selector("ul li b, .pic"), css_selector("#top > .r"),
                                          css_selector("nothing")};
    std::vector<const css_selector*> selectors;
    for (const css_selector& s : table)
        selectors.push_back(&s);
    // Running from the ul as well as the body checks that parts of a chain lying above the scope,
    // such as #top or body, still count.
    for (const html_node& scope : {doc.body(), doc.body().select_first(css_selector("ul"))}) {
        std::vector<std::string> order;
        scope.walk(
            selectors,
            [&](const html_node& n, const platform::html_walk_place& place) {
                order.push_back("+" + n.tag());
                for (size_t i = 0; i < table.size(); ++i) {
                    EXPECT_EQ(place.matches(i), n.matches(table[i])) << table[i].text() << " at " << n.tag();
                    EXPECT_EQ(place.text_leaving_out(i), n.text(table[i])) << table[i].text() << " at " << n.tag();
                }
                // Returning over at h3 also denies it a leave call, which the expected order shows
                // as a +h3 with no -h3.
                return n.tag() == "h3" ? html_node::walk_step::over : html_node::walk_step::into;
            },
            [&](const html_node& n) { order.push_back("-" + n.tag()); });
        if (scope.tag() == "ul") {
            EXPECT_EQ(order, (std::vector<std::string>{"+li", "+h3", "+div", "+img", "-img", "-div", "-li", "+li",
                                                       "+div", "+span", "+a", "-a", "-span", "-div", "-li", "+li",
                                                       "+h3", "-li"}));
        }
    }

    // Sixty-five copies of one pointer are refused, so the limit counts entries, not distinct
    // selectors.
    std::vector<const css_selector*> too_many(65, selectors.front());
    EXPECT_THROW(doc.body().walk(too_many, [](const html_node&, const platform::html_walk_place&) {
        return html_node::walk_step::into;
    }), std::invalid_argument);
}

TEST(HtmlQuery, TextIsUtf8AndWhiteSpaceCollapses)
{
    html_document doc("<p class=t>\n  Brake \t caliper&nbsp;\xc3\x98 310mm &ndash; \xe2\x80\x93<br>left  </p>"
                      "<p class=bad>a\xff" "b</p>");
    EXPECT_EQ(doc.body().select_first(css_selector(".t")).text(),
              "Brake caliper\xc2\xa0\xc3\x98 310mm \xe2\x80\x93 \xe2\x80\x93 left");
    // The literal is split after \xff because the hex escape would otherwise swallow the b; the
    // bad byte is replaced and both letters stay.
    EXPECT_EQ(doc.body().select_first(css_selector(".bad")).text(), "a\xef\xbf\xbd" "b");
}

TEST(HtmlQuery, AnyBytesParse)
{
    for (const char* text : {"", "<", "<<<>>>", "\0\0", "<div class=", "</body></html><p>late"}) {
        html_document doc(text);
        EXPECT_TRUE(doc.body()) << text;
        EXPECT_TRUE(doc.body().select(css_selector(".x")).empty());
    }
}

TEST(HtmlQuery, UnsupportedSelectorsAreRefused)
{
    // Pseudo-classes and elements, sibling combinators, unclosed brackets or quotes, a bare . or
    // #, and a trailing combinator or comma all throw.
    for (const char* s : {"", " ", "a:hover", "a + b", "a ~ b", "[x", ".", "#", "a >", "a,", "[x=\"1]", "::before"})
        EXPECT_THROW(css_selector{s}, std::invalid_argument) << s;
    EXPECT_NO_THROW(css_selector(" .a  >  b , c "));
}
