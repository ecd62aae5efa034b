/*
 * Tests the reader of part templates kept in the older registry format under old_parts_key. It
 * checks the weight and size text parsers first, then read_registry_parts over a set of numbered
 * values. The helpers write each value under a name of the form "index:Field". A temp_home is set
 * up before reading, and the first check asserts the list starts empty. The expectations fix how
 * missing, malformed and differently typed values map onto part fields.
 */
#include "core/oldparts.h"
#include "core/settings.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

// Writes a UTF-8 text value. Used for most fields, and for costs given as text.
void text(const std::string& name, const char* value)
{
    write_registry_string(old_parts_key, wxString::FromUTF8(value), name.c_str());
}

// Writes a dword value. Lets the test show which fields the reader also accepts as numbers.
void number(const std::string& name, int value)
{
    write_registry_dword(old_parts_key, name.c_str(), value);
}

}

TEST(OlderParts, WeightsAndSizesAreDecimal)
{
    // Each row gives the text and the pounds and ounces expected, with -1 meaning the output was
    // not written. Leading zeros read as decimal ("08" gives 8) and spaces are optional. A leading
    // number is kept even with a unit other than lb. Text that does not start with a number yields
    // nothing, not even the ounces.
    const struct {
        const char* weight;
        int pounds, ounces;
    } weights[] = {
        {"3 lb 4 oz", 3, 4}, {"08 lb 09 oz", 8, 9}, {"3lb4oz", 3, 4}, {"  12 lb", 12, -1},
        {"3 kg", 3, -1},     {"", -1, -1},          {"lb 4 oz", -1, -1}, {"-2 lb +5 oz", -2, 5},
    };
    for (const auto& w : weights) {
        // Both outputs start at -1 so the row can show which ones the reader set.
        int pounds = -1, ounces = -1;
        read_old_weight(w.weight, pounds, ounces);
        EXPECT_EQ(pounds, w.pounds) << w.weight;
        EXPECT_EQ(ounces, w.ounces) << w.weight;
    }
    // Parsing stops at the first separator that is not "x": "10 by 8" gives only the length.
    const struct {
        const char* size;
        int length, width, depth;
    } sizes[] = {
        {"10 x 8 x 6", 10, 8, 6}, {"010 x 08 x 09", 10, 8, 9}, {"10x8x6", 10, 8, 6}, {"10 x 8", 10, 8, -1},
        {"10 by 8", 10, -1, -1},
    };
    for (const auto& s : sizes) {
        int length = -1, width = -1, depth = -1;
        read_old_size(s.size, length, width, depth);
        EXPECT_EQ(length, s.length) << s.size;
        EXPECT_EQ(width, s.width) << s.size;
        EXPECT_EQ(depth, s.depth) << s.size;
    }
}

TEST(OlderParts, ReadsTemplatesWithGapsInTheirIndexes)
{
    testing_support::temp_home home;
    EXPECT_TRUE(read_registry_parts().empty());

    text("0:Title", "Fuel Tank");
    text("0:Long Title", "Fuel Gas Tank");
    text("0:Group", "Body");
    text("0:Weight", "3 lb 4 oz");
    text("0:Size", "10 x 8 x 6");
    // The category is stored and returned as text.
    text("0:Category", "35596");
    text("0:Domestic Shipping Type", "Flat");
    // Lower-case, so international.flat stays false below.
    text("0:International Shipping Type", "flat");
    // A dword cost counts cents: 1250 becomes 12.50.
    number("0:Domestic Shipping Cost", 1250);
    text("0:Domestic Shipping Service", "UPSGround");
    // From text, only the leading number is taken: "12.5 dollars" becomes 12.50.
    text("0:International Shipping Cost", "12.5 dollars");
    text("0:International Shipping Service", "USPSPriorityMailInternational");
    text("0:Search Words", "fuel tank");
    text("0:Price Equation", "IF(n > 5, med, avg)");
    text("0:Min Price", "5");
    number("0:Max Price", 99999);
    // Lines become the comma-separated conditions list.
    text("0:Default Conditions", "Used\nFor parts");
    text("0:Store Category", "Body Panels");
    number("0:Hidden", 1);

    text("5:Title", "Mirror");
    // An explicit 0 makes the part not built-in. The tank has no Builtin value and reads as
    // built-in.
    number("5:Builtin", 0);
    // The " 2" suffix fills options[1]: 300 cents is 3.00.
    number("5:Domestic Shipping Cost 2", 300);
    text("5:Domestic Shipping Service 2", "USPSPriority");
    text("5:International Shipping Cost 2", "7.25");
    text("5:International Shipping Service 2", "UPSWorldWideExpedited");
    text("5:Default Conditions", "Good, with marks\nFair");
    // Values without a title make no template; a huge index costs nothing.
    text("3:Long Title", "no title");
    // Indexes 0, 5 and 2147483647 are read in that order. Index 3 has no title and is skipped.
    text("2147483647:Title", "Last");

    const auto parts = read_registry_parts();
    ASSERT_EQ(parts.size(), 3u);
    const part& tank = parts[0];
    EXPECT_EQ(tank.title, "Fuel Tank");
    EXPECT_EQ(tank.listing_title, "Fuel Gas Tank");
    EXPECT_EQ(tank.group, "Body");
    EXPECT_TRUE(tank.builtin);   // absent = built-in
    EXPECT_TRUE(tank.hidden);
    EXPECT_EQ(tank.weight_major, 3);
    EXPECT_EQ(tank.weight_minor, 4);
    EXPECT_EQ(tank.length, 10);
    EXPECT_EQ(tank.width, 8);
    EXPECT_EQ(tank.depth, 6);
    EXPECT_EQ(tank.category, "35596");
    EXPECT_TRUE(tank.domestic.flat);
    EXPECT_FALSE(tank.international.flat);   // only exactly "Flat"
    // Two options exist even though only the first pair was stored. The second has an empty
    // service and a zero rate.
    ASSERT_EQ(tank.domestic.options.size(), 2u);
    ASSERT_EQ(tank.international.options.size(), 2u);
    EXPECT_EQ(tank.domestic.options[0].rate, 12.5_usd);   // 1250 cents
    EXPECT_EQ(tank.domestic.options[0].service, "UPSGround");
    EXPECT_EQ(tank.international.options[0].rate, 12.5_usd);   // the number at the start of the text
    EXPECT_EQ(tank.domestic.options[1].service, "");   // no second pair stored
    EXPECT_EQ(tank.domestic.options[1].rate, 0_usd);
    EXPECT_EQ(tank.keywords, "fuel tank");
    EXPECT_EQ(tank.equation, "IF(n > 5, med, avg)");
    EXPECT_EQ(tank.min_price, 5_usd);
    EXPECT_EQ(tank.max_price, 999.99_usd);
    EXPECT_EQ(tank.conditions, "Used,For parts");
    EXPECT_EQ(tank.store_category, "Body Panels");

    const part& mirror = parts[1];
    EXPECT_EQ(mirror.title, "Mirror");
    EXPECT_FALSE(mirror.builtin);
    EXPECT_FALSE(mirror.hidden);
    EXPECT_EQ(mirror.equation, "avg");   // missing values keep the defaults
    EXPECT_FALSE(mirror.domestic.flat);
    EXPECT_EQ(mirror.weight_major, 0);
    EXPECT_EQ(mirror.domestic.options[1].rate, 3_usd);
    EXPECT_EQ(mirror.domestic.options[1].service, "USPSPriority");
    EXPECT_EQ(mirror.international.options[1].rate, 7.25_usd);
    EXPECT_EQ(mirror.international.options[1].service, "UPSWorldWideExpedited");
    // Each line's commas are escaped with a backslash before the lines are joined with plain
    // commas.
    EXPECT_EQ(mirror.conditions, "Good\\, with marks,Fair");   // a comma inside a line is escaped

    EXPECT_EQ(parts[2].title, "Last");
}
