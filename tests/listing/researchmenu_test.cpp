// The research lists' row menu without a window: its entries, the price
// answer and the revise page.
#include "core/settings.h"
#include "listing/researchmenu.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

std::vector<wxString> labels(long row, const std::string& seller, const std::string& user, bool titles)
{
    std::vector<wxString> out;
    for (research_entry e : research_menu_entries(row, seller, user, titles))
        out.push_back(research_entry_label(e));
    return out;
}

}

TEST(ResearchMenu, EntriesFollowTheRowAndItsSeller)
{
    EXPECT_TRUE(labels(0, "me", "me", false).empty());   // eBay's own search
    EXPECT_EQ(labels(3, "someone", "me", false), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
    EXPECT_EQ(labels(3, "me", "me", true),
              (std::vector<wxString>{"Copy &Title", "&Hide Titles", "&Edit price", "Edit &listing"}));
    // Neither an unknown seller nor a missing user name is the seller's own.
    EXPECT_EQ(labels(3, "", "", false), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
    EXPECT_EQ(labels(3, "", "me", false), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
    EXPECT_EQ(labels(3, "Me", "me", false), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
    // No row focused: the menu works on an empty record.
    EXPECT_EQ(labels(-1, "", "", false), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
}

TEST(ResearchMenu, PriceAnswers)
{
    EXPECT_FALSE(read_new_price("abc"));
    EXPECT_FALSE(read_new_price("0"));
    EXPECT_FALSE(read_new_price("0.00"));
    EXPECT_EQ(read_new_price(" 7"), 7.0);
    EXPECT_EQ(read_new_price("-3"), -3.0);   // sent; eBay refuses it
    // Read as money: grouping and a dollar sign are an amount, anything else
    // is "Invalid price." rather than part of a number.
    EXPECT_EQ(read_new_price("1,500"), 1500.0);
    EXPECT_EQ(read_new_price("$1,249.99"), 1249.99);
    for (const char* refused : {"12.5x", "1 500", "nan", "inf", "0x10", "3.4e38", "1.2.3", "GBP 12"})
        EXPECT_FALSE(read_new_price(refused)) << refused;
}

TEST(ResearchMenu, PriceQuestionStartsFromTheRowsPrice)
{
    EXPECT_EQ(price_question_default(1234.5), "1234.5");
    EXPECT_EQ(price_question_default(1500000), "1.5e+06");
    EXPECT_EQ(price_question_default(19.99), "19.99");
}

TEST(ResearchMenu, RevisePageIsOnEbaysSiteOverHttps)
{
    testing_support::temp_home home;
    EXPECT_EQ(revise_page_address("123456789012"),
              "https://www.ebay.com/ebaymotors/ws/eBayISAPI.dll?ReviseListing&itemid=123456789012");
    EXPECT_EQ(revise_page_address("1&x=2"),
              "https://www.ebay.com/ebaymotors/ws/eBayISAPI.dll?ReviseListing&itemid=1%26x%3D2");
    write_registry_string("http://127.0.0.1:8765", "eBay URL");
    EXPECT_EQ(revise_page_address("9"), "http://127.0.0.1:8765/ebaymotors/ws/eBayISAPI.dll?ReviseListing&itemid=9");
}
