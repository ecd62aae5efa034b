/*
 * Checks the XML that ebay::item_xml writes for an item. Each test builds an ebay::item, renders
 * it and parses the text back with pugixml. The helpers below return the parsed Item element, its
 * child element names in order, the text at an XPath, or a match count. One test compares a fully
 * populated item with a golden file after masking the UUID, which changes on every call. The other
 * tests pin element order, defaults, which optional blocks appear, the shipping and return rules,
 * the sorting of compatibility entries and specifics, and the escaping of every text field.
 */
#include "ebay/item.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <regex>

namespace {

// Holds the document next to the node taken from it, because a pugi::xml_node only points into its
// xml_document and would dangle once the document is freed.
struct parsed {
    pugi::xml_document doc;
    pugi::xml_node item;
};

std::unique_ptr<parsed> parse(const ebay::item& it)
{
    auto p = std::make_unique<parsed>();
    std::string xml = ebay::item_xml(it);
    auto ok = p->doc.load_string(xml.c_str());
    EXPECT_TRUE(ok) << ok.description() << "\n" << xml;
    p->item = p->doc.child("Item");
    return p;
}

// Returns element children only, in document order. Text, comments and other node kinds are
// skipped, so whitespace between elements never disturbs an order check.
std::vector<std::string> child_names(pugi::xml_node node)
{
    std::vector<std::string> names;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element)
            names.push_back(c.name());
    return names;
}

std::string text(pugi::xml_node node, const char* path)
{
    pugi::xpath_node n = node.select_node(path);
    return n ? n.node().text().get() : "<none>";
}

// Counts the nodes the XPath selects. The tests use it to assert that an optional element is
// written exactly once or not at all.
size_t count(pugi::xml_node node, const char* path)
{
    return node.select_nodes(path).size();
}

// Builds a shipping option with no locations. The surcharge is a default-constructed money unless
// one is given.
shippingoption option(const char* service, money rate, money surcharge = {})
{
    shippingoption o;
    o.service = service;
    o.rate = rate;
    o.surcharge = surcharge;
    return o;
}

// Replaces a UUID element that holds exactly 32 lowercase hex digits with a fixed marker, so two
// renderings can be compared. A UUID in any other form is left in place and makes such a
// comparison fail.
std::string mask_uuid(std::string xml)
{
    return std::regex_replace(xml, std::regex("<UUID>[0-9a-f]{32}</UUID>"), "<UUID>MASKED</UUID>");
}

// An item with every field set, so that every optional element is written.
ebay::item full_item()
{
    // Many strings here carry &, <, > or quotes, so the golden file also pins how each field is
    // escaped.
    ebay::item it;
    it.title = "Honda VTX1300 Rear Fender & \"Chrome\" <Trim>";
    it.subtitle = "OEM 2004-2008 – tested";
    it.description = "<p>Good & clean</p>";
    it.pictures = {"https://i.ebayimg.com/a.jpg?set_id=1&x=2", "https://i.ebayimg.com/b.jpg"};
    it.video_id = "8d3f0a6c1e2b4f7aa95c3e1d07b6f214";
    it.country = "US";
    it.postal_code = "97230<";
    it.category_id = "35583";
    it.store_category_id = "38861437010";
    it.store_category2_id = "2&2";
    it.paypal_email = "seller+x&y@example.com";
    it.domestic.flat = false;
    it.domestic.discount_profile = "7409116013&";
    // As DomesticOptions shows, the option with an empty service is dropped and the remaining two
    // are numbered from 1.
    it.domestic.options = {option("", 1_usd), option("UPSGround", 0_usd, 4.5_usd), option("USPSPriority", 0_usd)};
    it.international.flat = true;
    it.international.discount_profile = "55";
    shippingoption world = option("USPSPriorityMailInternational", 89_usd);
    shippingoption some = option("UPSWorldwideExpedited", 120.5_usd);
    some.locations = {"US", "CA", "A&B"};
    it.international.options = {world, some};
    it.handling = 2.5;
    it.start_price = 9.99;
    it.price = 45.5;
    it.best_offer = true;
    it.quantity = 2;
    it.duration = 10;
    it.dispatch = 2;
    it.returns_days = 60;
    it.returns_buyer_pays = false;
    it.intl_returns_days = 0;
    it.stock_number = 1042;
    it.payment_instructions = "Pay within 3 days <please>";
    it.return_description = "Returns & refunds";
    it.restocking_fee = 15;
    it.weight_major = 4;
    it.weight_minor = 8;
    it.width = 10;
    it.length = 20;
    it.depth = 5;
    it.local_pickup = true;
    it.auto_pay = true;
    it.credit_cards = true;
    it.global_shipping = true;
    it.ship_worldwide = true;
    it.sku = "PW-1042&<>";
    it.condition_description = "Light scuffs & marks";
    it.condition_id = 3000;
    // The years are given out of order, and the submodel is empty here. The writer emits one
    // Compatibility per year in ascending order and leaves out the Submodel pair for an empty
    // submodel.
    it.compatibility["Honda"]["VTX1300"][""] = {2005, 2004};
    it.compatibility["Honda"]["VTX1300"]["R&S"] = {2006};
    it.compatibility["A&B"]["<M>"]["S"] = {1999};
    it.schedule_time = 1700000000;
    it.specifics["Brand"] = {"Honda"};
    it.specifics["Placement on Vehicle"] = {"Rear", "Left & Right"};
    // A specific with no values is still written, as a Name without any Value.
    it.specifics["Empty"] = {};
    it.upc = "0123<456>";
    return it;
}

}

TEST(ItemXml, FullyPopulatedItemMatchesGoldenFile)
{
    // The golden file is read before the optional rewrite below, so a run that updates it still
    // compares against the previous content and reports the difference once.
    std::string golden = testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/ebay/item_full.xml");
    std::string xml = mask_uuid(ebay::item_xml(full_item()));
    // Only a value whose first character is '1' triggers the rewrite. The file is written with a
    // trailing newline, which item_xml does not emit.
    if (const char* update = std::getenv("PARTWRIGHT_UPDATE_GOLDEN"); update && *update == '1')
        testing_support::write_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/ebay/item_full.xml", xml + "\n");
    // Stops here when the golden file came back empty, rather than reporting a diff against
    // nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(xml + "\n", golden);
}

TEST(ItemXml, ElementOrderOfAPlainItem)
{
    ebay::item it;
    it.title = "Part";
    auto p = parse(it);
    // Only a title is set, so this is the minimal element sequence. SubTitle, Storefront,
    // ItemSpecifics and the other optional blocks are absent.
    std::vector<std::string> expected = {
        "Title",          "Description",     "PrimaryCategory", "ListingType",        "StartPrice",
        "ConditionID",    "CategoryMappingAllowed", "Country",   "Currency",           "DispatchTimeMax",
        "PaymentMethods", "PayPalEmailAddress", "PostalCode",  "Quantity",
        "ReturnPolicy",   "PictureDetails",  "ShippingDetails", "ListingDuration",    "Site",
        "UUID"};
    EXPECT_EQ(child_names(p->item), expected);
    // A label goes between the postal code and the quantity.
    it.sku = "B1 7";
    // A new parse of the same item. The earlier p keeps its own document, so both results can be
    // inspected.
    auto labelled = parse(it);
    // Index 12 is PostalCode and index 13 is Quantity, so inserting at 13 places SKU between them.
    expected.insert(expected.begin() + 13, "SKU");
    EXPECT_EQ(child_names(labelled->item), expected);
    // Defaults: used, three days, thirty-day returns paid by the buyer.
    EXPECT_EQ(text(p->item, "ConditionID"), "3000");
    EXPECT_EQ(text(p->item, "DispatchTimeMax"), "3");
    EXPECT_EQ(text(p->item, "Quantity"), "1");
    // With returns_days left at its default, all eight options appear: the four domestic ones,
    // then the four international ones in the same pattern.
    EXPECT_EQ(child_names(p->item.child("ReturnPolicy")),
              (std::vector<std::string>{"ReturnsAcceptedOption", "ReturnsWithinOption", "ShippingCostPaidByOption",
                                        "RefundOption", "InternationalReturnsAcceptedOption",
                                        "InternationalReturnsWithinOption", "InternationalShippingCostPaidByOption",
                                        "InternationalRefundOption"}));
    EXPECT_EQ(text(p->item, "ReturnPolicy/ShippingCostPaidByOption"), "Buyer");
    EXPECT_EQ(text(p->item, "ShippingDetails/GlobalShipping"), "true");
    EXPECT_EQ(text(p->item, "ShippingDetails/ShippingType"), "Flat");
    // Flat shipping on both sides means no CalculatedShippingRate block is written.
    EXPECT_EQ(count(p->item, "ShippingDetails/CalculatedShippingRate"), 0u);
}

TEST(ItemXml, FieldsLeftUnsetStartAtFalseAndZero)
{
    ebay::item it;
    // These defaults are what lets the writer leave out BestOfferDetails and
    // RestockingFeeValueOption for an untouched item.
    EXPECT_FALSE(it.best_offer);
    EXPECT_EQ(it.stock_number, 0);
    EXPECT_EQ(it.restocking_fee, 0u);
    EXPECT_TRUE(it.domestic.flat);
    EXPECT_TRUE(it.international.flat);
    auto p = parse(it);
    EXPECT_EQ(count(p->item, "BestOfferDetails"), 0u);
    EXPECT_EQ(count(p->item, "ReturnPolicy/RestockingFeeValueOption"), 0u);
}

TEST(ItemXml, FormatAndPrice)
{
    // A non-zero start_price makes an auction ("Chinese"). Its StartPrice comes from start_price,
    // and BuyItNowPrice comes from price only when price is non-zero. Otherwise the listing is
    // fixed-price and StartPrice is the price. Duration 0 means GTC for fixed price and Days_7 for
    // an auction, and any other n gives Days_n. Prices print with no trailing zeros or exponent,
    // so 1000000 becomes "1000000".
    struct {
        double start_price, price;
        int duration;
        const char *type, *start, *buy_it_now, *listing_duration;
    } cases[] = {
        {0, 45.5, 0, "FixedPriceItem", "45.5", "<none>", "GTC"},
        {9.99, 45.5, 0, "Chinese", "9.99", "45.5", "Days_7"},
        {9.99, 0, 0, "Chinese", "9.99", "<none>", "Days_7"},
        {0, 12345.67, 30, "FixedPriceItem", "12345.67", "<none>", "Days_30"},
        {0, 1000000, 0, "FixedPriceItem", "1000000", "<none>", "GTC"},
        {1, 1000000.5, 3, "Chinese", "1", "1000000.5", "Days_3"},
    };
    for (const auto& c : cases) {
        ebay::item it;
        it.start_price = c.start_price;
        it.price = c.price;
        it.duration = c.duration;
        auto p = parse(it);
        SCOPED_TRACE(c.price);
        EXPECT_EQ(text(p->item, "ListingType"), c.type);
        EXPECT_EQ(text(p->item, "StartPrice"), c.start);
        EXPECT_EQ(text(p->item, "BuyItNowPrice"), c.buy_it_now);
        EXPECT_EQ(text(p->item, "ListingDuration"), c.listing_duration);
    }
}

TEST(ItemXml, ConditionDescriptionOnlyOutsideNewConditions)
{
    // ConditionDescription is left out for IDs 1000 through 1499 and for an empty description. The
    // rows 999 and 1500 sit on each side of that range. ConditionID itself is written in every
    // case.
    struct {
        unsigned condition;
        const char* description;
        bool written;
    } cases[] = {
        {1000, "scuffed", false}, {1499, "scuffed", false}, {999, "scuffed", true},
        {1500, "scuffed", true},  {3000, "scuffed", true},  {3000, "", false},
    };
    for (const auto& c : cases) {
        ebay::item it;
        it.condition_id = c.condition;
        it.condition_description = c.description;
        auto p = parse(it);
        EXPECT_EQ(count(p->item, "ConditionDescription"), c.written ? 1u : 0u) << c.condition;
        EXPECT_EQ(text(p->item, "ConditionID"), std::to_string(c.condition));
    }
}

TEST(ItemXml, ReturnsNotAccepted)
{
    ebay::item it;
    // With zero domestic days, only ReturnsAcceptedOption remains of the domestic group. The
    // international options still appear because intl_returns_days is 14, and clearing
    // intl_returns_buyer_pays makes the payer Seller.
    it.returns_days = 0;
    it.intl_returns_days = 14;
    it.intl_returns_buyer_pays = false;
    auto p = parse(it);
    EXPECT_EQ(child_names(p->item.child("ReturnPolicy")),
              (std::vector<std::string>{"ReturnsAcceptedOption", "InternationalReturnsAcceptedOption",
                                        "InternationalReturnsWithinOption", "InternationalShippingCostPaidByOption",
                                        "InternationalRefundOption"}));
    EXPECT_EQ(text(p->item, "ReturnPolicy/ReturnsAcceptedOption"), "ReturnsNotAccepted");
    EXPECT_EQ(text(p->item, "ReturnPolicy/InternationalReturnsWithinOption"), "Days_14");
    EXPECT_EQ(text(p->item, "ReturnPolicy/InternationalShippingCostPaidByOption"), "Seller");
}

TEST(ItemXml, ShippingTypeAndCalculatedRate)
{
    // ShippingType combines the two flat flags, and a calculated side on either half adds
    // CalculatedShippingRate. A side's handling-cost element is written only when that side is
    // calculated and handling is non-zero. The last row has handling 0, so neither element appears
    // although the block does.
    struct {
        bool domestic_flat, international_flat;
        double handling;
        const char* type;
        bool rate_block;
        size_t domestic_handling, international_handling;
    } cases[] = {
        {true, true, 5, "Flat", false, 0, 0},
        {false, false, 5, "Calculated", true, 1, 1},
        {false, true, 5, "CalculatedDomesticFlatInternational", true, 1, 0},
        {true, false, 5, "FlatDomesticCalculatedInternational", true, 0, 1},
        {false, true, 0, "CalculatedDomesticFlatInternational", true, 0, 0},
    };
    for (const auto& c : cases) {
        ebay::item it;
        it.domestic.flat = c.domestic_flat;
        it.international.flat = c.international_flat;
        it.handling = c.handling;
        it.postal_code = "43215";
        it.weight_major = 3;
        it.width = 7;
        it.domestic.options = {option("UPSGround", 12.5_usd)};
        it.international.options = {option("USPSPriorityMailInternational", 40_usd)};
        auto p = parse(it);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(text(p->item, "ShippingDetails/ShippingType"), c.type);
        pugi::xml_node rate = p->item.child("ShippingDetails").child("CalculatedShippingRate");
        EXPECT_EQ(bool(rate), c.rate_block);
        if (rate) {
            // The package fields always come in this order, followed by the handling costs that
            // apply.
            std::vector<std::string> names = {"OriginatingPostalCode", "PackageDepth", "PackageLength",
                                              "PackageWidth", "WeightMajor", "WeightMinor"};
            if (c.domestic_handling)
                names.push_back("PackagingHandlingCosts");
            if (c.international_handling)
                names.push_back("InternationalPackagingHandlingCosts");
            EXPECT_EQ(child_names(rate), names);
            EXPECT_EQ(text(rate, "OriginatingPostalCode"), "43215");
            EXPECT_EQ(text(rate, "WeightMajor"), "3");
            EXPECT_EQ(text(rate, "PackageWidth"), "7");
        }
        // Costs only for flat blocks.
        EXPECT_EQ(count(p->item, "ShippingDetails/ShippingServiceOptions/ShippingServiceCost"),
                  c.domestic_flat ? 1u : 0u);
        EXPECT_EQ(count(p->item, "ShippingDetails/InternationalShippingServiceOption/ShippingServiceCost"),
                  c.international_flat ? 1u : 0u);
    }
}

TEST(ItemXml, DomesticOptions)
{
    ebay::item it;
    it.domestic.flat = false;
    // The empty-service option is dropped. UPSGround at rate 0 becomes priority 1 and carries
    // FreeShipping and its 2.25 surcharge. USPSPriority, also at rate 0, gets priority 2 and no
    // FreeShipping. Being calculated, neither option carries a ShippingServiceCost.
    it.domestic.options = {option("", 3_usd), option("UPSGround", 0_usd, 2.25_usd), option("USPSPriority", 0_usd)};
    auto p = parse(it);
    auto options = p->item.select_nodes("ShippingDetails/ShippingServiceOptions");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(child_names(options[0].node()),
              (std::vector<std::string>{"ShippingServicePriority", "ShippingService", "FreeShipping",
                                        "ShippingSurcharge"}));
    EXPECT_EQ(text(options[0].node(), "ShippingServicePriority"), "1");
    EXPECT_EQ(text(options[0].node(), "ShippingSurcharge"), "2.25");
    EXPECT_EQ(child_names(options[1].node()),
              (std::vector<std::string>{"ShippingServicePriority", "ShippingService"}));
    EXPECT_EQ(text(options[1].node(), "ShippingServicePriority"), "2");
    EXPECT_EQ(text(options[1].node(), "ShippingService"), "USPSPriority");

    // A calculated first option that costs something gets no free shipping.
    it.domestic.options = {option("UPSGround", 5_usd)};
    p = parse(it);
    EXPECT_EQ(count(p->item, "ShippingDetails/ShippingServiceOptions/FreeShipping"), 0u);
}

TEST(ItemXml, AdditionalCostAndLocalPickup)
{
    // ShippingServiceAdditionalCost, always "0", is written for each flat option only when the
    // quantity is above 1. The LocalDelivery pickup option is added only when domestic shipping is
    // flat.
    struct {
        bool flat;
        unsigned quantity;
        bool pickup;
        size_t additional, pickup_options;
    } cases[] = {
        {true, 1, false, 0, 0}, {true, 2, false, 2, 0}, {false, 2, false, 0, 0},
        {true, 1, true, 0, 1},  {false, 1, true, 0, 0},
    };
    for (const auto& c : cases) {
        ebay::item it;
        it.domestic.flat = c.flat;
        it.quantity = c.quantity;
        it.local_pickup = c.pickup;
        it.domestic.options = {option("UPSGround", 12.5_usd), option("USPSPriority", 19.99_usd)};
        auto p = parse(it);
        SCOPED_TRACE(testing::Message() << c.flat << c.quantity << c.pickup);
        auto additional = p->item.select_nodes("ShippingDetails/ShippingServiceOptions/ShippingServiceAdditionalCost");
        EXPECT_EQ(additional.size(), c.additional);
        for (const auto& a : additional)
            EXPECT_STREQ(a.node().text().get(), "0");
        auto pickup = p->item.select_nodes("ShippingDetails/ShippingServiceOptions[ShippingService='LocalDelivery']");
        EXPECT_EQ(pickup.size(), c.pickup_options);
        if (c.pickup_options) {
            // First, free, without priority or cost.
            EXPECT_EQ(child_names(pickup[0].node()), (std::vector<std::string>{"ShippingService", "FreeShipping"}));
            // The pickup option must be the first ShippingServiceOptions in the document.
            EXPECT_EQ(p->item.select_node("ShippingDetails/ShippingServiceOptions").node(), pickup[0].node());
        }
        // Pickup takes no priority number, so the paid options keep priorities 1 and 2 and the
        // second still costs 19.99.
        if (c.flat) {
            EXPECT_EQ(text(p->item, "ShippingDetails/ShippingServiceOptions[ShippingServicePriority='2']/ShippingServiceCost"),
                      "19.99");
        }
    }
}

TEST(ItemXml, InternationalOptions)
{
    ebay::item it;
    it.international.flat = true;
    shippingoption listed = option("UPSWorldwide", 60_usd);
    listed.locations = {"US", "CA"};
    // The empty service is dropped again and the rest are numbered 1 and 2. An option without
    // locations ships to "Worldwide", and listed locations are written sorted, so US, CA becomes
    // CA, US. The child list of the first option shows that neither the 9 surcharge nor an
    // additional cost is written for international options, even at quantity 3.
    it.international.options = {option("", 1_usd), option("USPSPriorityMailInternational", 40_usd, 9_usd), listed};
    it.quantity = 3;
    auto p = parse(it);
    auto options = p->item.select_nodes("ShippingDetails/InternationalShippingServiceOption");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(child_names(options[0].node()),
              (std::vector<std::string>{"ShippingServicePriority", "ShippingService", "ShipToLocation",
                                        "ShippingServiceCost"}));
    EXPECT_EQ(text(options[0].node(), "ShipToLocation"), "Worldwide");
    EXPECT_EQ(text(options[0].node(), "ShippingServicePriority"), "1");
    auto locations = options[1].node().select_nodes("ShipToLocation");
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_STREQ(locations[0].node().text().get(), "CA");
    EXPECT_STREQ(locations[1].node().text().get(), "US");
    EXPECT_EQ(text(options[1].node(), "ShippingServicePriority"), "2");
    EXPECT_EQ(text(options[1].node(), "ShippingServiceCost"), "60");
}

TEST(ItemXml, Compatibility)
{
    ebay::item it;
    // Two years give two Compatibility entries, with 2007 first. Each entry lists Year, Make and
    // Model in that order and adds Submodel fourth only when it is non-empty.
    it.compatibility["Honda"]["CBR600RR"][""] = {2008, 2007};
    auto p = parse(it);
    auto list = p->item.select_nodes("ItemCompatibilityList/Compatibility");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(text(list[0].node(), "NameValueList[1]/Name"), "Year");
    EXPECT_EQ(text(list[0].node(), "NameValueList[1]/Value"), "2007");
    EXPECT_EQ(text(list[1].node(), "NameValueList[1]/Value"), "2008");
    EXPECT_EQ(text(list[0].node(), "NameValueList[2]/Value"), "Honda");
    EXPECT_EQ(text(list[0].node(), "NameValueList[3]/Value"), "CBR600RR");
    EXPECT_EQ(count(list[0].node(), "NameValueList"), 3u);

    // After these additions there are four entries. BMW sorts before Honda, and within Honda the
    // empty submodel's two years come before ABS, so list[3] is the ABS entry for 2009.
    it.compatibility["Honda"]["CBR600RR"]["ABS"] = {2009};
    it.compatibility["BMW"]["R1200GS"]["Adventure"] = {2010};
    p = parse(it);
    list = p->item.select_nodes("ItemCompatibilityList/Compatibility");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(text(list[0].node(), "NameValueList[2]/Value"), "BMW");
    EXPECT_EQ(text(list[0].node(), "NameValueList[4]/Name"), "Submodel");
    EXPECT_EQ(text(list[3].node(), "NameValueList[4]/Value"), "ABS");
}

TEST(ItemXml, Specifics)
{
    ebay::item it;
    // Names are sorted, so Blank comes first and Placement last. Values are sorted as well, so
    // Rear, Left is written as Left, Rear.
    it.specifics["Brand"] = {"Honda"};
    it.specifics["Placement"] = {"Rear", "Left"};
    it.specifics["Blank"] = {};
    auto p = parse(it);
    auto lists = p->item.select_nodes("ItemSpecifics/NameValueList");
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(child_names(lists[0].node()), (std::vector<std::string>{"Name"}));
    EXPECT_EQ(text(lists[0].node(), "Name"), "Blank");
    EXPECT_EQ(text(lists[2].node(), "Value[1]"), "Left");
    EXPECT_EQ(text(lists[2].node(), "Value[2]"), "Rear");
}

TEST(ItemXml, SpecificWithoutNameIsNotSent)
{
    ebay::item it;
    // A specific with an empty name is dropped, and with nothing left the whole ItemSpecifics
    // block is omitted.
    it.specifics[""] = {"nameless"};
    auto nameless = parse(it);
    EXPECT_TRUE(nameless->item.select_nodes("ItemSpecifics").empty());
    it.specifics["Brand"] = {"Honda"};
    auto p = parse(it);
    auto lists = p->item.select_nodes("ItemSpecifics/NameValueList");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(text(lists[0].node(), "Name"), "Brand");
}

TEST(ItemXml, EveryTextIsEscaped)
{
    // The string holds every XML special character, a CDATA terminator and an already-escaped
    // entity. The entity must come back as the literal text "&amp;", which holds only if each
    // field is escaped exactly once.
    const std::string nasty = "A&B <c> \"d\" 'e' ]]> &amp;";
    ebay::item it;
    it.title = it.subtitle = it.description = nasty;
    it.sku = "PW&<>1";
    it.paypal_email = it.postal_code = it.country = it.category_id = nasty;
    it.store_category_id = it.store_category2_id = nasty;
    it.condition_description = it.payment_instructions = it.return_description = nasty;
    it.upc = it.video_id = nasty;
    it.pictures = {nasty};
    it.domestic.discount_profile = it.international.discount_profile = nasty;
    // Calculated domestic shipping makes the CalculatedShippingRate block appear, so its
    // OriginatingPostalCode is checked for escaping too.
    it.domestic.flat = false;
    shippingoption o = option("S&<", 1_usd);
    o.locations = {"L&<>"};
    it.domestic.options = {o};
    it.international.options = {o};
    it.compatibility[nasty][nasty][nasty] = {2001};
    it.specifics[nasty] = {nasty};
    auto p = parse(it);
    ASSERT_TRUE(p->item);
    for (const char* path :
         {"Title", "SubTitle", "Description", "PayPalEmailAddress", "PostalCode", "Country",
          "PrimaryCategory/CategoryID", "Storefront/StoreCategoryID", "Storefront/StoreCategory2ID",
          "ConditionDescription", "ShippingDetails/PaymentInstructions", "ReturnPolicy/Description",
          "ProductListingDetails/UPC", "VideoDetails/VideoID", "PictureDetails/PictureURL",
          "ShippingDetails/ShippingDiscountProfileID", "ShippingDetails/InternationalShippingDiscountProfileID",
          "ShippingDetails/CalculatedShippingRate/OriginatingPostalCode",
          "ItemCompatibilityList/Compatibility/NameValueList[2]/Value",
          "ItemCompatibilityList/Compatibility/NameValueList[3]/Value",
          "ItemCompatibilityList/Compatibility/NameValueList[4]/Value", "ItemSpecifics/NameValueList/Name",
          "ItemSpecifics/NameValueList/Value"})
        EXPECT_EQ(text(p->item, path), nasty) << path;
    EXPECT_EQ(text(p->item, "SKU"), "PW&<>1");
    EXPECT_EQ(text(p->item, "ShippingDetails/ShippingServiceOptions/ShippingService"), "S&<");
    EXPECT_EQ(text(p->item, "ShippingDetails/InternationalShippingServiceOption/ShipToLocation"), "L&<>");
}

TEST(ItemXml, OptionalBlocksOnlyWhenSet)
{
    ebay::item it;
    auto p = parse(it);
    // A default item writes none of these elements.
    for (const char* absent : {"SubTitle", "BestOfferDetails", "AutoPay", "ScheduleTime", "Storefront",
                               "ConditionDescription", "ShipToLocations", "ItemCompatibilityList", "ItemSpecifics",
                               "ProductListingDetails", "VideoDetails", "ShippingDetails/PaymentInstructions",
                               "ShippingDetails/ShippingDiscountProfileID", "SKU"})
        EXPECT_EQ(count(p->item, absent), 0u) << absent;
    // Written even when empty.
    EXPECT_EQ(count(p->item, "PictureDetails"), 1u);
    EXPECT_EQ(count(p->item, "PayPalEmailAddress"), 1u);
    EXPECT_EQ(count(p->item, "PaymentMethods"), 1u);

    // global_shipping is on by default, as the plain-item test shows, and clearing it removes
    // GlobalShipping. With only the first store category set, Storefront has a single child.
    it.store_category_id = "5";
    it.schedule_time = 1700000000;
    it.global_shipping = false;
    p = parse(it);
    EXPECT_EQ(child_names(p->item.child("Storefront")), (std::vector<std::string>{"StoreCategoryID"}));
    // schedule_time counts seconds since the Unix epoch and is written as UTC in ISO 8601 form
    // with a Z suffix.
    EXPECT_EQ(text(p->item, "ScheduleTime"), "2023-11-14T22:13:20Z");
    EXPECT_EQ(count(p->item, "ShippingDetails/GlobalShipping"), 0u);
}

TEST(ItemXml, TwoCallsDifferOnlyInTheUuid)
{
    ebay::item it = full_item();
    std::string a = ebay::item_xml(it);
    std::string b = ebay::item_xml(it);
    // Each call draws a new UUID, so the raw outputs differ while the masked ones match.
    EXPECT_NE(a, b);
    EXPECT_EQ(mask_uuid(a), mask_uuid(b));
    std::smatch m;
    // The UUID must be 32 lowercase hex digits, the same form that mask_uuid relies on to mask it.
    ASSERT_TRUE(std::regex_search(a, m, std::regex("<UUID>([^<]*)</UUID>")));
    EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[0-9a-f]{32}")));
}

TEST(ItemXml, CopyKeepsEveryField)
{
    ebay::item a = full_item();
    a.fees["InsertionFee"] = 0.35_usd;
    a.item_id = "1";
    a.view_url = "u";
    a.listing_status = "Active";
    a.picture_files.push_back("/tmp/a.jpg");
    a.video_file = "/tmp/v.mp4";
    // Fields that item_xml does not write (fees, id, URL, status and local files) are compared one
    // by one below.
    ebay::item b(a);
    EXPECT_EQ(mask_uuid(ebay::item_xml(a)), mask_uuid(ebay::item_xml(b)));
    EXPECT_EQ(b.fees, a.fees);
    EXPECT_EQ(b.item_id, "1");
    EXPECT_EQ(b.view_url, "u");
    EXPECT_EQ(b.listing_status, "Active");
    EXPECT_EQ(b.picture_files, a.picture_files);
    EXPECT_EQ(b.video_file, a.video_file);
    EXPECT_EQ(b.stock_number, 1042);
}
