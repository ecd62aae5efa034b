#include "listing/soldsearch.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

std::string fixture_page()
{
    return testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage.html");
}

std::string words(int count, const char* word)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += word;
    }
    return out;
}

// A web site of pages by path; records what was fetched and verified.
struct fake_web {
    std::map<std::string, std::string> pages;
    std::string verified_page;
    std::vector<std::string> fetched;
    std::vector<std::string> verified;
    std::string fail_on;   // a path whose fetch throws

    sold_search_io io()
    {
        return {[this](const std::string& path) {
                    fetched.push_back(path);
                    if (path == fail_on)
                        throw std::runtime_error("Could not resolve host: www.ebay.com");
                    auto it = pages.find(path);
                    return it == pages.end() ? std::string("<html><body>no results</body></html>") : it->second;
                },
                [this](const std::string& path) {
                    verified.push_back(path);
                    return verified_page;
                }};
    }
};

}

TEST(SoldSearch, TrimmingTheSearchText)
{
    // 70 five-letter words (419 characters) keep their first 58 (347).
    trimmed_search t = trim_search_text(words(70, "brake"));
    EXPECT_TRUE(t.changed);
    EXPECT_EQ(t.text, words(58, "brake"));
    EXPECT_EQ(t.text.size(), 347u);

    struct {
        std::string typed;
        std::string used;
        bool changed;
    } cases[] = {
        {"Honda  CBR600RR caliper ", "Honda  CBR600RR caliper ", false},   // as typed, blanks included
        {"", "", false},
        {std::string(98, 'x') + " a", std::string(98, 'x') + " a", false}, // 98 characters stay
        {"a " + std::string(120, 'x') + " b", "a b", true},                 // a long word goes
        {"a  " + std::string(99, 'x'), "a ", true},                         // the empty word stays
        {"left\\ side " + std::string(99, 'y'), "left\\ side", true},       // "\ " stays inside its word
        {std::string(97, 'x') + "\xc3\x98", std::string(97, 'x') + "\xc3\x98", false},   // characters, not bytes
        {words(60, "abcde") + " " + std::string(100, 'z'), words(58, "abcde"), true},
    };
    for (const auto& c : cases) {
        trimmed_search r = trim_search_text(c.typed);
        EXPECT_EQ(r.text, c.used) << c.typed;
        EXPECT_EQ(r.changed, c.changed) << c.typed;
    }
    // A word that is just under the limit alone.
    std::string ninety(98, 'q');
    std::string four = ninety + " " + ninety + " " + ninety + " " + ninety;   // 395 characters
    EXPECT_EQ(trim_search_text(four).text, ninety + " " + ninety + " " + ninety);
}

TEST(SoldSearch, BoundsUsedFlagAndPath)
{
    struct {
        const char* text;
        float value;
    } bounds[] = {
        {"10.50", 10.5f}, {"abc", 0}, {"", 0}, {" -3e1x", -30}, {"+7", 7}, {".5", 0.5f}, {"12.9", 12.9f},
        {"1e", 1}, {"\t42 dollars", 42}, {"$5", 0}, {"-", 0}, {"inf", 0}, {"nan", 0}, {"1e400", 3.40282347e38f},
        {"-1e39", -3.40282347e38f}, {"1e-400", 0},
    };
    for (const auto& b : bounds)
        EXPECT_EQ(read_bound(b.text), b.value) << b.text;

    EXPECT_FALSE(wants_used("New other (see details)"));
    EXPECT_FALSE(wants_used("New"));
    EXPECT_TRUE(wants_used("Used"));
    EXPECT_TRUE(wants_used("new"));

    const std::string base = "/sch/i.html?_in_kw=1&LH_Sold=1&LH_Complete=1&_dmd=7";
    EXPECT_EQ(sold_search_path("front caliper", read_bound("12.9"), read_bound("0"), false),
              base + "&_udlo=12&_nkw=front%20caliper");
    EXPECT_EQ(sold_search_path("A&B", 0, 150.99f, true), base + "&_udhi=150&LH_ItemCondition=4&_nkw=A%26B");
    EXPECT_EQ(sold_search_path("x", -3.7f, -0.5f, false), base + "&_udlo=-3&_udhi=0&_nkw=x");
    EXPECT_EQ(sold_search_path("a+b=c#d/\xc3\x98 ?", 0, 0, false), base + "&_nkw=a%2Bb%3Dc%23d%2F%C3%98%20%3F");

    EXPECT_EQ(research_words("Honda CBR600RR", "Front Brake Caliper"), "Honda CBR600RR Front Brake Caliper");
}

TEST(SoldSearch, NumbersInTexts)
{
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"$24.99", 24.99}, {"+$12.35 shipping", 12.35}, {"Free shipping", 0}, {"$10.00 to $20.00", 10},
        {"$1,234.56", 1}, {"", 0}, {"EUR 7,50", 7}, {"$.99", 99}, {"1.5e2", 150},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(number_in_text(c.text), c.value) << c.text;
}

TEST(SoldSearch, ReadsThePage)
{
    std::vector<searchresult> rows = read_sold_page(fixture_page());
    // The fourth result has no title link: the page ends there.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "2013-2023 Honda CBR600RR Front Right Brake Caliper OEM");
    EXPECT_EQ(rows[0].url, "https://www.ebay.com/itm/307711234560?hash=item47c8d1a2b0");
    EXPECT_EQ(rows[0].image_url, "https://i.ebayimg.com/thumbs/images/g/aB0AAOSw/s-l225.jpg");
    EXPECT_EQ(rows[0].item_id, "307711234560");
    EXPECT_DOUBLE_EQ(rows[0].price, 24.99);
    EXPECT_DOUBLE_EQ(rows[0].shipping, 12.35);
    EXPECT_EQ(rows[0].seller, "");
    EXPECT_EQ(rows[0].date, "");

    EXPECT_EQ(rows[1].title, "Bremssattel vorne \xc3\x98 310mm \xe2\x80\x93 Kawasaki Z900 Brembo M4.32");
    EXPECT_DOUBLE_EQ(rows[1].price, 10);
    EXPECT_DOUBLE_EQ(rows[1].shipping, 0);

    // No picture and no shipping element.
    EXPECT_EQ(rows[2].image_url, "");
    EXPECT_EQ(rows[2].item_id, "");
    EXPECT_DOUBLE_EQ(rows[2].price, 1);
    EXPECT_DOUBLE_EQ(rows[2].shipping, 0);

    EXPECT_TRUE(read_sold_page("").empty());
    EXPECT_TRUE(read_sold_page("\xff\xfe<<li class=lvresult").empty());   // no title link
}

TEST(SoldSearch, SearchesEachTextAndVerifiesOnce)
{
    fake_web web;
    const std::string first = sold_search_path("caliper", 0, 0, true);
    const std::string second = sold_search_path("brake", 0, 0, true);
    web.pages[first] = fixture_page();
    web.pages[second] = "<p>Please verify yourself to continue</p>";
    web.verified_page = fixture_page();

    std::vector<searchresult> results;
    search_sold({"caliper", "", "brake"}, 0, 0, true, web.io(), results);
    EXPECT_EQ(web.fetched, (std::vector<std::string>{first, second}));   // the empty text is skipped
    EXPECT_EQ(web.verified, (std::vector<std::string>{second}));
    EXPECT_EQ(results.size(), 6u);

    // A verification page that still asks is read as it is (no second dialog).
    web.verified_page = web.pages[second];
    web.verified.clear();
    results.clear();
    search_sold({"brake"}, 0, 0, true, web.io(), results);
    EXPECT_EQ(web.verified.size(), 1u);
    EXPECT_TRUE(results.empty());
}

TEST(SoldSearch, AFailedFetchStopsAndKeepsWhatWasRead)
{
    fake_web web;
    const std::string first = sold_search_path("caliper", 0, 0, false);
    web.pages[first] = fixture_page();
    web.fail_on = sold_search_path("brake", 0, 0, false);
    std::vector<searchresult> results;
    EXPECT_THROW(search_sold({"caliper", "brake", "third"}, 0, 0, false, web.io(), results), std::runtime_error);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(web.fetched.size(), 2u);
    EXPECT_TRUE(web.verified.empty());
}
