/*
 * Tests the readers of cached eBay data: locations, excluded locations and shipping services from
 * a stored GeteBayDetails reply, category mappings, the category tree file, under_category_6747
 * and condition parsing. Each test makes a temp_home first, so whatever set_ebay_details,
 * write_registry_string and save_category_tree store stays inside that test, and the readers then
 * see only it. The helpers details, service and codes build small replies and reduce results to
 * service codes for comparison. Beyond the normal path, the tests pin three outcomes: empty
 * results when nothing is stored, runtime_error with a fixed message prefix on unreadable text,
 * and missing_element when a needed element is absent.
 */
#include "ebay/categories.h"
#include "ebay/conditions.h"
#include "ebay/ebaydetails.h"
#include "ebay/xml.h"
#include "ebaytest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ebaytest;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// Gives the content the same namespaced root and Success Ack as the fixture, so a test writes only
// the elements it is about.
std::string details(const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GeteBayDetailsResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
           "<Ack>Success</Ack>" + content + "</GeteBayDetailsResponse>";
}

// For code "D" the Description becomes "D service", which the test later checks; inner follows the
// two fixed elements, so each case adds only its flags, types, times and category.
std::string service(const std::string& code, const std::string& inner)
{
    return "<ShippingServiceDetails><Description>" + code + " service</Description><ShippingService>" + code +
           "</ShippingService>" + inner + "</ShippingServiceDetails>";
}

// Keeps the reader's order, so ElementsAre checks both which services were kept and the order they
// came in.
std::vector<std::string> codes(const std::vector<shippingservice>& services)
{
    std::vector<std::string> out;
    for (const auto& s : services)
        out.push_back(s.service.utf8_string());
    return out;
}

}

TEST(EbayDetails, ReadersOverTheFixture)
{
    // Settings and files go to a temporary home that is dropped at the end of the test, so cached
    // data never leaks between tests.
    testing_support::temp_home home;
    set_ebay_details(fixture("trading/GeteBayDetails.xml"));

    // Keyed by description with the location code as value; begin() being "Asia" shows the keys
    // are kept in sorted order.
    const auto locations = read_shipping_locations();
    EXPECT_EQ(locations.size(), 11u);
    EXPECT_EQ(locations.at("United States"), "US");
    EXPECT_EQ(locations.at("N. and S. America"), "Americas");
    EXPECT_EQ(locations.begin()->first, "Asia");

    const auto excluded = read_excluded_shipping_locations();
    // The codes under a region come back sorted, not in reply order, since ElementsAre here checks
    // order.
    EXPECT_THAT(excluded.at("Domestic Location"), ElementsAre("APO/FPO", "Alaska/Hawaii", "PO Box", "US Protectorates"));
    EXPECT_EQ(excluded.at("Africa").count("CI"), 1u);
    EXPECT_EQ(excluded.at("Africa").count("KE"), 1u);

    // Services are grouped by their ShippingCategory, each group kept in reply order.
    const auto services = read_shipping_services();
    EXPECT_THAT(codes(services.at("STANDARD")), ElementsAre("USPSGroundAdvantage", "UPSGround", "FedExHomeDelivery"));
    EXPECT_THAT(codes(services.at("EXPEDITED")), ElementsAre("USPSPriority", "USPSPriorityFlatRateBox", "UPS2ndDay"));
    EXPECT_THAT(codes(services.at("PICKUP")), ElementsAre("LocalDelivery"));
    EXPECT_THAT(codes(services.at("NONE")), ElementsAre("USPSPriorityMailInternational", "USPSFirstClassMailInternational",
                                                        "UPSWorldWideExpedited", "FedExInternationalEconomy"));
    // USPSFirstClass is not valid for selling; FreightShipping has no category.
    for (const auto& [category, list] : services)
        for (const auto& s : list)
            EXPECT_TRUE(s.service != "USPSFirstClass" && s.service != "FreightShipping") << s.service;

    // Both Flat and Calculated set their flags; the shipping times are read as whole numbers.
    const shippingservice& ground = services.at("STANDARD")[0];
    EXPECT_TRUE(ground.flat && ground.calculated);
    EXPECT_FALSE(ground.international || ground.surcharge);
    EXPECT_EQ(ground.time_min, 2);
    EXPECT_EQ(ground.time_max, 5);
    EXPECT_TRUE(services.at("STANDARD")[1].surcharge);
    // A service with no shipping times reads as 0 for both.
    const shippingservice& local = services.at("PICKUP")[0];
    EXPECT_EQ(local.time_min, 0);
    EXPECT_EQ(local.time_max, 0);
    const shippingservice& economy = services.at("NONE")[3];
    EXPECT_TRUE(economy.international && economy.flat);
    EXPECT_FALSE(economy.calculated);
    // The fixture carries the text, so a non-empty value shows it was read rather than defaulted.
    EXPECT_FALSE(get_product_identifier_unavailable_text().empty());
}

TEST(EbayDetails, ServiceRules)
{
    testing_support::temp_home home;
    // Only D passes: A has no flag, B's "True" and C's "false" are not the exact "true", and E has
    // no category. The two locations share a description.
    set_ebay_details(details(
        service("A", "<ShippingCategory>X</ShippingCategory>") +                                          // no flag
        service("B", "<ValidForSellingFlow>True</ValidForSellingFlow><ShippingCategory>X</ShippingCategory>") +
        service("C", "<ValidForSellingFlow>false</ValidForSellingFlow><ShippingCategory>X</ShippingCategory>") +
        service("D", "<ServiceType> Flat </ServiceType><ServiceType>\nCalculated</ServiceType>"
                     "<InternationalService>false</InternationalService><ValidForSellingFlow>true</ValidForSellingFlow>"
                     "<SurchargeApplicable>TRUE</SurchargeApplicable><ShippingTimeMin>3</ShippingTimeMin>"
                     "<ShippingCategory>X</ShippingCategory>") +
        service("E", "<ValidForSellingFlow>true</ValidForSellingFlow>") +                                  // no category
        "<ShippingLocationDetails><ShippingLocation>One</ShippingLocation><Description>Same</Description></ShippingLocationDetails>"
        "<ShippingLocationDetails><ShippingLocation>Two</ShippingLocation><Description>Same</Description></ShippingLocationDetails>"));
    const auto services = read_shipping_services();
    // One category only, since E, the other service with a valid flag, is dropped for lacking a
    // category rather than raising an error.
    ASSERT_EQ(services.size(), 1u);
    ASSERT_THAT(codes(services.at("X")), ElementsAre("D"));
    const shippingservice& d = services.at("X")[0];
    EXPECT_EQ(d.description, "D service");
    // The ServiceType values " Flat " and "\nCalculated" still count, so surrounding whitespace is
    // trimmed before they are compared.
    EXPECT_TRUE(d.flat);
    EXPECT_TRUE(d.calculated);
    EXPECT_TRUE(d.international);
    // "TRUE" does not count, so the comparison is case-sensitive, as for ValidForSellingFlow.
    EXPECT_FALSE(d.surcharge);
    EXPECT_EQ(d.time_min, 3);
    // With a duplicate description, the later location's code wins.
    EXPECT_EQ(read_shipping_locations().at("Same"), "Two");
    // An absent text element reads as the empty string, not as an error.
    EXPECT_EQ(get_product_identifier_unavailable_text(), "");
    // A time that is no whole number is a reply that cannot be read (once "3x" read as 3).
    set_ebay_details(details(service("F", "<ValidForSellingFlow>true</ValidForSellingFlow>"
                                          "<ShippingTimeMax>3x</ShippingTimeMax><ShippingCategory>X</ShippingCategory>")));
    // The whole read fails rather than dropping the one service.
    EXPECT_THROW(read_shipping_services(), std::runtime_error);
}

TEST(EbayDetails, EmptyBrokenAndIncompleteDetails)
{
    testing_support::temp_home home;
    // With nothing stored, every reader gives an empty result and none of them throws.
    EXPECT_TRUE(read_shipping_locations().empty());
    EXPECT_TRUE(read_excluded_shipping_locations().empty());
    EXPECT_TRUE(read_shipping_services().empty());
    EXPECT_EQ(get_product_identifier_unavailable_text(), "");

    // Cut off mid-document, so it is not well-formed XML.
    set_ebay_details("<GeteBayDetailsResponse><ShippingLocationDetails>");
    EXPECT_THROW(
        {
            try {
                read_shipping_locations();
            } catch (const std::runtime_error& e) {
                // The catch checks the message, then rethrows so EXPECT_THROW still sees the
                // runtime_error.
                EXPECT_THAT(e.what(), StartsWith("Failed to parse XML:\n"));
                throw;
            }
        },
        std::runtime_error);

    // Each record lacks an element its reader needs (the location and excluded entries lack a
    // description, and Y lacks one too), so each reader throws missing_element instead of skipping
    // the record.
    set_ebay_details(details("<ShippingLocationDetails><ShippingLocation>US</ShippingLocation></ShippingLocationDetails>"
                             "<ExcludeShippingLocationDetails><Location>PO Box</Location></ExcludeShippingLocationDetails>" +
                             service("Z", "<ValidForSellingFlow>true</ValidForSellingFlow>") +
                             "<ShippingServiceDetails><ShippingService>Y</ShippingService>"
                             "<ValidForSellingFlow>true</ValidForSellingFlow></ShippingServiceDetails>"));
    EXPECT_THROW(read_shipping_locations(), ebay::missing_element);
    EXPECT_THROW(read_excluded_shipping_locations(), ebay::missing_element);
    EXPECT_THROW(read_shipping_services(), ebay::missing_element);
}

TEST(EbayCategories, MappingsFromTheTaxonomyReplyAndTheOlderForm)
{
    testing_support::temp_home home;
    // No stored mappings give an empty map.
    EXPECT_TRUE(read_category_mappings().empty());
    write_registry_string(wxString::FromUTF8(fixture("rest/taxonomy-expired-categories.json")), "Category Mappings");
    const std::map<int, int> m = read_category_mappings();
    // The taxonomy reply maps old category ids to new ones; two old ids may share one new id, as
    // 33564 and 33565 do.
    EXPECT_EQ(m.size(), 7u);
    EXPECT_EQ(m.at(33564), 262155);
    EXPECT_EQ(m.at(33565), 262155);
    EXPECT_EQ(m.at(84151), 179762);

    // The older XML form gives the same map from the oldID and id attributes.
    write_registry_string("<GetCategoryMappingsResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack>"
                          "<CategoryMapping oldID=\"100\" id=\"200\"/><CategoryMapping oldID=\"101\" id=\"201\"/>"
                          "</GetCategoryMappingsResponse>",
                          "Category Mappings");
    EXPECT_EQ(read_category_mappings(), (std::map<int, int>{{100, 200}, {101, 201}}));
    write_registry_string("<GetCategoryMappingsResponse><CategoryMapping oldID=\"100\"/></GetCategoryMappingsResponse>",
                          "Category Mappings");
    // A mapping without its id attribute is refused with missing_element.
    EXPECT_THROW(read_category_mappings(), ebay::missing_element);
    write_registry_string(R"({"expiredCategories":[{"fromCategoryId":"1"}]})", "Category Mappings");
    // A JSON entry without toCategoryId fails too, though only std::exception is pinned here.
    EXPECT_THROW(read_category_mappings(), std::exception);
}

TEST(EbayCategories, TreeFileRoundTrip)
{
    testing_support::temp_home home;
    // No file yet: load gives an empty tree instead of throwing.
    EXPECT_TRUE(load_category_tree().empty());
    const std::string text = fixture("rest/taxonomy-subtree-6028.json");
    save_category_tree(text);
    const std::string path = home.data_dir() + "/Partwright/categories.json";
    EXPECT_EQ(category_tree_path(), path);
    // The file holds exactly the saved text, unchanged.
    EXPECT_EQ(testing_support::read_file(path), text);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The tree maps a parent id to its children, each child id mapped to its name; the root's
    // parent is 0.
    const categorytree tree = load_category_tree();
    size_t nodes = 0;
    for (const auto& [parent, children] : tree)
        nodes += children.size();
    // 31 nodes in all, counted over every parent's list of children.
    EXPECT_EQ(nodes, 31u);
    EXPECT_EQ(tree.at(0).at(6028), "Parts & Accessories");
    EXPECT_EQ(tree.at(6747).size(), 2u);
    EXPECT_EQ(tree.at(177077).at(177078), "Helmet Visors & Shields");

    // Saving again replaces the file.
    save_category_tree(R"({"categorySubtreeNode":{"category":{"categoryId":"6028","categoryName":"P"},)"
                       R"("parentCategoryTreeNodeHref":"x?category_id=0"}})");
    // The parent comes from the href's query value: "x?category_id=0" puts 6028 under parent 0.
    // The old tree is gone entirely.
    EXPECT_EQ(load_category_tree(), (categorytree{{0, {{6028, "P"}}}}));
}

TEST(EbayCategories, MalformedTreeFiles)
{
    testing_support::temp_home home;
    // These are, in turn, truncated JSON, an array, no categorySubtreeNode, no parent href, and a
    // numeric categoryId where a string is required.
    const char* bad[] = {
        "{\"categorySubtreeNode\": {",
        "[]",
        R"({"other":{}})",
        R"({"categorySubtreeNode":{"category":{"categoryId":"1","categoryName":"a"}}})",
        R"({"categorySubtreeNode":{"category":{"categoryId":1,"categoryName":"a"},"parentCategoryTreeNodeHref":"=0"}})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The file is written directly, bypassing save_category_tree, so only load_category_tree's
        // checks are tested.
        testing_support::write_file(category_tree_path(), text);
        try {
            load_category_tree();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The message names the file's path, followed by the reason on the next line.
            EXPECT_THAT(e.what(), StartsWith("Failed to read the category tree " + category_tree_path() + ":\n"));
        }
    }
}

TEST(EbayCategories, Under6747)
{
    testing_support::temp_home home;
    // No tree: only the mappings could help, and they cannot.
    write_registry_string(R"({"expiredCategories":[{"fromCategoryId":"1","toCategoryId":"50421"}]})", "Category Mappings");
    EXPECT_FALSE(under_category_6747("1"));

    save_category_tree(fixture("rest/taxonomy-subtree-6028.json"));
    // The mappings form a chain (1 to 2 to 177080), a three-step circle (7, 8, 9) and a self-map
    // (5).
    write_registry_string(R"({"expiredCategories":[
        {"fromCategoryId":"1","toCategoryId":"2"},{"fromCategoryId":"2","toCategoryId":"177080"},
        {"fromCategoryId":"7","toCategoryId":"8"},{"fromCategoryId":"8","toCategoryId":"9"},
        {"fromCategoryId":"9","toCategoryId":"7"},{"fromCategoryId":"5","toCategoryId":"5"}]})",
                          "Category Mappings");
    struct row {
        const char* id;
        bool expected;
    } const rows[] = {
        {"50421", true},     // child
        {"6749", true},      // child
        {"177077", true},    // grandchild
        {"10065", true},     // grandchild
        {"177078", false},   // great-grandchild
        {"6747", false},     // the branch itself
        {"33563", false},    // elsewhere
        {"1", true},         // maps through 2 to 177080
        {"7", false},        // 7 -> 8 -> 9 -> 7: a circle ends
        {"5", false},        // maps to itself
        {"", false},
        {"abc", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        // Only children and grandchildren of 6747 count. Mappings are followed step by step until
        // an id is found in the tree or an id repeats. Empty and non-numeric ids give false.
        EXPECT_EQ(under_category_6747(r.id), r.expected);
    }
}

TEST(EbayConditions, PoliciesGiveIdsAndNames)
{
    const auto conditions = ebay::parse_condition_values(fixture("rest/metadata-item-condition-policies-6755.json"));
    // Pairs of condition id and name, in the order of the policy reply.
    EXPECT_THAT(conditions, ElementsAre(std::pair<int, std::string>{1000, "New"},
                                        std::pair<int, std::string>{1500, "Open box"},
                                        std::pair<int, std::string>{2500, "Remanufactured"},
                                        std::pair<int, std::string>{3000, "Used"},
                                        std::pair<int, std::string>{7000, "For parts or not working"}));
    // Empty text, an error reply, and a policy without itemConditions all give an empty list; a
    // condition missing its name, or text that is not JSON, throws.
    EXPECT_TRUE(ebay::parse_condition_values("").empty());
    EXPECT_TRUE(ebay::parse_condition_values(fixture("rest/browse-search-error.json")).empty());
    EXPECT_TRUE(ebay::parse_condition_values(R"({"itemConditionPolicies":[{"categoryId":"1"}]})").empty());
    EXPECT_THROW(ebay::parse_condition_values(R"({"itemConditionPolicies":[{"itemConditions":[{"conditionId":"1"}]}]})"),
                 std::exception);
    EXPECT_THROW(ebay::parse_condition_values("<GetCategoryFeaturesResponse/>"), std::exception);
}
