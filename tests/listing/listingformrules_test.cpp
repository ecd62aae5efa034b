// What the listing form starts with, decided without a window.
#include "listing/listingformrules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

wxString repeat(const wxString& piece, int times)
{
    wxString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}

TEST(ListingFormRules, StartingTitleCutsBeforeTheLastSpaceWithinEighty)
{
    struct case_ {
        wxString title;
        wxString expected;
    };
    // Nine words of nine characters and a blank: 90 characters.
    const wxString ninety = repeat("abcdefghi ", 9);
    const wxString no_spaces = repeat("x", 90);
    const wxString exactly = repeat("y", 80);
    // A space exactly at position 80 keeps all 80 characters before it.
    const wxString space_at_80 = exactly + " tail";
    // Non-ASCII letters count as one character each.
    const wxString accents = repeat(wxString::FromUTF8("\xc3\xa9"), 79) + " " + repeat(wxString::FromUTF8("\xc3\xbc"), 10);
    const case_ cases[] = {
        {"Short title", "Short title"},
        {ninety, repeat("abcdefghi ", 7) + "abcdefghi"},   // 79 characters, words that fit
        {no_spaces, no_spaces},                              // left whole; the box keeps 80
        {exactly, exactly},
        {space_at_80, exactly},
        {accents, repeat(wxString::FromUTF8("\xc3\xa9"), 79)},
    };
    for (const case_& c : cases) {
        EXPECT_EQ(starting_title(c.title), c.expected) << c.title;
        EXPECT_LE(starting_title(c.title).length(), c.title == no_spaces ? 90u : 80u);
    }
    EXPECT_EQ(limited_title(no_spaces), repeat("x", 80));
    EXPECT_EQ(limited_title("abc"), "abc");
    EXPECT_EQ(title_counter_text(80), "80/80");
}

TEST(ListingFormRules, ResearchBoxesStartFromKeywordsAndTheMpn)
{
    const std::map<wxString, wxString> mpn{{"Manufacturer Part Number", "45150-MEE-003;45150-MFJ-D01"}};
    const std::map<wxString, wxString> none;
    // The MPN goes into the OR box in brackets, ";" made ",".
    research_start s = research_start_texts("", mpn, "caliper", "Motorcycle");
    EXPECT_EQ(s.or_text, "(45150-MEE-003,45150-MFJ-D01)");
    EXPECT_EQ(s.search, "");   // no model keywords: the part's are left out too
    // Apparel and tires keep the part's keywords.
    EXPECT_EQ(research_start_texts("", mpn, "jacket", "Apparel").search, "jacket");
    EXPECT_EQ(research_start_texts("", mpn, "tire", "Tires & Accessories").search, "tire");
    // Model keywords: both, with a blank between.
    EXPECT_EQ(research_start_texts("Honda CBR600RR", mpn, "caliper", "Motorcycle").search, "Honda CBR600RR caliper");
    // No MPN: the part's keywords always; the OR box empty.
    s = research_start_texts("", none, "caliper", "Motorcycle");
    EXPECT_EQ(s.search, "caliper");
    EXPECT_EQ(s.or_text, "");
    // An empty MPN counts as none.
    EXPECT_EQ(research_start_texts("", {{"Manufacturer Part Number", ""}}, "caliper", "Motorcycle").or_text, "");
}

TEST(ListingFormRules, FitsButtonAndMpnHint)
{
    EXPECT_TRUE(fitment_applies(false, "Motorcycle"));
    EXPECT_FALSE(fitment_applies(true, "Motorcycle"));   // parts and accessories branch
    for (const char* group : {"boat", "Boat", "AIRCRAFT", "tires & accessories"})
        EXPECT_FALSE(fitment_applies(false, group)) << group;

    const std::map<int, std::string> values{{1000, "New"}, {3000, "Used"}};
    EXPECT_EQ(mpn_hint(true, values, "New"), "MPN / UPC");
    EXPECT_EQ(mpn_hint(true, values, "Used"), "MPN");
    EXPECT_EQ(mpn_hint(false, values, "New"), "MPN");   // only under 6747
    EXPECT_EQ(mpn_hint(true, {}, "New"), "MPN");
}

TEST(ListingFormRules, FitmentNumbersOfTheMpnBox)
{
    EXPECT_EQ(fitment_numbers("A;B\\;C", true), (std::set<wxString>{"A", "B;C"}));
    EXPECT_EQ(fitment_numbers("A;B", false), (std::set<wxString>{"A;B"}));
    EXPECT_TRUE(fitment_numbers("", false).empty());
    EXPECT_TRUE(fitment_numbers(";", true).empty());
    EXPECT_EQ(fits_label(3), "Fits: 3");
}

TEST(ListingFormRules, StockNumber)
{
    EXPECT_TRUE(stock_number_from_server(1, 0));
    EXPECT_FALSE(stock_number_from_server(1, 1));   // Salvagedesk keeps its own numbers
    EXPECT_FALSE(stock_number_from_server(0, 0));
    EXPECT_EQ(stock_number_of_reply(std::string("123")), "123");
    EXPECT_EQ(stock_number_of_reply(std::string("124\n")), "124");
    EXPECT_EQ(stock_number_of_reply(std::string("")), "");
    EXPECT_EQ(stock_number_of_reply(std::nullopt), "");   // the request failed
}

TEST(ListingFormRules, MismatchOffersOneCategoryPerVehicleType)
{
    const std::set<fitmentrow> rows{
        {"Honda", "CBR600RR", "", 2007, "Motorcycle"},
        {"Honda", "CBR600RR", "", 2008, "Motorcycle"},
        {"Honda", "TRX420", "", 2010, "ATV/UTV"},
        {"Toyota", "Tacoma", "", 2010, "Car"},
    };
    const std::vector<category_offer> offers = mismatch_offers(rows);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].label, "Change category to \"Other Motorcycle Parts\"");
    EXPECT_EQ(offers[0].category_id, "179753");
    EXPECT_EQ(offers[1].label, "Change category to \"Other ATV Parts\"");
    EXPECT_EQ(offers[1].category_id, "43972");
    EXPECT_TRUE(mismatch_offers({{"Toyota", "Tacoma", "", 2010, "Car"}}).empty());
    EXPECT_EQ(vehicle_type_category("Personal Watercraft")->label, "Change category to \"Other PWC Parts\"");
    EXPECT_FALSE(vehicle_type_category("motorcycle"));   // exact match
}
