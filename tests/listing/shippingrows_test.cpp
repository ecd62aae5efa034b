// The listing form's shipping rows: the prefill from a part template, the
// service boxes, the "Worldwide" locations and "Save for part".
#include "listing/shippingrowmodel.h"
#include "listing/shippingsave.h"

#include <gtest/gtest.h>


namespace {

// Builds one shipping option from a service name, a rate and its destination codes; the codes
// default to none, as the template's domestic options have.
shippingoption option(const char* service, money rate, std::set<wxString> locations = {})
{
    shippingoption o;
    o.service = service;
    o.rate = rate;
    o.locations = std::move(locations);
    return o;
}

// A template with a calculated domestic side of two options and a flat international side of one
// option limited to two codes; the prefill test reads rows from it and the save test writes rows
// back into a copy of it.
part template_with_shipping()
{
    part p;
    p.title = "Front Fender";
    p.domestic.flat = false;
    p.domestic.options = {option("UPS Ground", 12.5_usd), option("USPS Priority Mail", 8_usd)};
    p.international.flat = true;
    p.international.options = {option("UPS Worldwide", 30_usd, {"CA", "GB"})};
    return p;
}

}

TEST(ShippingPrefill, RowsFollowTheTemplateAndTheShippingSettings)
{
    const part p = template_with_shipping();
    // Each case gives the two shipping settings and what the rows must then show. Free shipping
    // turns the domestic side flat and writes its first rate as "0.00" in place of the stored
    // 12.50. No international shipping empties the international rows, while the domestic rows
    // keep the template's rates.
    const struct {
        bool free_shipping, no_international;
        bool domestic_flat;
        const char* first_rate;
        size_t international_rows;
    } cases[] = {
        {false, false, false, "12.50", 1},
        {true, false, true, "0.00", 1},    // Free Shipping: rates 0 and Flat
        {false, true, false, "12.50", 0},
    };
    for (const auto& c : cases) {
        const shipping_rows rows = shipping_rows_for_part(p, c.free_shipping, c.no_international);
        ASSERT_EQ(rows.domestic.size(), 2u);
        EXPECT_EQ(rows.domestic_flat, c.domestic_flat);
        EXPECT_EQ(rows.domestic[0].service, "UPS Ground");
        // Rates come out as text with two decimals, so the stored 12.5 reads "12.50".
        EXPECT_EQ(rows.domestic[0].rate, c.first_rate);
        ASSERT_EQ(rows.international.size(), c.international_rows);
        if (c.international_rows) {
            EXPECT_TRUE(rows.international_flat);
            EXPECT_EQ(rows.international[0].rate, "30.00");
            // The label of stored codes follows the set's order, not the order in which the
            // countries were chosen.
            EXPECT_EQ(location_label(rows.international[0].locations), "CA, GB");
        }
    }
    // No domestic option: one empty row to choose in.
    const shipping_rows empty = shipping_rows_for_part(part{}, false, false);
    ASSERT_EQ(empty.domestic.size(), 1u);
    EXPECT_TRUE(empty.domestic[0].service.empty());
    // Even the empty row carries a formatted zero rather than an empty rate box.
    EXPECT_EQ(empty.domestic[0].rate, "0.00");
}

TEST(ShippingRows, ServiceBoxesPositionsAndLocations)
{
    shippingservice ground;
    ground.service = "UPSGround";
    ground.description = "UPS Ground";
    ground.flat = ground.calculated = true;
    // The services are grouped under a key, here "NONE"; the one service may be used both flat and
    // calculated.
    const shipping_services services{{"NONE", {ground}}};
    EXPECT_EQ(shipping_row_choices(services, "", true, false, 0).items.front().text, "UPS Ground");
    // The first row offers the service's description first, while a later row opens its list with
    // "-", the entry that saving treats as no service.
    EXPECT_EQ(shipping_row_choices(services, "", true, false, 1).items.front().text, "-");

    EXPECT_EQ(domestic_row_position(1), 2);
    // Positions count form slots, not rows: domestic row 1 sits at 2, and international row 1
    // after two domestic rows sits at 6.
    EXPECT_EQ(international_row_position(2, 1), 6);

    const std::map<wxString, wxString> locations{{"Canada", "CA"}, {"Japan", "JP"}, {"United Kingdom", "GB"}};
    // Display names map to codes; the codes come back sorted as a set, while the label keeps the
    // order in which the names were chosen.
    const location_choice two = choose_locations(locations, {"United Kingdom", "Canada"});
    EXPECT_EQ(two.codes, (std::set<wxString>{"CA", "GB"}));
    EXPECT_EQ(two.label, "GB, CA");
    const location_choice none = choose_locations(locations, {});
    EXPECT_TRUE(none.codes.empty());
    EXPECT_EQ(none.label, "Worldwide");
}

TEST(SaveShipping, RowsGoIntoTheCatalogueTemplate)
{
    // The first part shares nothing with the edited one. The second is the template it matches,
    // given discount profiles that the rows do not carry and that saving must keep.
    std::vector<part> parts(2);
    parts[0].title = "Seat";
    parts[1] = template_with_shipping();
    parts[1].domestic.discount_profile = "D1";
    parts[1].international.discount_profile = "I1";
    const part current = parts[1];

    shipping_rows rows;
    rows.domestic_flat = true;
    // Of these three domestic rows only the first is saved: a row whose service is "-" or empty is
    // dropped together with its rate.
    rows.domestic = {{"UPS Ground (1 to 5 business days)", "7.25", {}}, {"-", "3", {}}, {"", "4", {}}};
    rows.international_flat = false;
    // An unreadable rate text such as "x" is saved as zero, not refused.
    rows.international = {{"UPS Worldwide", "x", {"JP"}}};
    // The boxes are length, width, depth and the two weight parts; "1,200" reads as 1200 and an
    // empty box as 0.
    const package_texts package{"1,200", "", "3", "5", "2"};

    // The part equal to the current one is found in the list and changed in place. Its address
    // comes back, or null when none matches.
    part* saved = save_shipping_for_part(parts, current, rows, package);
    ASSERT_EQ(saved, &parts[1]);
    EXPECT_TRUE(saved->domestic.flat);
    ASSERT_EQ(saved->domestic.options.size(), 1u);
    EXPECT_EQ(saved->domestic.options[0].service, "UPS Ground (1 to 5 business days)");
    EXPECT_EQ(saved->domestic.options[0].rate, 7.25_usd);
    EXPECT_EQ(saved->domestic.discount_profile, "D1");
    EXPECT_FALSE(saved->international.flat);
    ASSERT_EQ(saved->international.options.size(), 1u);
    EXPECT_EQ(saved->international.options[0].rate, 0.0_usd);
    EXPECT_EQ(saved->international.options[0].locations, (std::set<wxString>{"JP"}));
    EXPECT_EQ(saved->international.discount_profile, "I1");
    EXPECT_EQ(saved->length, 1200);
    EXPECT_EQ(saved->width, 0);
    EXPECT_EQ(saved->depth, 3);
    EXPECT_EQ(saved->weight_major, 5);
    EXPECT_EQ(saved->weight_minor, 2);

    // A built-in template takes the shipping but keeps its package.
    parts[1].builtin = true;
    parts[1].length = 40;
    // Saving into a built-in template replaces its shipping options but leaves its package sizes,
    // so the length stays 40.
    save_shipping_to_part(rows, package, parts[1]);
    EXPECT_EQ(parts[1].length, 40);
    EXPECT_EQ(parts[1].domestic.options.size(), 1u);

    // No equal template: nothing changes.
    part stranger;
    stranger.title = "Mirror";
    // A part that matches no template leaves every part in the list as it was.
    EXPECT_EQ(save_shipping_for_part(parts, stranger, rows, package), nullptr);
    EXPECT_TRUE(parts[0].domestic.options.empty());
}

TEST(SaveShipping, APackageBoxThatHoldsNoCountIsRefused)
{
    // Empty boxes, thousands separators, surrounding blanks and zero all pass, and an empty text
    // means no problem.
    EXPECT_EQ(package_problem({"1,200", "", " 3 ", "5", "0"}), "");
    const struct {
        package_texts package;
        const char* message;
    } cases[] = {
        {{"12.7", "", "", "", ""}, "Length is invalid."},
        {{"", "x", "", "", ""}, "Width is invalid."},
        {{"", "", "1 500", "", ""}, "Depth is invalid."},
        {{"", "", "", "3 lb", ""}, "Weight is invalid."},
        {{"", "", "", "", "-2"}, "Weight is invalid."},
    };
    // Each bad box gives its own message, the two weight boxes sharing one; decimals, inner
    // blanks, units, letters and a minus sign are each refused.
    for (const auto& c : cases)
        EXPECT_EQ(package_problem(c.package), c.message) << c.message;
}
