// Every writer of an amount of money, pinned to the exact text (or number)
// that stored files, eBay and the maker's server read, for the amounts the
// program takes from the smallest to the largest.
#include "core/money.h"
#include "core/part.h"
#include "core/partjson.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/item.h"
#include "ebay/search.h"
#include "editors/partchecks.h"
#include "editors/partlabels.h"
#include "listing/researchlists.h"
#include "listing/researchmenu.h"
#include "listing/uploadsteps.h"
#include "platform/settingsstore.h"
#include "settings/settingsvalues.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// The amount in the type a field holds.
template <class T>
T as(money amount)
{
    // A money field takes the amount itself; any other field type gets amount.dollars() through
    // static_cast.
    if constexpr (std::is_same_v<T, money>)
        return amount;
    else
        return static_cast<T>(amount.dollars());
}

template <class T>
void put(T& field, money amount)
{
    // Lets one loop fill fields of whatever type each writer uses.
    field = as<T>(amount);
}

// The text after `"key" : ` up to the next "," or "}".
std::string json_number(const std::string& json, const std::string& key)
{
    const std::string mark = "\"" + key + "\" : ";
    const std::size_t at = json.find(mark);
    if (at == std::string::npos)
        return "<none>";
    const std::size_t from = at + mark.size();
    // If neither "," nor "}" follows, the search returns npos and substr takes the rest of the
    // text.
    return json.substr(from, json.find_first_of(",}", from) - from);
}

std::string xml_text(const std::string& xml, const char* path)
{
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    const pugi::xpath_node n = doc.select_node(path);
    return n ? n.node().text().get() : "<none>";
}

// One row per amount, each field the exact text (or number) a writer must produce for it.
struct written {
    money amount;
    const char* json;          // part JSON: max_price, min_price, a flat rate
    const char* form;          // the upload's minprice and maxprice fields
    const char* fee;           // a fee in the report to the maker's server
    const char* xml;           // every amount of AddItem's Item
    std::uint32_t cents;       // the history record's prices and rates
    const char* shown;         // a template's price and rate in the editors
    const char* surcharge;     // the stored surcharge bands
    const char* search_whole;  // a price bound of the sold search
    const char* search_key;    // the research cache's key
    const char* purchase;      // the donor's purchase price in the report
};

// Amounts run from one cent to 21474836.47, which is 2147483647 cents, the largest 32-bit signed
// value that the cents column holds; e.g. 45.5 is "45.5" in JSON, "45.500000" in the form, "45.50"
// shown, "45" in the search filter and 4550 cents.
const written cases[] = {
    {0.01_usd, "0.01", "0.010000", "0.01", "0.01", 1, "0.01", "0.010000", "0", "0.010000", "0.01"},
    {0.35_usd, "0.35", "0.350000", "0.35", "0.35", 35, "0.35", "0.350000", "0", "0.350000", "0.35"},
    {12.99_usd, "12.99", "12.990000", "12.99", "12.99", 1299, "12.99", "12.990000", "12", "12.990000", "12.99"},
    {19.99_usd, "19.99", "19.990000", "19.99", "19.99", 1999, "19.99", "19.990000", "19", "19.990000", "19.99"},
    {45.5_usd, "45.5", "45.500000", "45.5", "45.5", 4550, "45.50", "45.500000", "45", "45.500000", "45.5"},
    {1000_usd, "1000", "1000.000000", "1000", "1000", 100000, "1000.00", "1000.000000", "1000", "1000.000000",
     "1000"},
    {12345.67_usd, "12345.67", "12345.670000", "12345.67", "12345.67", 1234567, "12345.67", "12345.670000", "12345",
     "12345.670000", "12345.67"},
    {1500000_usd, "1500000", "1500000.000000", "1500000", "1500000", 150000000, "1500000.00", "1500000.000000",
     "1500000", "1500000.000000", "1500000"},
    {21474836.47_usd, "21474836.47", "21474836.470000", "21474836.47", "21474836.47", 2147483647, "21474836.47",
     "21474836.470000", "21474836", "21474836.470000", "21474836.47"},
};

}

TEST(MoneyWriters, EveryWriterKeepsTheCents)
{
    testing_support::temp_home home;
    // Incremented per case so each case writes its history record at a different time.
    std::int64_t now = 1'800'000'000;
    for (const written& c : cases) {
        // Labels every failure below with the amount being tested.
        SCOPED_TRACE(money_text(c.amount));
        part templ;
        templ.title = "Tank";
        put(templ.max_price, c.amount);
        put(templ.min_price, c.amount);
        templ.domestic.options.resize(1);
        templ.domestic.options[0].service = "UPSGround";
        put(templ.domestic.options[0].rate, c.amount);
        // Template prices and the flat rate all go through the part JSON writer and must come out
        // alike.
        const std::string json = write_part_json(templ, 0);
        EXPECT_EQ(json_number(json, "max_price"), c.json);
        EXPECT_EQ(json_number(json, "min_price"), c.json);
        EXPECT_EQ(json_number(json, "rate"), c.json);

        ebay::item it;
        it.item_id = "1";
        // The item has one fee named "Fee", which the report writes as "Fee:" followed by the
        // amount.
        it.fees = {{"Fee", {}}};
        put(it.fees["Fee"], c.amount);
        const model vehicle;
        const std::string description;
        setting::enable_rideroster.set(1);
        upload_donor donor;
        put(donor.purchase_price, c.amount);
        const auto form = upload_form_fields({it, vehicle, templ, description, donor});
        EXPECT_EQ(form.at("minprice"), c.form);
        EXPECT_EQ(form.at("maxprice"), c.form);
        EXPECT_EQ(form.at("purchase_price"), c.purchase);
        const std::string report = report_path("u", it, "1");
        // Adding 5 skips "&fee=", and the rest of the path must be exactly the fee list.
        EXPECT_EQ(report.substr(report.find("&fee=") + 5), std::string("Fee:") + c.fee);

        // Fixed price, auction with Buy It Now, flat and calculated shipping.
        put(it.price, c.amount);
        it.domestic.options.resize(1);
        it.domestic.options[0].service = "UPSGround";
        put(it.domestic.options[0].rate, c.amount);
        put(it.domestic.options[0].surcharge, c.amount);
        // Domestic flat with international calculated: flat cost and surcharge, plus handling as
        // InternationalPackagingHandlingCosts.
        it.international.flat = false;
        it.international.options.resize(1);
        it.international.options[0].service = "UPSWorldwide";
        put(it.international.options[0].rate, c.amount);
        put(it.handling, c.amount);
        std::string xml = ebay::item_xml(it);
        EXPECT_EQ(xml_text(xml, "/Item/StartPrice"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/ShippingDetails/ShippingServiceOptions/ShippingServiceCost"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/ShippingDetails/ShippingServiceOptions/ShippingSurcharge"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/ShippingDetails/CalculatedShippingRate/InternationalPackagingHandlingCosts"),
                  c.xml);
        // With start_price set the item carries both StartPrice and BuyItNowPrice, and with
        // domestic calculated the handling moves to PackagingHandlingCosts.
        put(it.start_price, c.amount);
        it.domestic.flat = false;
        it.international.flat = true;
        xml = ebay::item_xml(it);
        EXPECT_EQ(xml_text(xml, "/Item/StartPrice"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/BuyItNowPrice"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/ShippingDetails/CalculatedShippingRate/PackagingHandlingCosts"), c.xml);
        EXPECT_EQ(xml_text(xml, "/Item/ShippingDetails/InternationalShippingServiceOption/ShippingServiceCost"),
                  c.xml);

        it.domestic.flat = true;
        // The history record stores each of the four prices as a dword of cents; a missing value
        // reads as 0xffffffff, which no case expects.
        const std::string key = write_history_record(now++, {it, vehicle, templ, description});
        for (const char* name : {"bin price", "start price", "domestic rate", "international rate"}) {
            SCOPED_TRACE(name);
            const auto v = platform::reg_get(key, name);
            EXPECT_EQ(v ? v->dword : 0xffffffffu, c.cents);
        }

        // Editors always show two decimals, so 45.5 is "45.50" and 1000 is "1000.00".
        EXPECT_EQ(price_text(as<std::decay_t<decltype(templ.max_price)>>(c.amount)), c.shown);
        EXPECT_EQ(rate_text(as<std::decay_t<decltype(templ.domestic.options[0].rate)>>(c.amount)), c.shown);

        surcharge_bands bands{};
        put(bands[0], c.amount);
        put(bands[8], c.amount);
        // The first and ninth bands are set; the last comma-separated entry must equal the amount,
        // so the ninth band is the final one stored.
        const std::string stored = to_utf8(format_surcharges(bands));
        EXPECT_EQ(stored.substr(0, stored.find(',')), c.surcharge);
        EXPECT_EQ(stored.substr(stored.rfind(',') + 1), c.surcharge);

        // A research row, the new price's question, and what a try eBay
        // listed earlier keeps.
        searchresult offer;
        put(offer.price, c.amount);
        offer.shipping = c.amount;
        // Row 1 holds the offer; its data is price plus shipping in cents, e.g. 12.99 + 12.99
        // gives 2598.
        const std::vector<research_row> rows = research_rows({offer}, research_kind::sold, "x", false);
        EXPECT_EQ(rows.at(1).label, std::string("$") + c.shown + "\n+$" + c.shown + " shipping");
        EXPECT_EQ(rows.at(1).item_data, 2 * static_cast<long>(c.cents));   // the total a pick proposes from
        EXPECT_EQ(price_question_default(c.amount), c.shown);
        ebay::item listed = it;
        listed.view_url = "https://www.ebay.com/itm/1";
        put(listed.start_price, c.amount);
        ebay::item sent = it;
        // The sent item differs by one cent, and the message quotes the start price and price that
        // the listed item holds.
        put(sent.start_price, c.amount + money::from_cents(1));
        put(sent.price, c.amount + money::from_cents(1));
        EXPECT_EQ(changes_not_on_ebay(sent, listed), std::string(" eBay keeps that try's start price ") + c.shown +
                                                         " and price " + c.shown +
                                                         ": the changes made since did not reach eBay; revise the "
                                                         "item there to make them.");

        using bound = std::decay_t<decltype(::searchresult{}.price)>;
        // The lower bound is written in whole dollars (12.99 gives "12", 0.35 gives "0"), and the
        // zero upper bound adds nothing after it.
        EXPECT_EQ(ebay::search_filter(as<bound>(c.amount), bound{}, "", false),
                  std::string("price:[") + c.search_whole + "],priceCurrency:USD");
        // The cache key writes both bounds with six decimals, e.g. "q-12.990000-12.990000-0".
        EXPECT_EQ(ebay::search_key("q", as<bound>(c.amount), as<bound>(c.amount), false),
                  std::string("q-") + c.search_key + "-" + c.search_key + "-0");
    }
}
