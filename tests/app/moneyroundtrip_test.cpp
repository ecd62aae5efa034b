// An amount keeps its cents on the listing's way: typed into each money box,
// sent to eBay or the maker's server, kept in the history record or the
// settings, and read back as money from every text it became.
#include "app/wizardsteps.h"
#include "core/money.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "ebay/item.h"
#include "ebay/listingcalls.h"
#include "ebay/listingrecord.h"
#include "listing/assemblyenv.h"
#include "listing/researchmenu.h"
#include "listing/uploadsteps.h"
#include "platform/settingsstore.h"
#include "settings/settingsvalues.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string xml_text(const std::string& xml, const char* path)
{
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    const pugi::xpath_node n = doc.select_node(path);
    return n ? n.node().text().get() : "<none>";
}

// What an amount typed into a box became.
struct trip {
    std::string sent;                      // the text eBay or the maker's server was sent
    std::optional<std::int64_t> kept;      // the cents the history record or the settings keep
    std::optional<std::string> read_back;  // the text the box shows again from what was kept
};

// The listing assembled from the page, as Next makes it; its AddItem
// element and its history record.
struct listed_item {
    ebay::item item;
    std::string record;
};

listed_item list_from_form(testing_support::assembly_env& e)
{
    const listing l = e.item();
    const std::string description;
    return {l.item, write_history_record(1'800'000'000, {l.item, e.vehicle, e.templ, description})};
}

trip through_the_record(const listed_item& l, const char* sent_path, const listing_field& field)
{
    const auto dword = platform::reg_get(l.record, field.history_key.c_str());
    const std::optional<wxString> relisted = field.to_form(read_listing_fields(l.record).of(field));
    return {xml_text(ebay::item_xml(l.item), sent_path), dword ? std::optional<std::int64_t>(dword->dword) : std::nullopt,
            relisted ? std::optional<std::string>(relisted->utf8_string()) : std::nullopt};
}

struct money_box {
    const char* name;
    std::function<trip(const std::string& typed)> travel;
};

const money_box boxes[] = {
    {"Price",
     [](const std::string& typed) {
         testing_support::assembly_env e;
         e.in.form.set(listing_fields::bin_price, wxString::FromUTF8(typed));
         return through_the_record(list_from_form(e), "/Item/StartPrice", listing_fields::bin_price);
     }},
    {"Start Price",
     [](const std::string& typed) {
         testing_support::assembly_env e;
         e.in.form.set(listing_fields::start_price, wxString::FromUTF8(typed));
         e.in.form.set(listing_fields::bin_price, "");
         return through_the_record(list_from_form(e), "/Item/StartPrice", listing_fields::start_price);
     }},
    {"Buy It Now beside a start price",
     [](const std::string& typed) {
         testing_support::assembly_env e;
         e.in.form.set(listing_fields::start_price, "0.01");
         e.in.form.set(listing_fields::bin_price, wxString::FromUTF8(typed));
         return through_the_record(list_from_form(e), "/Item/BuyItNowPrice", listing_fields::bin_price);
     }},
    {"Handling charge",
     [](const std::string& typed) {
         testing_support::assembly_env e;
         const money_box_reading read = handling_charge_cents(wxString::FromUTF8(typed));
         if (!read.amount)
             return trip{"refused: " + read.refusal, {}, {}};
         setting::handling_charge.set(static_cast<int>(read.amount->cents()));   // as Settings' OK keeps it
         listed_item l = list_from_form(e);
         l.item.domestic.flat = false;   // handling goes with calculated shipping
         const int kept = setting::handling_charge.get();
         return trip{xml_text(ebay::item_xml(l.item), "/Item/ShippingDetails/CalculatedShippingRate/PackagingHandlingCosts"),
                     kept, handling_charge_text(kept).utf8_string()};
     }},
    {"Purchase Price",
     [](const std::string& typed) {
         donor_fields fields;
         fields.name = "Red CBR";
         fields.price = wxString::FromUTF8(typed);
         if (const wxString problem = donor_numbers_problem(fields); !problem.empty())
             return trip{"refused: " + problem.utf8_string(), {}, {}};
         const donor_numbers numbers = donor_numbers_of(fields);
         return trip{updatebike_form(fields, numbers).at("purchase_price"), numbers.purchase_price.cents(), {}};
     }},
    {"Enter new price",
     [](const std::string& typed) {
         const money_box_reading read = read_new_price(wxString::FromUTF8(typed));
         if (!read.amount)
             return trip{"refused: " + read.refusal, {}, {}};
         return trip{xml_text(ebay::revise_item_request("335207641982", *read.amount, nullptr), "//StartPrice"),
                     {}, {}};
     }},
};

}

// From the smallest amount a box takes to the largest, written as a seller
// types them: every box keeps every cent to eBay or the maker's server, to
// what is kept and back into the box.
TEST(MoneyRoundTrip, EveryBoxKeepsEveryCentThereAndBack)
{
    const struct {
        const char* typed;
        std::int64_t cents;
        const char* updatebike;   // the maker's server has always been sent six decimals
    } amounts[] = {
        {"0.01", 1, "0.010000"},
        {"12,345.67", 1234567, "12345.670000"},
        {"$1,500,000", 150000000, "1500000.000000"},
        {"21474836.47", 2147483647, "21474836.470000"},
    };
    for (const money_box& box : boxes) {
        for (const auto& a : amounts) {
            SCOPED_TRACE(std::string(box.name) + ": " + a.typed);
            const trip t = box.travel(a.typed);
            const std::optional<money> sent = money_value(t.sent);
            ASSERT_TRUE(sent) << t.sent;
            EXPECT_EQ(sent->cents(), a.cents) << t.sent;
            if (t.kept) {
                EXPECT_EQ(*t.kept, a.cents);
            }
            if (t.read_back) {
                const std::optional<money> shown = money_value(*t.read_back);
                ASSERT_TRUE(shown) << *t.read_back;
                EXPECT_EQ(shown->cents(), a.cents) << *t.read_back;
            }
            if (std::string(box.name) == "Purchase Price") {
                EXPECT_EQ(t.sent, a.updatebike);
            }
        }
    }
}
