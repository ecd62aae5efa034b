// Next on the listing page: the listing assembled from the page, the model,
// the part template and the settings, and the checks that stop it.
#include "core/money.h"
#include "listing/assemblelisting.h"
#include "listing/gtin.h"
#include "listing/mpnimagepost.h"
#include "listing/assemblyenv.h"

#include "core/settings.h"
#include "ebay/item.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using testing_support::assembly_env;
using testing_support::ground_services;

// Gives the values under name, or an empty set when the item has no such specific, so a missing
// specific and one without values compare alike.
std::set<std::string> values(const listing& l, const char* name)
{
    auto found = l.item.specifics.find(name);
    return found == l.item.specifics.end() ? std::set<std::string>{} : found->second;
}

}

// Each case changes a default environment and must stop with its message; the two flags show how
// far assembly got. Validators, settings, prices and shipping rates are checked before the mileage
// is written. Counts, package sizes and the domestic service are checked after it. Brand and MPN,
// the video and the pictures are checked only after the batch name and custom label are written
// and one stock number is told.
TEST(AssembleListing, StopsWithItsMessageAndKeepsWhatWasWrittenBefore)
{
    // Without a start price, the Buy It Now price is the price and must be above 0. Empty, zero,
    // negative and one-cent-over values all stop with the same range message. Text that is not a
    // plain number, with letters, an inner blank, nan or an exponent, stops as invalid instead.
    const struct {
        const char* what;
        std::function<void(assembly_env&)> change;
        const char* message;
        bool mileage_written, batch_written;
    } cases[] = {
        {"validators", [](assembly_env& e) { e.in.form.valid = false; }, "Invalid data.", false, false},
        {"paypal", [](assembly_env&) { set_my_paypal(""); },
         "PayPal is not specified. Please enter at File > Settings.", false, false},
        {"postal code", [](assembly_env&) { set_my_postal_code(""); },
         "Postal Code is not specified. Please enter at File > Settings.", false, false},
        {"empty price", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, ""); }, "Price must be more than 0 and at most 21474836.47.", false, false},
        {"zero price", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "0"); }, "Price must be more than 0 and at most 21474836.47.", false, false},
        // A price above 0: signed amounts are refused before anything is written or sent.
        {"negative price", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "-5"); }, "Price must be more than 0 and at most 21474836.47.", false, false},
        {"a cent below 0", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "-0.01"); }, "Price must be more than 0 and at most 21474836.47.", false, false},
        {"below the kept cents", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "-21474836.49"); }, "Price must be more than 0 and at most 21474836.47.",
         false, false},
        {"negative start price", [](assembly_env& e) { e.in.form.set(listing_fields::start_price, "-5"); }, "Price must be more than 0 and at most 21474836.47.",
         false, false},
        {"a start price a cent below 0", [](assembly_env& e) { e.in.form.set(listing_fields::start_price, "-0.01"); },
         "Price must be more than 0 and at most 21474836.47.", false, false},
        {"negative Buy It Now beside a start price",
         [](assembly_env& e) {
             // With a start price set, the Buy It Now price is checked under its own name and may
             // be 0, so only values below 0 stop here.
             e.in.form.set(listing_fields::start_price, "49.99");
             e.in.form.set(listing_fields::bin_price, "-5");
         },
         "BIN Price must be 0 or more and at most 21474836.47.", false, false},
        {"a Buy It Now a cent below 0 beside a start price",
         [](assembly_env& e) {
             e.in.form.set(listing_fields::start_price, "49.99");
             e.in.form.set(listing_fields::bin_price, "-0.01");
         },
         "BIN Price must be 0 or more and at most 21474836.47.", false, false},
        {"negative shipping rate", [](assembly_env& e) { e.in.shipping.domestic[0].rate = "-5"; },
         "Shipping rate must be 0 or more and at most 21474836.47.", false, false},
        {"letters", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "abc"); }, "Price is invalid.", false, false},
        {"blank inside", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "1 500"); }, "Price is invalid.", false, false},
        {"nan", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "nan"); }, "Price is invalid.", false, false},
        {"exponent", [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "3.4e38"); }, "Price is invalid.", false, false},
        {"Buy It Now beside a start price",
         [](assembly_env& e) {
             // Beside a start price, an unreadable Buy It Now text also takes the "BIN Price"
             // prefix.
             e.in.form.set(listing_fields::start_price, "49.99");
             e.in.form.set(listing_fields::bin_price, "1.2.3");
         },
         "BIN Price is invalid.", false, false},
        // Beyond what the history's whole cents hold.
        {"price beyond the kept cents",
         [](assembly_env& e) { e.in.form.set(listing_fields::bin_price, "21474836.48"); }, "Price must be more than 0 and at most 21474836.47.", false,
         false},
        {"start price beyond the kept cents",
         [](assembly_env& e) { e.in.form.set(listing_fields::start_price, "99999999"); }, "Price must be more than 0 and at most 21474836.47.", false,
         false},
        // Counts and the package are whole numbers, each refused with its own message.
        {"quantity with a unit", [](assembly_env& e) { e.in.form.set(listing_fields::quantity, "12abc"); },
         "Quantity is invalid.", true, false},
        {"quantity with a fraction", [](assembly_env& e) { e.in.form.set(listing_fields::quantity, "1.5"); },
         "Quantity is invalid.", true, false},
        {"negative quantity", [](assembly_env& e) { e.in.form.set(listing_fields::quantity, "-1"); },
         "Quantity is invalid.", true, false},
        {"pounds", [](assembly_env& e) { e.in.form.set(listing_fields::weight_major, "3 lb"); }, "Weight is invalid.",
         true, false},
        {"ounces", [](assembly_env& e) { e.in.form.set(listing_fields::weight_minor, "2.5"); }, "Weight is invalid.",
         true, false},
        {"depth", [](assembly_env& e) { e.in.form.set(listing_fields::depth, "1 500"); }, "Depth is invalid.", true,
         false},
        {"length", [](assembly_env& e) { e.in.form.set(listing_fields::length, "x"); }, "Length is invalid.", true,
         false},
        {"width", [](assembly_env& e) { e.in.form.set(listing_fields::width, "1,2345"); }, "Width is invalid.", true,
         false},
        {"no domestic service", [](assembly_env& e) { e.in.shipping.domestic[0].service = "-"; },
         "Domestic shipping service not selected.", true, false},
        {"new item without brand",
         [](assembly_env& e) {
             // A new item with an MPN but no brand still stops, though only after the batch name
             // is written.
             e.in.condition = "New";
             e.in.form.set(listing_fields::brand, "");
             e.in.form.set(listing_fields::mpn, "F-1");
         },
         "Brand and UPC/MPN are required for new items", true, true},
        {"missing video", [](assembly_env& e) { e.in.form.set(listing_fields::video, "/nonexistent/clip.mp4"); },
         "File /nonexistent/clip.mp4 does not exist.", true, true},
        {"pictures",
         [](assembly_env& e) {
             // The setting asks for 3 and the template for 5; with two pictures added, the message
             // asks for 3 more, which matches the template's 5.
             write_registry_dword("Min Pictures", 3);
             e.templ.min_pictures = 5;
             e.in.pictures.push_back("a.jpg");
             e.in.pictures.push_back("b.jpg");
         },
         "3 more pictures required.", true, true},
        {"one picture",
         [](assembly_env& e) {
             // With the setting at 1 and the template at 0, the message uses the singular
             // "picture".
             write_registry_dword("Min Pictures", 1);
             e.templ.min_pictures = 0;
         },
         "1 more picture required.", true, true},
    };
    for (const auto& c : cases) {
        assembly_env e;
        // $MAKE in the mileage shows that the value written is expanded with the model's make.
        e.in.form.set(listing_fields::mileage, "12000 $MAKE");
        c.change(e);
        listing_result r = e.run();
        ASSERT_TRUE(std::holds_alternative<listing_stop>(r)) << c.what;
        EXPECT_EQ(std::get<listing_stop>(r).message, c.message) << c.what;
        // Empty means the stop came before the value was written; the custom label "B1  7" and one
        // told number always go with the batch name.
        EXPECT_EQ(read_registry_string("Mileage"), c.mileage_written ? "12000 Honda" : "") << c.what;
        EXPECT_EQ(read_registry_string("Batch Name"), c.batch_written ? "B1" : "") << c.what;
        EXPECT_EQ(get_custom_label(), c.batch_written ? "B1  7" : "") << c.what;
        EXPECT_EQ(e.told.size(), c.batch_written ? 1u : 0u) << c.what;
    }
}

// A dollar sign and a thousands comma are accepted in a price.
TEST(AssembleListing, APriceIsReadAsMoney)
{
    assembly_env e;
    e.in.form.set(listing_fields::bin_price, "$1,500");
    EXPECT_EQ(e.item().item.price, 1500_usd);
}

// Counts drop thousands commas and surrounding blanks, and an empty box reads as 0.
TEST(AssembleListing, CountsAreReadAsWholeNumbers)
{
    assembly_env e;
    e.in.form.set(listing_fields::quantity, "1,500");
    e.in.form.set(listing_fields::weight_major, " 12 ");
    e.in.form.set(listing_fields::depth, "");
    const ebay::item it = e.item().item;
    EXPECT_EQ(it.quantity, 1500u);
    EXPECT_EQ(it.weight_major, 12);
    EXPECT_EQ(it.depth, 0);
}

// The largest price the history's whole cents hold is listed, and kept.
TEST(AssembleListing, TheLargestKeptPriceIsListed)
{
    assembly_env e;
    e.in.form.set(listing_fields::bin_price, "21474836.47");
    const listing l = e.item();
    // The form's 21474836.47 reads back from the item as 2147483647 whole cents.
    EXPECT_EQ(listing_fields::bin_price.from_item(l.item), std::optional<kept_value>(2147483647));
}

// Refusing the free-abroad question stops with an empty message rather than an error text.
TEST(AssembleListing, DecliningFreeInternationalShippingEndsSilently)
{
    assembly_env e;
    e.in.shipping.international_flat = true;
    e.in.shipping.international = {{"UPS Ground", "0", {}}};
    e.services.shipping_services_of = [] {
        shipping_services s = ground_services();
        // Marks the first offered service as international too and adds a domestic copy under
        // another name, so the chosen service is offered abroad at a rate of 0.
        s["NONE"][0].international = true;   // the same service offered abroad
        shippingservice domestic = s["NONE"][0];
        domestic.international = false;
        domestic.service = "UPSGroundDomestic";
        s["NONE"].push_back(domestic);
        return s;
    };
    e.services.confirm_free_international = [] { return false; };
    listing_result r = e.run();
    ASSERT_TRUE(std::holds_alternative<listing_stop>(r));
    EXPECT_TRUE(std::get<listing_stop>(r).message.empty());
}

TEST(AssembleListing, FillsTheItemFromPageTemplateAndSettings)
{
    assembly_env e;
    // A stored handling charge of 250 lists as 2.5 dollars.
    write_registry_dword("Handling Charge", 250);
    write_registry_dword("Schedule Time", 60);
    write_registry_string("DE", "Country");
    namespace lf = listing_fields;
    listing_form& f = e.in.form;
    // Accepted because a start price is set below.
    f.set(lf::bin_price, "0");   // a Buy It Now of 0 is accepted
    f.set(lf::start_price, "49.99");
    f.set(lf::quantity, "3");
    // Package sizes also read thousands commas: "1,200" lists as 1200.
    for (const auto& [field, text] : {std::pair{&lf::length, "1,200"}, {&lf::width, "10"}, {&lf::depth, "5"},
                                      {&lf::weight_major, "6"}, {&lf::weight_minor, "4"}})
        f.set(*field, text);
    // The 1200-character text opens the description inside a paragraph, while the condition
    // description is cut to 1000 characters.
    e.in.form.set(listing_fields::description, wxString('d', 1200));
    e.in.pictures.push_back("/tmp/a.jpg");
    e.in.vehicle_type = "Motorcycle";
    const listing l = e.item();
    const ebay::item& it = l.item;
    EXPECT_EQ(it.title, "Honda CBR600RR Front Fender");
    EXPECT_EQ(it.price, 0_usd);
    EXPECT_EQ(it.start_price, 49.99_usd);
    EXPECT_EQ(it.quantity, 3u);
    EXPECT_EQ(it.handling, 2.5_usd);
    // An unsaved "Duration" lists as the settings dialog shows it, "GTC": no
    // duration is sent, so a saved and an unsaved setting list alike.
    EXPECT_EQ(it.duration, 0);
    EXPECT_EQ(it.length, 1200);
    EXPECT_EQ(it.weight_major, 6);
    EXPECT_EQ(it.country, "DE");
    EXPECT_EQ(it.postal_code, "97201");
    EXPECT_EQ(it.paypal_email, "seller@example.com");
    EXPECT_EQ(it.schedule_time, 1060);
    EXPECT_EQ(it.condition_description.size(), 1000u);
    EXPECT_EQ(it.upc, "Does Not Apply");
    EXPECT_EQ(it.picture_files.size(), 1u);
    EXPECT_EQ(it.category_id, "33596");
    ASSERT_EQ(it.domestic.options.size(), 1u);
    EXPECT_EQ(it.domestic.options[0].service, "UPSGround");
    EXPECT_EQ(it.description.rfind("<p>" + std::string(1200, 'd') + "</p>Honda", 0), 0u);
    EXPECT_NE(it.description.find("Powered by Partwright<br>The most powerful listing tool for ebay motors."),
              std::string::npos);
    // The page's vehicle type is written onto the model as well.
    EXPECT_EQ(e.vehicle.vehicle_type, "Motorcycle");
    EXPECT_TRUE(it.compatibility.empty());   // "Add Compatibility" is off
}

TEST(AssembleListing, ItemSpecifics)
{
    assembly_env e;
    // The separators ';' and '+' in a value become ','. A specific with no name, the "Manufacturer
    // Part Name" one and one with an empty value are dropped.
    e.in.specifics = {{"Color", "4;5+6"}, {"", "nameless"}, {"Manufacturer Part Name", "Fender"}, {"Empty", ""}};
    e.in.form.set(listing_fields::brand, "");
    listing l = e.item();
    EXPECT_EQ(values(l, "Color"), (std::set<std::string>{"4,5,6"}));
    EXPECT_FALSE(l.item.specifics.count(""));
    EXPECT_FALSE(l.item.specifics.count("Manufacturer Part Name"));
    EXPECT_FALSE(l.item.specifics.count("Empty"));
    // Defaults fill the specifics the page leaves out: Type, the MPN and, with the brand box
    // empty, Brand.
    EXPECT_EQ(values(l, "Type"), (std::set<std::string>{"Front Fender"}));
    EXPECT_EQ(values(l, "Manufacturer Part Number"), (std::set<std::string>{"Does Not Apply"}));
    EXPECT_EQ(values(l, "Brand"), (std::set<std::string>{"Not Specified"}));

    // A Type from the page replaces the default.
    e.in.specifics = {{"Type", "Fairing"}};
    l = e.item();
    EXPECT_EQ(values(l, "Type"), (std::set<std::string>{"Fairing"}));
}

// The fields the item does not take as typed: where each one's text ends up,
// and what of the part template the form's fields leave standing.
TEST(AssembleListing, EachFieldEndsWhereItBelongs)
{
    namespace lf = listing_fields;
    // Each case sets up one field and checks where its text lands; check is also given the
    // environment, to read what was changed on it.
    const struct {
        const char* what;
        std::function<void(assembly_env&)> change;
        std::function<void(const assembly_env&, const listing&)> check;
    } cases[] = {
        {"the typed brand replaces the page's",
         [](assembly_env& e) {
             e.in.specifics = {{"Brand", "From the page"}};
             e.in.form.set(lf::brand, "Honda;OEM");
         },
         [](const assembly_env&, const listing& l) {
             EXPECT_EQ(values(l, "Brand"), (std::set<std::string>{"Honda,OEM"}));
         }},
        {"the typed MPN replaces the page's",
         [](assembly_env& e) {
             e.in.specifics = {{"Manufacturer Part Number", "P-1"}};
             e.in.form.set(lf::mpn, "61100+MEA");
         },
         [](const assembly_env&, const listing& l) {
             EXPECT_EQ(values(l, "Manufacturer Part Number"), (std::set<std::string>{"61100,MEA"}));
         }},
        {"the mileage is remembered before the batch name reads it",
         [](assembly_env& e) {
             // The old mileage is replaced first, so $MILEAGE in the batch name expands to the new
             // value, not to "old".
             write_registry_string("old", "Mileage");
             e.in.form.set(lf::mileage, "12000 $MAKE");
             e.in.form.set(lf::batch_name, "B $MILEAGE");
         },
         [](const assembly_env&, const listing& l) {
             EXPECT_EQ(read_registry_string("Mileage"), "12000 Honda");
             EXPECT_EQ(l.batch_name, "B 12000 Honda");
             EXPECT_EQ(read_registry_string("Batch Name"), "B 12000 Honda");
             // The SKU joins batch name, empty stock location and stock number with single blanks,
             // hence the double blank before the default number 7.
             EXPECT_EQ(l.item.sku, "B 12000 Honda  7");
         }},
        {"the stock location, expanded",
         [](assembly_env& e) { e.in.form.set(lf::stock_location, "Shelf $MAKE"); },
         [](const assembly_env&, const listing& l) { EXPECT_EQ(l.stock_location, "Shelf Honda"); }},
        {"the template's category and discount profile stay, its package goes",
         [](assembly_env& e) {
             // The form's length replaces the template's 99, while the template's weight, category
             // and discount profile stay.
             e.templ.domestic.discount_profile = "D1";
             e.templ.length = 99;
             e.templ.weight_major = 9;
             e.in.form.set(lf::length, "12");
         },
         [](const assembly_env&, const listing& l) {
             EXPECT_EQ(l.item.category_id, "33596");
             EXPECT_EQ(l.item.domestic.discount_profile, "D1");
             EXPECT_EQ(l.item.length, 12);
             EXPECT_EQ(l.item.weight_major, 9);   // the form has no Pounds box here
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        assembly_env e;
        c.change(e);
        const listing l = e.item();
        c.check(e, l);
    }
}

// Years are appended with ';' only while the MPN stays within 65 characters. "ABC" plus twelve
// 5-character years is 63, and a thirteenth would make 68. An empty MPN starts from the
// 14-character "Does Not Apply", so ten years give 64.
TEST(AssembleListing, YearsAppendedToTheMpnStayWithin65Characters)
{
    const struct {
        const char* mpn;
        const char* expected;
    } cases[] = {
        {"ABC", "ABC;2001;2002;2003;2004;2005;2006;2007;2008;2009;2010;2011;2012"},   // 63 characters
        {"", "Does Not Apply;2001;2002;2003;2004;2005;2006;2007;2008;2009;2010"},
    };
    for (const auto& c : cases) {
        assembly_env e;
        write_registry_dword("Add Compatibility", 1);
        write_registry_dword("Add Years to MPN", 1);
        // One model line from 2001 to 2020 offers twenty years, more than fit.
        e.vehicle.ranges = {modelrange{"CBR600RR", "", 2001, 2020}};
        e.in.form.set(listing_fields::mpn, c.mpn);
        const listing l = e.item();
        // The item carries the value with its ';' turned into ',' like every specific.
        std::string sent = c.expected;
        std::replace(sent.begin(), sent.end(), ';', ',');
        EXPECT_EQ(values(l, "Manufacturer Part Number"), (std::set<std::string>{sent})) << c.mpn;
        EXPECT_LE(std::string(c.expected).size(), 65u);
    }
}

// Compatibility merges the model lines with the fitment rows found for the MPN. The two CBR600RR
// ABS lines and the 2006 row give one set {2005, 2006}. The reversed 2009-to-2007 line gives no
// years, and the "--" submodel lists as empty.
TEST(AssembleListing, CompatibilityFromModelLinesAndTheMpnBox)
{
    assembly_env e;
    write_registry_dword("Add Compatibility", 1);
    e.vehicle.ranges = {modelrange{"CBR600RR", "ABS", 2005, 2006}, modelrange{"CBR600RR", "ABS", 2006, 2006},
                        modelrange{"CBR1000RR", "", 2009, 2007}, modelrange{"CB500", "--", 1999, 1999}};
    e.in.form.set(listing_fields::mpn, "61100-MEE");
    e.fitment = {fitmentrow{"Honda", "CBR600RR", "ABS", 2006, "Motorcycle"},
                 fitmentrow{"Honda", "CBR600F4i", "", 2003, "Motorcycle"}};
    listing l = e.item();
    const ebay::compatibility_map expected{
        {"Honda", {{"CBR600RR", {{"ABS", {2005, 2006}}}}, {"CBR600F4i", {{"", {2003}}}}, {"CB500", {{"", {1999}}}}}}};
    EXPECT_EQ(l.item.compatibility, expected);
    // Each MPN that was looked up is recorded in looked_up.
    EXPECT_EQ(e.looked_up, (std::set<wxString>{"61100-MEE"}));

    // Assembly: each number rewritten through the MPN entries' variations.
    e.in.specifics = {{"Assembly", "Yes"}};
    e.in.form.set(listing_fields::mpn, "a1;B2");
    mpnentry entry;
    entry.variations = {mpnvariation{"Left", "A1", "X9", "", 0}};
    e.in.mpn_entries = {entry};
    e.item();
    EXPECT_EQ(e.looked_up, (std::set<wxString>{"A1;X9", "B2"}));

    // The no-compatibility flag, or the setting off: nothing at all.
    e.looked_up.clear();
    // Either switch skips the lookups entirely, not just their result.
    e.in.no_compatibility = true;
    EXPECT_TRUE(e.item().item.compatibility.empty());
    EXPECT_TRUE(e.looked_up.empty());
    e.in.no_compatibility = false;
    write_registry_dword("Add Compatibility", 0);
    EXPECT_TRUE(e.item().item.compatibility.empty());
    EXPECT_TRUE(e.looked_up.empty());
}

TEST(AssembleListing, AssemblyNumbersKeepEscapesAndCompareCaseInsensitively)
{
    mpnentry first;
    first.variations = {mpnvariation{"Left", "A1", "", "", 0}, mpnvariation{"Right", "B2", "b0", "", 0}};
    mpnentry second;
    second.variations = {mpnvariation{"Old", "Z7", "", "", 0}};
    // "a1" matches "A1" and, with no second number, stays "A1". "B0" matches the second number
    // "b0" and gives "B2;b0". The escaped "c\;3" stays one number and loses its backslash.
    EXPECT_EQ(assembly_numbers("a1;B0;c\\;3", {first, second}), (std::set<wxString>{"A1", "B2;b0", "c;3"}));
    // With no entries, each number is kept as typed.
    EXPECT_EQ(assembly_numbers("q", {}), (std::set<wxString>{"q"}));
}

// The SKU is batch name, stock location and stock number joined by blanks. The told path
// percent-encodes the number, and stock_number takes its leading digits, or 0 when it starts with
// a letter.
TEST(AssembleListing, SkuAndTheStockNumberToldToTheServer)
{
    const struct {
        const char* batch;
        const char* location;
        const char* number;
        const char* sku;
        const char* path;
        int stock;
    } cases[] = {
        {"B1", "", "7", "B1  7", "/nextnumber?number=7", 7},
        {"", "Shelf $MAKE", "A12", "Shelf Honda A12", "/nextnumber?number=A12", 0},
        {"B1", "", "7&x=1 #", "B1  7&x=1 #", "/nextnumber?number=7%26x%3d1%20%23", 7},
    };
    for (const auto& c : cases) {
        assembly_env e;
        e.in.form.set(listing_fields::batch_name, c.batch);
        e.in.form.set(listing_fields::stock_location, c.location);
        e.in.form.set(listing_fields::stock_number, c.number);
        const listing l = e.item();
        EXPECT_EQ(l.item.sku, c.sku);
        EXPECT_EQ(get_custom_label(), c.sku);
        ASSERT_EQ(e.told.size(), 1u);
        EXPECT_EQ(e.told[0], c.path);
        EXPECT_EQ(l.item.stock_number, c.stock);
        EXPECT_EQ(l.batch_name, c.batch);
    }
}

// Without a model store category, the template takes the id behind the box's name. With one, the
// item's first id is the box text and its second is the template's.
TEST(AssembleListing, StoreCategoryAndConditionFallbacks)
{
    {
        assembly_env e;   // the model has no store category: the template takes the box's id
        e.in.form.set(listing_fields::store_category, "Fenders");
        const listing l = e.item();
        // The box's name "Fenders" resolves to "111", which is stored on the template as well.
        EXPECT_EQ(e.templ.store_category, "111");
        EXPECT_EQ(l.item.store_category_id, "111");
        EXPECT_TRUE(l.item.store_category2_id.empty());
    }
    {
        assembly_env e;   // the model has one: the box's name, or the name itself when unknown
        e.vehicle.store_category = "Honda";
        e.templ.store_category = "222";
        e.in.form.set(listing_fields::store_category, "No Such Category");
        const listing l = e.item();
        EXPECT_EQ(l.item.store_category_id, "No Such Category");
        EXPECT_EQ(l.item.store_category2_id, "222");
        // The model's store category is overwritten with the box text.
        EXPECT_EQ(e.vehicle.store_category, "No Such Category");
    }
    // Unknown condition names such as "Mint" fall back to the same id as "Used".
    const struct {
        const char* condition;
        unsigned id;
    } conditions[] = {{"Used", 3000}, {"Seller refurbished", 2500}, {"Mint", 3000}};
    for (const auto& c : conditions) {
        assembly_env e;
        e.in.condition = c.condition;
        EXPECT_EQ(e.item().item.condition_id, c.id) << c.condition;
    }
}

// For new items the UPC is the MPN only when it passes the GTIN check; a bad check digit or an
// empty MPN gives "Does not apply", which differs in case from the "Does Not Apply" of other
// items.
TEST(AssembleListing, NewItemsTakeTheGtinOrEbaysUnavailableText)
{
    const struct {
        const char* mpn;
        const char* upc;
    } cases[] = {{"036000291452", "036000291452"}, {"036000291453", "Does not apply"}, {"", "Does not apply"}};
    for (const auto& c : cases) {
        assembly_env e;
        e.needs_upc = true;
        e.in.condition = "New";
        e.in.form.set(listing_fields::mpn, c.mpn);
        const listing l = e.item();
        EXPECT_EQ(l.item.condition_id, 1000u);
        EXPECT_EQ(l.item.upc, c.upc) << c.mpn;
    }
}

// Lengths 8, 12 and 13 pass with a right check digit; a wrong check digit, a letter, 11 digits or
// an empty string fail.
TEST(Gtin, CheckDigitLengthAndDigits)
{
    const struct {
        const char* code;
        bool valid;
    } cases[] = {{"036000291452", true}, {"4006381333931", true}, {"036000291453", false},
                 {"03600029145A", false}, {"03600029145", false}, {"96385074", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_gtin(c.code), c.valid) << c.code;
}

TEST(AssembleListing, VideoThatExistsIsTaken)
{
    assembly_env e;
    const std::string video = e.home.path() + "/clip.mp4";
    testing_support::write_file(video, "x");
    e.in.form.set(listing_fields::video, wxString::FromUTF8(video));
    // An existing video file is passed on as typed.
    EXPECT_EQ(e.item().item.video_file, e.in.form.field(listing_fields::video));
}

// No fields come back without model lines or without pictures. Otherwise only the first model line
// is used, and the year given is written as text, "0" here.
TEST(MpnImagePost, FirstModelLineAndOnlyWithLinesAndPictures)
{
    model vehicle;
    vehicle.make = "Honda";
    part templ;
    templ.title = "Front Fender";
    const std::vector<wxString> pictures{"/p/1.jpg"};
    EXPECT_TRUE(mpn_image_fields(templ, vehicle, 2005, pictures).empty());   // no model lines
    vehicle.ranges = {modelrange{"CBR600RR", "ABS", 2005, 2006}, modelrange{"CBR1000RR", "", 2008, 2009}};
    EXPECT_TRUE(mpn_image_fields(templ, vehicle, 2005, {}).empty());   // no pictures
    const std::map<std::string, std::string> expected{
        {"part", "Front Fender"}, {"make", "Honda"}, {"model", "CBR600RR"}, {"submodel", "ABS"}, {"year", "0"}};
    EXPECT_EQ(mpn_image_fields(templ, vehicle, 0, pictures), expected);
}

// Back or Home while the lookups run: the assembly asks once before it
// writes anything, and stops quietly with nothing written or told.
TEST(AssembleListing, ALeftPageStopsItBeforeAnythingIsWrittenOrTold)
{
    assembly_env e;
    e.in.form.set(listing_fields::mileage, "12000");
    int asked = 0;
    e.services.proceed = [&] {
        ++asked;
        return false;
    };
    listing_result r = e.run();
    ASSERT_TRUE(std::holds_alternative<listing_stop>(r));
    // An empty message stops quietly; neither mileage, batch name, label nor told number has been
    // written.
    EXPECT_TRUE(std::get<listing_stop>(r).message.empty());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(read_registry_string("Mileage"), "");
    EXPECT_EQ(read_registry_string("Batch Name"), "");
    EXPECT_EQ(get_custom_label(), "");
    EXPECT_TRUE(e.told.empty());

    e.services.proceed = [&] {
        ++asked;
        return true;
    };
    e.item();
    // A second run asks once more, then writes and tells as usual.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(read_registry_string("Mileage"), "12000");
    EXPECT_EQ(e.told.size(), 1u);
}

// Empty parts of the label leave no blanks at its ends; an empty label is
// no SKU at all.
TEST(AssembleListing, LabelKeepsNoStrayBlanksAndAnEmptyOneIsNoSku)
{
    // Empty parts leave no blanks at the ends, but an empty location between batch and number
    // still leaves two blanks.
    const struct {
        const char *batch, *location, *number, *sku;
    } cases[] = {
        {"", "", "", ""},
        {"", "", "7", "7"},
        {"", "Shelf B", "", "Shelf B"},
        {"B1", "", "7", "B1  7"},
        {"B1", "Shelf B", "7", "B1 Shelf B 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.batch) + "|" + c.location + "|" + c.number);
        assembly_env e;
        e.in.form.set(listing_fields::batch_name, c.batch);
        e.in.form.set(listing_fields::stock_location, c.location);
        e.in.form.set(listing_fields::stock_number, c.number);
        const listing l = e.item();
        EXPECT_EQ(l.item.sku, c.sku);
        EXPECT_EQ(get_custom_label(), c.sku);
        const std::string xml = ebay::item_xml(l.item);
        // The item XML carries an SKU element only when the SKU is not empty.
        EXPECT_EQ(xml.find("<SKU>") != std::string::npos, *c.sku != '\0') << xml;
    }
}

// Without a chosen listing template the item describes itself with its
// title and the description text, never with the built-in welcome page.
TEST(AssembleListing, WithoutAChosenTemplateTheDescriptionIsTitleAndText)
{
    assembly_env e;
    // Clearing the chosen template makes the description fall back to title and text, with
    // newlines as <br> and $MAKE expanded.
    set_template("");
    e.in.form.set(listing_fields::description, "Clean fender\nno cracks on $MAKE");
    const listing l = e.item();
    const std::string& d = l.item.description;
    EXPECT_EQ(d.find("Welcome to Partwright"), std::string::npos) << d;
    EXPECT_NE(d.find("Honda CBR600RR Front Fender"), std::string::npos) << d;
    EXPECT_NE(d.find("Clean fender<br>no cracks on Honda"), std::string::npos) << d;
}
