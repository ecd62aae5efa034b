/*
 * Tests the bulk editor's merge into a part: a field left at its "unchanged" marker
 * (bulk_unchanged_amount for amounts, -1 for numbers) keeps the part's value. A "-" empties a text
 * field or removes a shipping option or item specific, and any other value replaces the old one.
 * Shipping options are merged row by row by position. Specifics are matched by name and can be
 * changed, removed or added.
 */
#include "editors/bulkedit.h"
#include "editors/partchecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The amount the blank template uses for a price the user left empty.
const money unchanged_price = bulk_unchanged_amount;

// What the bulk editor gives back when nothing was filled in.
part untouched_blank()
{
    part b = make_bulk_template(false);
    // Amounts and whole numbers left empty in the editor come back as the marker, not as 0.
    b.min_price = b.max_price = unchanged_price;
    b.weight_major = b.weight_minor = b.width = b.length = b.depth = b.min_pictures = -1;
    return b;
}

part filled_template()
{
    part p;
    p.title = "Mirror";
    p.listing_title = "{make} Mirror";
    p.category = "33650";
    p.keywords = "mirror";
    p.store_category = "Body";
    p.stock_location = "A1";
    p.group = "Body";
    p.groups = "Used";
    p.conditions = "Used";
    p.min_price = 10_usd;
    p.max_price = 90_usd;
    p.weight_major = 2;
    p.weight_minor = 3;
    p.width = 4;
    p.length = 5;
    p.depth = 6;
    p.min_pictures = 3;
    p.domestic.options = {{5_usd, "A", 1.5_usd, {}}, {7_usd, "B", {}, {}}};
    p.domestic.discount_profile = "77";
    return p;
}

}

TEST(BulkEdit, TheBlankTemplate)
{
    // The builtin flag follows the argument, and the blank template carries no equation.
    const part b = make_bulk_template(true);
    EXPECT_TRUE(b.equation.empty());
    EXPECT_TRUE(b.builtin);
    EXPECT_FALSE(make_bulk_template(false).builtin);
}

TEST(BulkEdit, UntouchedFieldsStayAndDashEmpties)
{
    const part before = filled_template();
    part p = before;
    // Applying an untouched blank changes nothing, including the shipping options and the
    // equation.
    apply_bulk_edit(untouched_blank(), p);
    EXPECT_EQ(p.title, before.title);
    EXPECT_EQ(p.min_price, 10_usd);
    EXPECT_EQ(p.weight_major, 2);
    EXPECT_EQ(p.min_pictures, 3);
    EXPECT_EQ(p.domestic.options.size(), 2u);
    EXPECT_EQ(p.equation, before.equation);

    part b = untouched_blank();
    b.category = "6755";
    b.store_category = "-";
    b.stock_location = "B7";
    b.group = "-";
    b.groups = "New";
    b.keywords = "-";
    b.conditions = "For parts";
    // Zeros are real values and are written, unlike -1 and the marker. weight_major stays at 2
    // because the blank still holds -1.
    b.min_price = 0_usd;
    b.max_price = 120_usd;
    b.weight_minor = 0;
    b.depth = 9;
    b.min_pictures = 0;
    apply_bulk_edit(b, p);
    // The blank's empty title counts as untouched.
    EXPECT_EQ(p.title, "Mirror");
    EXPECT_EQ(p.category, "6755");
    EXPECT_EQ(p.store_category, "");
    EXPECT_EQ(p.stock_location, "B7");
    EXPECT_EQ(p.group, "");
    EXPECT_EQ(p.groups, "New");
    EXPECT_EQ(p.keywords, "");
    EXPECT_EQ(p.conditions, "For parts");
    EXPECT_EQ(p.min_price, 0_usd);
    EXPECT_EQ(p.max_price, 120_usd);
    EXPECT_EQ(p.weight_major, 2);
    EXPECT_EQ(p.weight_minor, 0);
    EXPECT_EQ(p.depth, 9);
    EXPECT_EQ(p.min_pictures, 0);
}

TEST(BulkEdit, ShippingMergeKeepsTheOptionsAndTheTypeLeftAlone)
{
    shippingdetails blank;
    shippingdetails target = filled_template().domestic;
    target.options.push_back({11_usd, "E", {}, {}});

    // With std::nullopt for the type and no rows, the options and the flat setting stay as they
    // were.
    merge_bulk_shipping(blank, std::nullopt, target);   // no options: nothing changes
    ASSERT_EQ(target.options.size(), 3u);
    EXPECT_TRUE(target.flat);

    // One row changing the first service: the other options and the type stay.
    blank.flat = false;   // what the blank block holds, not a switch of the user's
    // The marker in a row's rate keeps the old rate; only the service changes.
    blank.options = {{unchanged_price, "D", {}, {}}};
    merge_bulk_shipping(blank, std::nullopt, target);
    ASSERT_EQ(target.options.size(), 3u);
    EXPECT_TRUE(target.flat);
    EXPECT_EQ(target.options[0].service, "D");
    EXPECT_EQ(target.options[0].rate, 5_usd);     // rate left empty: unchanged
    // The surcharge the row did not set is kept too.
    EXPECT_EQ(target.options[0].surcharge, 1.5_usd);
    EXPECT_EQ(target.options[1].service, "B");
    EXPECT_EQ(target.options[2].service, "E");

    // Rows: the first left empty, the second "-", the third a new service, the
    // fourth beyond the list a new option, the fifth beyond it without a service.
    blank.options = {{9_usd, "", {}, {"CA"}},
                     {unchanged_price, "-", {}, {"MX"}},
                     {3_usd, "C", {}, {"DE"}},
                     {unchanged_price, "F", {}, {}},
                     {4_usd, "", {}, {}}};
    // From D, B, E the result is D, C, F. B is removed and E is replaced by C. F is added past the
    // end with rate 0, since it has no old rate to keep, and the serviceless row past the end adds
    // nothing.
    merge_bulk_shipping(blank, false, target);
    EXPECT_FALSE(target.flat);   // switched by the user
    ASSERT_EQ(target.options.size(), 3u);
    EXPECT_EQ(target.options[0].service, "D");   // empty service: option kept whole
    EXPECT_EQ(target.options[0].rate, 5_usd);
    // The first row's CA is ignored because its service is empty.
    EXPECT_TRUE(target.options[0].locations.empty());
    EXPECT_EQ(target.options[1].service, "C");   // "-" took "B" out
    EXPECT_EQ(target.options[1].rate, 3_usd);
    EXPECT_EQ(target.options[1].locations, std::set<wxString>{"DE"});
    EXPECT_EQ(target.options[2].service, "F");
    EXPECT_EQ(target.options[2].rate, 0_usd);
    // The discount profile is untouched by the option rows.
    EXPECT_EQ(target.discount_profile, "77");

    // A switch back with no rows changes only the type.
    merge_bulk_shipping(shippingdetails{}, true, target);
    // Only the type is switched when there are no rows.
    EXPECT_TRUE(target.flat);
    EXPECT_EQ(target.options.size(), 3u);
}

TEST(BulkEdit, VariationsAndIdentifiersReachEveryTemplate)
{
    part p = filled_template();
    p.variations = "Mirror Left";
    p.specifics_json = nlohmann::json::array({{{"name", "Brand"}, {"value", "OEM"}, {"user", 0}},
                                              {{"name", "Colour"}, {"value", "Black"}, {"user", 0}},
                                              {{"name", "Side"}, {"value", "Left"}, {"user", 0}}});
    apply_bulk_edit(untouched_blank(), p);
    // An untouched blank keeps the variations and all three specifics.
    EXPECT_EQ(p.variations, "Mirror Left");
    EXPECT_EQ(p.get_specifics().size(), 3u);

    part b = untouched_blank();
    b.variations = "Mirror Left,Mirror Right";
    // "brand" matches the stored "Brand" without regard to case and keeps the stored spelling.
    // "Side" is removed, and "Placement" is appended after the kept ones.
    b.specifics = {{"brand", "Honda", 0}, {"Side", "-", 0}, {"Placement", "Front", 0}};
    apply_bulk_edit(b, p);
    EXPECT_EQ(p.variations, "Mirror Left,Mirror Right");
    const std::vector<specific>& s = p.get_specifics();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "Brand");
    EXPECT_EQ(s[0].value, "Honda");
    // Colour, not named in the blank, stays in its place.
    EXPECT_EQ(s[1].name, "Colour");
    EXPECT_EQ(s[2].name, "Placement");
    EXPECT_EQ(s[2].value, "Front");

    // Taking out the last one leaves none (not the list the template came with).
    part one = filled_template();
    one.specifics_json = nlohmann::json::array({{{"name", "Brand"}, {"value", "OEM"}, {"user", 0}}});
    part dash = untouched_blank();
    dash.specifics = {{"Brand", "-", 0}};
    apply_bulk_edit(dash, one);
    // Removing the only specific leaves the part with none.
    EXPECT_TRUE(one.get_specifics().empty());
}
