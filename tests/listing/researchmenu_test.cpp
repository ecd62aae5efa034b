// The research lists' row menu without a window: its entries, the price
// answer and the revise page.
#include "core/settings.h"
#include "listing/researchmenu.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // A money box above 0: grouping and a dollar sign are an amount; 0, a
    // signed amount and anything beyond the largest amount are refused with
    // its range, anything else as no amount. Nothing refused is sent.
    const std::string range = "The new price must be more than 0 and at most 21474836.47.";
    const std::string invalid = "The new price is invalid.";
    const struct {
        const char* answer;
        std::optional<money> price;
        std::string refusal;
    } rows[] = {
        {" 7", 7_usd, ""},
        {"1,500", 1500_usd, ""},
        {"$1,249.99", 1249.99_usd, ""},
        {"0.01", 0.01_usd, ""},
        {"12,345.67", 12345.67_usd, ""},
        {"21,474,836.47", 21474836.47_usd, ""},
        {"0", std::nullopt, range},
        {"0.00", std::nullopt, range},
        {"-3", std::nullopt, range},
        {"-0.01", std::nullopt, range},
        {"21474836.48", std::nullopt, range},
        {"abc", std::nullopt, invalid},
    };
    for (const auto& r : rows) {
        const money_box_reading read = read_new_price(r.answer);
        EXPECT_EQ(read.amount, r.price) << r.answer;
        EXPECT_EQ(read.refusal, r.refusal) << r.answer;
    }
    for (const char* refused : {"12.5x", "1 500", "nan", "inf", "0x10", "3.4e38", "1.2.3", "GBP 12"})
        EXPECT_EQ(read_new_price(refused).refusal, invalid) << refused;
}

TEST(ResearchMenu, PriceQuestionStartsFromTheRowsPrice)
{
    // The default is money as the seller sees it, and the answer reads it
    // back to the same cents (accepting it revises nothing by a cent).
    for (const auto& [price, text] : std::vector<std::pair<money, std::string>>{
             {0.01_usd, "0.01"}, {1234.5_usd, "1234.50"}, {12345.67_usd, "12345.67"}, {1500000_usd, "1500000.00"},
             {19.99_usd, "19.99"}, {21474836.47_usd, "21474836.47"}}) {
        EXPECT_EQ(price_question_default(price), text) << text;
        EXPECT_EQ(read_new_price(price_question_default(price)).amount, price) << text;
    }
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
