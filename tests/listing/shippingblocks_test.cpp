// The item's shipping blocks from the listing page's rows.
#include "listing/shippingblocks.h"
#include "listing/shippingsave.h"

#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

shippingservice service(const char* code, const char* description, bool international, bool surcharge)
{
    shippingservice s;
    s.service = code;
    s.description = description;
    s.flat = s.calculated = true;
    s.international = international;
    s.surcharge = surcharge;
    s.time_min = 1;
    s.time_max = 5;
    return s;
}

shipping_services services()
{
    return {{"NONE",
             {service("UPSGround", "UPS Ground", false, true), service("USPSPriority", "USPS Priority Mail", false, false),
              service("USPSFirstClassMailInternational", "USPS First Class Mail Intl", true, false),
              service("USPSPriorityMailInternational", "USPS Priority Mail Intl", true, false),
              service("UPSWorldwide", "UPS Worldwide", true, false)}}};
}

shipping_row row(const char* service, const char* rate, std::set<wxString> locations = {})
{
    return shipping_row{service, rate, std::move(locations)};
}

}

// Weight classes: 0 lb and negative weights get no class, 1 lb is class 0, 4 lb is class 3, 5
// through 10 lb share class 4, 41 lb is class 8, and heavier weights stay in that top class 8.
TEST(ShippingSurcharge, WeightsAndSizesFallIntoTheirClasses)
{
    const struct {
        int pounds;
        int index;   // -1 = none
    } weights[] = {{0, -1}, {1, 0}, {4, 3}, {5, 4}, {10, 4}, {11, 5}, {40, 7}, {41, 8}, {50, 8}, {51, 8}, {-3, -1}};
    // value_or(-1) turns the empty optional for "no class" into the table's -1, so each row
    // compares with one EXPECT.
    for (const auto& w : weights)
        EXPECT_EQ(weight_surcharge_index(w.pounds).value_or(-1), w.index) << w.pounds << " lb";

    // 20 in of length plus girth 2 × (10 + 5) = 30 gives 50, the figure handed to the size classes
    // below.
    EXPECT_EQ(length_plus_girth(20, 10, 5), 50);
    // Size classes follow the same pattern: 0 means no size, 1 is class 0, 50 is class 4, 80 is
    // class 7, and 81 or more caps at class 8.
    EXPECT_EQ(size_surcharge_index(50).value_or(-1), 4);
    EXPECT_EQ(size_surcharge_index(0).value_or(-1), -1);
    EXPECT_EQ(size_surcharge_index(1).value_or(-1), 0);
    EXPECT_EQ(size_surcharge_index(80).value_or(-1), 7);
    EXPECT_EQ(size_surcharge_index(81).value_or(-1), 8);
    EXPECT_EQ(size_surcharge_index(500).value_or(-1), 8);
}

TEST(ShippingSurcharge, TheLargerAmountCountsAndNoSizeMeansWeightAlone)
{
    // Nine comma-separated amounts, one per class; the fifth entry (index 4) is the one a 5 lb
    // parcel uses.
    const surcharge_table by_weight = parse_surcharges("1,2,3,4,3.00,6,7,8,9");
    const surcharge_table by_size = parse_surcharges("0,0,0,0,5.00,0,0,0,0");
    // 5 lb falls in weight class 4, worth 3.00; 20×10×5 gives 50, size class 4, worth 5.00; the
    // larger of the two, 5, is charged.
    EXPECT_EQ(surcharge_amount(by_weight, by_size, 5, 20, 10, 5), 5_usd);
    // Zero dimensions give no size class, so the 3.00 from the weight class is the whole
    // surcharge.
    EXPECT_EQ(surcharge_amount(by_weight, by_size, 5, 0, 0, 0), 3_usd);
    // With neither a weight class nor a size class, the surcharge is zero.
    EXPECT_EQ(surcharge_amount(by_weight, by_size, 0, 0, 0, 0), 0_usd);

    // Fewer than nine amounts still yield a table; the unreadable "abc" and every slot past the
    // second come back as zero.
    const surcharge_table short_list = parse_surcharges("1.5,2,abc");
    EXPECT_EQ(short_list[0], 1.5_usd);
    EXPECT_EQ(short_list[1], 2_usd);
    for (size_t i = 2; i < short_list.size(); ++i)
        EXPECT_EQ(short_list[i], 0_usd) << i;
    // Amounts beyond the ninth are dropped; the last slot holds the ninth value, 9.
    const surcharge_table long_list = parse_surcharges("1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_EQ(long_list[8], 9_usd);
}

TEST(ShippingStage1, BuildsBothBlocksAndSurchargesOnlyMarkedServices)
{
    ebay::item it;
    it.weight_major = 5;
    shipping_rows rows;
    rows.domestic_flat = true;
    // A row text carrying a day window still maps to the code UPSGround; the bare rate "8" is read
    // as 8 dollars.
    rows.domestic = {row("UPS Ground (1 to 5 business days)", "12.50"), row("USPS Priority Mail", "8")};
    rows.international_flat = false;
    rows.international = {row("USPS First Class Mail Intl", "20", {"CA", "GB"}), row("UPS Worldwide", "30")};
    shipping_settings settings;
    // Only class 4, the class of the item's 5 lb, carries an amount, so only that weight produces
    // a 4.25 surcharge.
    settings.by_weight = parse_surcharges("0,0,0,0,4.25,0,0,0,0");
    bool asked = false;
    // The callback sets asked, so the test can tell whether the free-international question was
    // raised; nonzero international rates never raise it.
    auto stop = shipping_stage1(it, rows, services(), settings, [&] { return asked = true; });
    ASSERT_FALSE(stop);
    EXPECT_FALSE(asked);
    ASSERT_EQ(it.domestic.options.size(), 2u);
    EXPECT_EQ(it.domestic.options[0].service, "UPSGround");
    EXPECT_EQ(it.domestic.options[0].rate, 12.5_usd);
    // UPS Ground is built with its surcharge flag set and takes the 4.25, while USPS Priority has
    // the flag cleared and gets none.
    EXPECT_EQ(it.domestic.options[0].surcharge, 4.25_usd);
    EXPECT_EQ(it.domestic.options[1].service, "USPSPriority");
    EXPECT_EQ(it.domestic.options[1].surcharge, 0_usd);
    // The international_flat flag of the rows is copied into the item's international block.
    EXPECT_FALSE(it.international.flat);
    ASSERT_EQ(it.international.options.size(), 2u);
    EXPECT_EQ(it.international.options[0].service, "USPSPriorityMailInternational");   // 5 lb: heavy parcel
    EXPECT_EQ(it.international.options[0].locations, (std::set<wxString>{"CA", "GB"}));
    EXPECT_EQ(it.international.options[1].service, "UPSWorldwide");
}

// The heavy-parcel swap turns First Class Mail Intl into Priority Mail Intl only from 5 lb 0 oz; 4
// lb 15 oz is left alone.
TEST(ShippingStage1, HeavyParcelChangeStartsAtFivePounds)
{
    ebay::item it;
    it.international.options = {shippingoption{0_usd, "USPSFirstClassMailInternational", {}, {}}};
    it.weight_major = 4;
    it.weight_minor = 15;
    change_heavy_international_service(it);
    EXPECT_EQ(it.international.options[0].service, "USPSFirstClassMailInternational");
    it.weight_major = 5;
    it.weight_minor = 0;
    change_heavy_international_service(it);
    EXPECT_EQ(it.international.options[0].service, "USPSPriorityMailInternational");
}

// A leading "-" row counts as no domestic service even when a later row names one, and an empty
// domestic list stops with the same message.
TEST(ShippingStage1, StopsWithoutDomesticServiceAndAsksAboutFreeInternational)
{
    shipping_rows rows;
    rows.domestic = {row("-", "5"), row("UPS Ground", "5")};
    ebay::item it;
    auto stop = shipping_stage1(it, rows, services(), {}, [] { return true; });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->message, "Domestic shipping service not selected.");
    rows.domestic.clear();
    stop = shipping_stage1(it, rows, services(), {}, [] { return true; });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->message, "Domestic shipping service not selected.");

    rows.domestic = {row("UPS Ground", "5")};
    rows.international_flat = true;
    rows.international = {row("-", "0")};
    int asked = 0;
    // A flat international block whose only row is "-" at rate 0 has no service, so the
    // free-shipping question is never asked.
    EXPECT_FALSE(shipping_stage1(it, rows, services(), {}, [&] { ++asked; return false; }));
    EXPECT_EQ(asked, 0);   // no service chosen: no question

    rows.international = {row("UPS Worldwide", "0")};
    // A named international service at rate 0 asks once; answering no returns a stop with an empty
    // message, and answering yes lets the stage go on.
    stop = shipping_stage1(it, rows, services(), {}, [&] { ++asked; return false; });
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->message.empty());   // No ends silently
    EXPECT_FALSE(shipping_stage1(it, rows, services(), {}, [] { return true; }));
}

// Stage 1 accepts all four rows; stage 2 then drops the "-" row, the second UPS Ground with its
// rate 3, and the unknown service, keeping the first rate 1.75.
TEST(ShippingStage2, DropsEmptyDashAndRepeatedServices)
{
    shipping_rows rows;
    rows.domestic = {row("UPS Ground", "1.75"), row("-", "2"), row("UPS Ground", "3"), row("No Such Service", "4")};
    ebay::item it;
    ASSERT_FALSE(shipping_stage1(it, rows, services(), {}, [] { return true; }));
    shipping_stage2(it);
    ASSERT_EQ(it.domestic.options.size(), 1u);
    EXPECT_EQ(it.domestic.options[0].service, "UPSGround");
    EXPECT_EQ(it.domestic.options[0].rate, 1.75_usd);
}

TEST(ShippingStage1, RatesAreReadAsMoneyAndOneThatIsNoAmountStops)
{
    shipping_rows rows;
    // A dollar sign and a thousands comma are accepted ("$1,020.50" is 1020.5), and an empty rate
    // is read as zero.
    rows.domestic = {row("UPS Ground", "$1,020.50"), row("USPS Priority Mail", "")};
    ebay::item it;
    ASSERT_FALSE(shipping_stage1(it, rows, services(), {}, [] { return true; }));
    EXPECT_EQ(it.domestic.options[0].rate, 1020.5_usd);
    EXPECT_EQ(it.domestic.options[1].rate, 0_usd);
    // A rate box takes 0 or more up to the largest amount, and says so.
    const std::string range = "Shipping rate must be 0 or more and at most 21474836.47.";
    // Each refused rate is placed in the international row, and stage 1 and shipping_rates_refusal
    // must give the same message; malformed numbers say "invalid", while negatives and amounts
    // above the top get the range message.
    const struct {
        const char* rate;
        std::string refusal;
    } refused[] = {
        {"1,75", "Shipping rate is invalid."}, {"1 020", "Shipping rate is invalid."},
        {"nan", "Shipping rate is invalid."},  {"1e3", "Shipping rate is invalid."},
        {"free", "Shipping rate is invalid."}, {"-5", range}, {"-0.01", range}, {"21474836.48", range},
    };
    for (const auto& r : refused) {
        rows.international = {row("UPS Worldwide", r.rate)};
        const auto stop = shipping_stage1(it, rows, services(), {}, [] { return true; });
        ASSERT_TRUE(stop) << r.rate;
        EXPECT_EQ(stop->message, r.refusal) << r.rate;
        EXPECT_EQ(shipping_rates_refusal(rows), r.refusal) << r.rate;
    }
    // "1,020" reads as a thousands separator, not a decimal comma, so there is no refusal.
    EXPECT_EQ(shipping_rates_refusal(shipping_rows{true, false, {row("UPS Ground", "1,020")}, {}}), "");
}

// With both blocks flat, each takes the flat profile, and of the two flat nodes the later one, F2,
// wins.
TEST(DiscountProfiles, LastNodeOfEachKindDecides)
{
    const std::string reply =
        "<GetShippingDiscountProfilesResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
        "<FlatShippingDiscount><DiscountProfile><DiscountProfileID>F1</DiscountProfileID></DiscountProfile>"
        "</FlatShippingDiscount>"
        "<FlatShippingDiscount><DiscountProfile><DiscountProfileID>F2</DiscountProfileID></DiscountProfile>"
        "</FlatShippingDiscount></GetShippingDiscountProfilesResponse>";
    ebay::item it;
    it.domestic.flat = true;
    it.international.flat = true;
    apply_discount_profiles(it, reply);
    EXPECT_EQ(it.domestic.discount_profile, "F2");
    EXPECT_EQ(it.international.discount_profile, "F2");

    // A calculated international block keeps its template profile when the reply has no calculated
    // node, and takes C9 once a reply carries one.
    ebay::item calc;
    calc.domestic.flat = true;
    calc.international.flat = false;
    calc.international.discount_profile = "from template";
    apply_discount_profiles(calc, reply);
    EXPECT_EQ(calc.domestic.discount_profile, "F2");
    EXPECT_EQ(calc.international.discount_profile, "from template");

    const std::string with_calculated =
        "<R><CalculatedShippingDiscount><DiscountProfile><DiscountProfileID>C9</DiscountProfileID>"
        "</DiscountProfile></CalculatedShippingDiscount></R>";
    apply_discount_profiles(calc, with_calculated);
    EXPECT_EQ(calc.international.discount_profile, "C9");
}

TEST(DiscountProfiles, UnreadableProfilesStopTheListing)
{
    testing_support::temp_home home;   // the unreadable reply is kept in the working folder
    shipping_rows rows;
    rows.domestic = {row("UPS Ground", "5")};
    shipping_settings settings;
    settings.combined_rules = true;
    // With combined rules on, an empty reply, malformed XML, or a profile lacking its ID makes
    // stage 1 throw.
    for (const char* reply : {"", "<not xml", "<R><FlatShippingDiscount><DiscountProfile/></FlatShippingDiscount></R>"}) {
        settings.discount_profiles = reply;
        ebay::item it;
        EXPECT_ANY_THROW(shipping_stage1(it, rows, services(), settings, [] { return true; })) << reply;
    }
    settings.combined_rules = false;   // off: the stored text is not read
    ebay::item it;
    // The same unreadable text goes unnoticed once combined rules are off, and the stage finishes
    // without a stop.
    EXPECT_FALSE(shipping_stage1(it, rows, services(), settings, [] { return true; }));
}
