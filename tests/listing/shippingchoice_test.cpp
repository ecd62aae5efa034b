/*
 * Tests how shipping services become the grouped choice list shown for a shipping row, how an
 * earlier choice is found again in that list, how a text or code resolves to a service code
 * against the stored eBay details, and how a part template is copied onto an item. sample_services
 * gives a fixed set of four categories, and texts flattens a choice into "text=code" strings so
 * whole lists compare at once. stored_details writes the eBay details and store replies into a
 * temporary home, so that the lookups and the template copy can read them.
 */
#include "core/settings.h"
#include "ebay/shippingchoice.h"
#include "listing/applyparttemplate.h"
#include "support/ebayreplies.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

// Every attribute is a parameter, so the flat-only, calculated and international mixes below can
// be built.
shippingservice service(const char* code, const char* description, bool flat, bool calculated, bool international,
                        int time_min, int time_max)
{
    shippingservice s;
    s.service = code;
    s.description = description;
    s.flat = flat;
    s.calculated = calculated;
    s.international = international;
    s.time_min = time_min;
    s.time_max = time_max;
    return s;
}

// NONE holds only international services; FedEx, the Flat Rate Box and Local pickup are flat only,
// so a calculated list leaves them out.
shipping_services sample_services()
{
    return {
        {"NONE",
         {service("USPSPriorityMailInternational", "USPS Priority Mail International", true, true, true, 6, 10),
          service("FedExInternationalEconomy", "FedEx International Economy", true, false, true, 2, 5)}},
        {"EXPEDITED",
         {service("USPSPriority", "USPS Priority Mail", true, true, false, 1, 3),
          service("USPSPriorityFlatRateBox", "USPS Priority Mail Flat Rate Box", true, false, false, 1, 3)}},
        {"STANDARD",
         {service("UPSGround", "UPS Ground", true, true, false, 2, 5),
          service("USPSGroundAdvantage", "USPS Ground Advantage", true, true, false, 2, 5)}},
        {"PICKUP", {service("LocalDelivery", "Local pickup", true, false, false, 0, 0)}},
    };
}

// Service items get "=code" appended, so headers and the empty and "-" items show as bare text and
// stand apart.
std::vector<std::string> texts(const shipping_choice& c)
{
    std::vector<std::string> out;
    for (const auto& item : c.items)
        out.push_back(item.text.utf8_string() + (item.is_service ? "=" + item.code.utf8_string() : ""));
    return out;
}

// The eBay details of the shared fixtures as the stored setting.
struct stored_details {
    // Declared as a member so the temporary home exists before the constructor body writes
    // settings into it.
    testing_support::temp_home home;
    stored_details()
    {
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        set_store(testing_support::ebay_reply("trading/GetStore.xml"));
    }
};

}

// The day window is appended only when both the minimum and the maximum are nonzero.
TEST(ShippingChoice, ServiceTexts)
{
    EXPECT_EQ(shipping_service_text(service("UPSGround", "UPS Ground", true, true, false, 2, 5)),
              "UPS Ground (2 to 5 business days)");
    EXPECT_EQ(shipping_service_text(service("UPSGround", "UPS Ground", true, true, false, 0, 5)), "UPS Ground");
    EXPECT_EQ(shipping_service_text(service("UPSGround", "UPS Ground", true, true, false, 2, 0)), "UPS Ground");
}

// Categories appear in name order, each as a header with its services indented two spaces, and the
// empty and "-" items come first when requested.
TEST(ShippingChoice, ItemsOfOneKindUnderTheirCategories)
{
    const auto services = sample_services();
    const auto flat = shipping_choice_items(services, "", true, false, true, true);
    EXPECT_EQ(texts(flat), (std::vector<std::string>{
                               "",
                               "-",
                               "EXPEDITED",
                               "  USPS Priority Mail (1 to 3 business days)=USPSPriority",
                               "  USPS Priority Mail Flat Rate Box (1 to 3 business days)=USPSPriorityFlatRateBox",
                               "PICKUP",
                               "  Local pickup=LocalDelivery",
                               "STANDARD",
                               "  UPS Ground (2 to 5 business days)=UPSGround",
                               "  USPS Ground Advantage (2 to 5 business days)=USPSGroundAdvantage",
                           }));
    EXPECT_EQ(flat.selection, 0);   // the empty item

    // The calculated list drops the flat-only services, and PICKUP, left with no service, loses
    // its header too; with nothing extra in front, the first service at index 1 is selected.
    const auto calculated = shipping_choice_items(services, "", false, false, false, false);
    EXPECT_EQ(texts(calculated), (std::vector<std::string>{
                                     "EXPEDITED",
                                     "  USPS Priority Mail (1 to 3 business days)=USPSPriority",
                                     "STANDARD",
                                     "  UPS Ground (2 to 5 business days)=UPSGround",
                                     "  USPS Ground Advantage (2 to 5 business days)=USPSGroundAdvantage",
                                 }));
    EXPECT_EQ(calculated.selection, 1);   // the first service

    // International services sit in "NONE", offered first and without a header.
    const auto international = shipping_choice_items(services, "", false, true, true, false);
    EXPECT_EQ(texts(international),
              (std::vector<std::string>{
                  "-", "USPS Priority Mail International (6 to 10 business days)=USPSPriorityMailInternational"}));
}

TEST(ShippingChoice, EarlierChoiceIsFoundAgain)
{
    const auto services = sample_services();
    // Calculated domestic services: 0 EXPEDITED, 1 USPS Priority Mail, 2 STANDARD,
    // 3 UPS Ground, 4 USPS Ground Advantage; one more in front with "-".
    const struct {
        const char* previous;
        bool add_dash;
        int selection;
    } rows[] = {
        {"UPS Ground (2 to 5 business days)", false, 3},
        {"UPS Ground (1 to 9 business days)", false, 3},   // only the text before '(' counts
        {"UPSGround", false, 3},                           // a service code
        {"UPSGround", true, 4},
        {"USPS Priority Mail (1 to 3 business days)", false, 1},
        {"Local pickup", false, 1},                        // not offered here: the first service
        {"Unknown service", true, 0},                      // the "-" item
        {"", false, 1},
    };
    // The "-" item shifts every index by one, so UPS Ground is 3 without it and 4 with it; an
    // unknown name falls back to "-" when present, or to the first service otherwise.
    for (const auto& r : rows)
        EXPECT_EQ(shipping_choice_items(services, r.previous, false, false, r.add_dash, false).selection, r.selection)
            << r.previous << " " << r.add_dash;
}

// Leading spaces are trimmed, a code or a bare description is accepted, and a category name yields
// its first service; a day window that differs from the stored one, a code not valid for selling,
// or an empty text gives an empty code.
TEST(ShippingChoice, LookupOfCodes)
{
    stored_details details;
    const struct {
        const char* text;
        const char* code;
    } rows[] = {
        {"UPS Ground (1 to 5 business days)", "UPSGround"},
        {"  UPS Ground (1 to 5 business days)", "UPSGround"},
        {"UPS Ground", "UPSGround"},
        {"UPSGround", "UPSGround"},
        {"STANDARD", "USPSGroundAdvantage"},   // a category: its first service
        {"  NONE", "USPSPriorityMailInternational"},
        {"Local pickup", "LocalDelivery"},
        {"USPSFirstClass", ""},                // not valid for selling
        {"UPS Ground (2 to 5 business days)", ""},
        {"Nothing like it", ""},
        {"", ""},
    };
    // Read once from the stored details, so that the overload taking a list can be checked against
    // the one that reads the settings itself.
    const shipping_services services = read_shipping_services();
    for (const auto& r : rows) {
        EXPECT_EQ(find_shipping_service(r.text), r.code) << '"' << r.text << '"';
        EXPECT_EQ(find_shipping_service(services, r.text), r.code) << '"' << r.text << '"';
    }
}

// The store path is turned into its ID through the stored store reply, and service texts and codes
// become codes, while an unknown service becomes an empty code but keeps its place.
TEST(ApplyPartTemplate, CopiesCategoriesShippingAndPackage)
{
    stored_details details;
    part p;
    p.category = "177945";
    p.store_category = "Brakes > Calipers";
    p.domestic.flat = false;
    p.domestic.discount_profile = "42";
    p.domestic.options = {{12.5_usd, "  UPS Ground (1 to 5 business days)", {}, {}},
                          {3_usd, "USPSPriority", 1.5_usd, {}},
                          {1_usd, "Sent by pigeon", {}, {}}};
    p.international.options = {{45_usd, "USPS Priority Mail International (6 to 10 business days)", {}, {"CA", "MX"}}};
    p.weight_major = 3;
    p.weight_minor = 4;
    p.length = 10;
    p.width = 8;
    p.depth = 6;

    ebay::item it;
    it.international.options = {{9_usd, "Before", {}, {}}};
    apply_part_template(p, it);
    EXPECT_EQ(it.category_id, "177945");
    EXPECT_EQ(it.store_category_id, "41207429010");
    EXPECT_FALSE(it.domestic.flat);
    EXPECT_EQ(it.domestic.discount_profile, "42");
    ASSERT_EQ(it.domestic.options.size(), 3u);
    EXPECT_EQ(it.domestic.options[0].service, "UPSGround");
    EXPECT_EQ(it.domestic.options[0].rate, 12.5_usd);
    EXPECT_EQ(it.domestic.options[1].service, "USPSPriority");
    EXPECT_EQ(it.domestic.options[1].surcharge, 1.5_usd);
    EXPECT_EQ(it.domestic.options[2].service, "");
    ASSERT_EQ(it.international.options.size(), 1u);
    EXPECT_EQ(it.international.options[0].service, "USPSPriorityMailInternational");
    EXPECT_EQ(it.international.options[0].locations, (std::set<wxString>{"CA", "MX"}));
    EXPECT_EQ(it.weight_major, 3);
    EXPECT_EQ(it.weight_minor, 4);
    EXPECT_EQ(it.length, 10);
    EXPECT_EQ(it.width, 8);
    EXPECT_EQ(it.depth, 6);

    // A store category that is not a path of the store goes as it is.
    p.store_category = "41207436010";
    // A value that matches no store path is copied unchanged.
    apply_part_template(p, it);
    EXPECT_EQ(it.store_category_id, "41207436010");

    // Without international shipping the item keeps its own block.
    write_registry_dword("No International Shipping", 1);
    ebay::item other;
    other.international.options = {{9_usd, "Before", {}, {}}};
    apply_part_template(p, other);
    ASSERT_EQ(other.international.options.size(), 1u);
    EXPECT_EQ(other.international.options[0].service, "Before");
    EXPECT_EQ(other.domestic.options.size(), 3u);
}
