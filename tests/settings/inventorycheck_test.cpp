// The inventory check without a window: the SKU with a stock location, the
// status of a scanned item against fake and stand-in eBay calls, the rows of
// a refill, the CSV bytes and the export file.
#include "core/settings.h"
#include "ebay/error.h"
#include "settings/inventorycheck.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// sku_with_location replaces the first run that starts at a '#' and ends before the next space, or
// appends the location after a space when there is no '#'. For example, "1042" gives "1042
// #B_123", "" gives " #B_123", "x#" gives "x#B_123", and "1042 #B_12" with "#B_1" gives "1042
// #B_1" because the whole run is replaced.
TEST(InventoryCheck, TheLocationTagGoesIntoTheSku)
{
    const struct {
        const char* sku;
        const char* location;
        const char* expected;
    } cases[] = {
        {"BATCH #A_1 1042", "#B_123", "BATCH #B_123 1042"},
        {"1042", "#B_123", "1042 #B_123"},
        {"BATCH #A_1", "#B_123", "BATCH #B_123"},
        {"", "#B_123", " #B_123"},
        {"x#", "#B_123", "x#B_123"},
        {"#A_1 #A_2 tail", "#C", "#C #A_2 tail"},          // only the first "#..." is replaced
        {"BATCH #A_1 1042", "#", "BATCH # 1042"},          // "#" alone is a location
        {"1042", "#shelf two left", "1042 #shelf two left"},
        {"1042 #B_12", "#B_1", "1042 #B_1"},               // a longer location is another one
    };
    for (const auto& c : cases) {
        const wxString location = wxString::FromUTF8(c.location);
        const wxString once = sku_with_location(wxString::FromUTF8(c.sku), location);
        EXPECT_EQ(once, wxString::FromUTF8(c.expected)) << c.sku;
        // A second scan of the item (its SKU as eBay now holds it) writes the same SKU.
        EXPECT_EQ(sku_with_location(once, location), once) << c.sku << " scanned again";
    }
    // A location tag is any text that begins with '#'.
    EXPECT_TRUE(is_location_tag("#"));
    EXPECT_FALSE(is_location_tag(""));
    EXPECT_FALSE(is_location_tag("B_1#"));
}

// calls() builds an inventory_ebay whose lookup returns answer and whose SKU change runs on_revise
// before recording (id, sku), so a throwing on_revise leaves revised empty. The lambdas capture
// this, so the fake must outlive every use of the calls it returns.
struct fake_ebay {
    ebay::item answer;
    std::function<void()> on_revise;   // throws to refuse
    std::vector<std::pair<std::string, std::string>> revised;

    inventory_ebay calls()
    {
        return {[this](const std::string&) { return answer; },
                [this](const std::string& id, const std::string& sku) {
                    if (on_revise)
                        on_revise();
                    revised.emplace_back(id, sku);
                }};
    }
};

// The SKU already carries "#A_1", so checking with any other location forces a SKU change.
ebay::item listed(const std::string& status, const std::string& sku = "CF-1 #A_1")
{
    ebay::item it;
    it.item_id = "335207641982";
    it.listing_status = status;
    it.sku = sku;
    return it;
}

// Throws an ebay::error that carries a single error code, as a refused ReviseItem would.
[[noreturn]] void refuse(int code)
{
    throw ebay::error({{code, "Refused."}}, "<ReviseItemRequest/>", "<ReviseItemResponse/>");
}

// A default item reads as "Not Found". A status other than exactly "Active" gives "Not Active"
// with no change. An empty location leaves an active item at "Active". A location gives "Updated"
// after one SKU change. A refused change maps code 21671 to "Error-too long" and any other code to
// "Error", and in both cases nothing is recorded as revised.
TEST(InventoryCheck, TheStatusFollowsEbaysAnswer)
{
    const struct {
        ebay::item answer;
        const char* location;
        std::function<void()> on_revise;
        const char* status;
        bool revised;
    } cases[] = {
        {ebay::item(), "#B_1", {}, "Not Found", false},
        {listed("Completed"), "#B_1", {}, "Not Active", false},
        {listed("active"), "", {}, "Not Active", false},   // exactly "Active" only
        {listed("Active"), "", {}, "Active", false},
        {listed("Active"), "#B_1", {}, "Updated", true},
        {listed("Active"), "#B_1", [] { refuse(21671); }, "Error-too long", false},
        {listed("Active"), "#B_1", [] { refuse(291); }, "Error", false},
    };
    for (const auto& c : cases) {
        fake_ebay fake{c.answer, c.on_revise, {}};
        EXPECT_EQ(check_item("335207641982", c.location, fake.calls()), c.status) << c.status;
        EXPECT_EQ(!fake.revised.empty(), c.revised) << c.status;
    }
    // Text after the old tag survives the change: only "#A_1" becomes "#B_1".
    fake_ebay fake{listed("Active", "CF-1 #A_1 left"), {}, {}};
    check_item("335207641982", "#B_1", fake.calls());
    EXPECT_EQ(fake.revised, (std::vector<std::pair<std::string, std::string>>{{"335207641982", "CF-1 #B_1 left"}}));
}

// Only eBay refusals become statuses. A plain runtime_error from either the lookup or the SKU
// change passes out of check_item unchanged.
TEST(InventoryCheck, OtherFailuresAreThrownForTheRowToStayProcessing)
{
    fake_ebay fake{listed("Active"), [] { throw std::runtime_error("HttpSendRequest(/ws/api.dll) failed: 7"); }, {}};
    EXPECT_THROW(check_item("335207641982", "#B_1", fake.calls()), std::runtime_error);
    inventory_ebay broken{[](const std::string&) -> ebay::item { throw std::runtime_error("not XML"); }, {}};
    EXPECT_THROW(check_item("1", "", broken), std::runtime_error);
}

// Each status maps to one of four colours. "Processing" gets its own colour, and the three "Not"
// statuses share red.
TEST(InventoryCheck, StatusColours)
{
    const wxColour blue(0, 64, 78), red(214, 86, 90), green(72, 158, 92), orange(235, 150, 101);
    EXPECT_EQ(status_colour("Processing"), blue);
    for (const char* s : {"Not Found", "Not Active", "Not Checked"})
        EXPECT_EQ(status_colour(s), red) << s;
    for (const char* s : {"Active", "Updated"})
        EXPECT_EQ(status_colour(s), green) << s;
    for (const char* s : {"Error", "Error-too long"})
        EXPECT_EQ(status_colour(s), orange) << s;
}

// record keeps one entry per item number, and a later record replaces an earlier one, so 200 goes
// from "Processing" to "Active". rows(false) gives a header row {location, "", ""} per location,
// with the empty location first and then "#B_1" and "#B_2". Items under each header are sorted as
// text, so "050" comes before "100". rows(true) drops "Active" and "Updated" items but keeps every
// header.
TEST(InventoryCheck, RefillRowsByLocationWithTheProblemFilter)
{
    inventory_results results;
    results.record("#B_2", "300", "Updated");
    results.record("", "100", "Not Found");
    results.record("#B_1", "200", "Processing");
    results.record("#B_1", "150", "Error-too long");
    results.record("#B_1", "200", "Active");   // the second scan of 200 keeps one entry
    results.record("", "050", "Active");
    using row = inventory_row;
    EXPECT_EQ(results.rows(false), (std::vector<row>{{"", "", ""},
                                                     {"", "050", "Active"},
                                                     {"", "100", "Not Found"},
                                                     {"#B_1", "", ""},
                                                     {"", "150", "Error-too long"},
                                                     {"", "200", "Active"},
                                                     {"#B_2", "", ""},
                                                     {"", "300", "Updated"}}));
    // Locations stay even when all their items are filtered out.
    EXPECT_EQ(results.rows(true), (std::vector<row>{{"", "", ""},
                                                    {"", "100", "Not Found"},
                                                    {"#B_1", "", ""},
                                                    {"", "150", "Error-too long"},
                                                    {"#B_2", "", ""}}));
}

// The output starts with the UTF-8 byte-order mark and has one line per row. A field holding a
// comma, quote, newline or carriage return is quoted, with its quotes doubled. A field starting
// with =, +, -, @, a tab, a carriage return or a space gets a leading apostrophe before any
// quoting, so "=HYPERLINK(...)" becomes quoted "'=HYPERLINK(""x"",1)". A '-' inside a field, as in
// "a-b", is left alone, and non-ASCII bytes pass through unchanged.
TEST(InventoryCheck, CsvBytesQuoteWhatWouldBreakAColumnAndDisarmFormulas)
{
    const std::vector<inventory_row> rows = {
        {"#B_123", "", ""},
        {"", "335207641982", "Updated"},
        {"#A,B", "", ""},
        {"", "say \"hi\"", "Not Found"},
        {"", "two\nlines", "Not Found"},
        {"", "=1+1", "Not Found"},
        {"", "+1", "Not Found"},
        {"", "-2", "Not Found"},
        {"", "@SUM(A1)", "Not Found"},
        {"", "=HYPERLINK(\"x\",1)", "Not Found"},
        {wxString::FromUTF8("#Lagerplatz-\xC3\xA9"), "", ""},
        {"", "", "Not Found"},
        {"", " =1+1", "\t=cmd"},
        {"", "\r@x", "\tplain"},
        {"", "a-b", " \t-3"},
    };
    EXPECT_EQ(inventory_csv(rows), "\xEF\xBB\xBF"
                                   "#B_123,,\n"
                                   ",335207641982,Updated\n"
                                   "\"#A,B\",,\n"
                                   ",\"say \"\"hi\"\"\",Not Found\n"
                                   ",\"two\nlines\",Not Found\n"
                                   ",'=1+1,Not Found\n"
                                   ",'+1,Not Found\n"
                                   ",'-2,Not Found\n"
                                   ",'@SUM(A1),Not Found\n"
                                   ",\"'=HYPERLINK(\"\"x\"\",1)\",Not Found\n"
                                   "#Lagerplatz-\xC3\xA9,,\n"
                                   ",,Not Found\n"
                                   ",' =1+1,'\t=cmd\n"
                                   ",\"'\r@x\",'\tplain\n"
                                   ",a-b,' \t-3\n");
    // No rows give the byte-order mark alone.
    EXPECT_EQ(inventory_csv({}), "\xEF\xBB\xBF");
}

// The file name uses only the date: 9:30 on 7 March 2026 gives "Inventory 2026-03-07.csv". The
// second write replaces the first, and the folder then holds exactly one entry, so no leftover
// file stays beside it.
TEST(InventoryCheck, TheExportFileIsNamedByTheDayAndReplaced)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/Documents/new";
    const std::string path = inventory_export_path(folder, wxDateTime(7, wxDateTime::Mar, 2026, 9, 30));
    EXPECT_EQ(path, folder + "/Inventory 2026-03-07.csv");
    std::string error;
    ASSERT_TRUE(write_inventory_file(path, "morning\n", &error)) << error;   // the folder is created
    ASSERT_TRUE(write_inventory_file(path, "#B_1,,\n", &error)) << error;
    EXPECT_EQ(testing_support::read_file(path), "#B_1,,\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// Each failure returns false and fills error.
TEST(InventoryCheck, AFailedWriteSaysWhyAndLeavesTheOldFile)
{
    testing_support::temp_home home;
    // A file where the folder should be: nothing can be created below it.
    testing_support::write_file(home.path() + "/Documents", "not a folder");
    std::string error;
    EXPECT_FALSE(write_inventory_file(home.path() + "/Documents/Inventory 2026-03-07.csv", "x\n", &error));
    EXPECT_FALSE(error.empty());

    // A folder in place of the file: the rename fails, the folder stays.
    const std::string taken = home.path() + "/out/Inventory 2026-03-07.csv";
    // The target is a non-empty directory. The write must fail without removing it or its
    // contents.
    std::filesystem::create_directories(taken + "/inside");
    error.clear();
    EXPECT_FALSE(write_inventory_file(taken, "x\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(taken + "/inside"));
}

// The number is percent-encoded as one path segment: space becomes %20, '/' %2F, '?' %3F and '#'
// %23, so "../" cannot leave /itm/. The base comes from the "eBay URL" setting when one is stored.
TEST(InventoryCheck, TheItemPageAddressEncodesTheNumber)
{
    testing_support::temp_home home;
    EXPECT_EQ(item_page_address("335207641982"), "https://www.ebay.com/itm/335207641982");
    EXPECT_EQ(item_page_address("12 3/../x?y#z"), "https://www.ebay.com/itm/12%203%2F..%2Fx%3Fy%23z");
    write_registry_string("http://127.0.0.1:8765", "eBay URL");
    EXPECT_EQ(item_page_address("7"), "http://127.0.0.1:8765/itm/7");
}

// The live calls against the stand-in's eBay, which knows its fixture item
// (active, SKU "CF-2291-FND-R") and an ended one.
class InventoryCheckLive : public testing::Test {
protected:
    // Points the "eBay URL" setting at the local server and stores a token whose expiry is 3600
    // past settings_now(). calls is built from the member initialisers before SetUp writes these
    // values, so the tests rely on the live calls reading the settings each time they are made.
    void SetUp() override
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("v^1.1#test-token");
        write_registry_dword("eBay Access Token Expires At", int(settings_now() + 3600));
    }
    // Reads the SKU back through the same live lookup, to see what the server now holds.
    std::string sku_on_ebay(const std::string& id) { return calls.get_item(id).sku; }

    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    inventory_ebay calls = live_inventory_ebay();
};

TEST_F(InventoryCheckLive, LookupsAndSkuChangesReachEbay)
{
    // The checks build on the server's state: each "Updated" changes the SKU that the next check
    // starts from. The tag "#" plus 40 'x' gets "Error-too long" and leaves the previous SKU in
    // place.
    const std::string active = "335207641982";
    EXPECT_EQ(check_item(active, "", calls), "Active");
    EXPECT_EQ(sku_on_ebay(active), "CF-2291-FND-R");
    EXPECT_EQ(check_item(active, "#B_123", calls), "Updated");
    EXPECT_EQ(sku_on_ebay(active), "CF-2291-FND-R #B_123");
    EXPECT_EQ(check_item(active, "#C&<1>", calls), "Updated");   // the SKU travels XML-escaped
    EXPECT_EQ(sku_on_ebay(active), "CF-2291-FND-R #C&<1>");
    EXPECT_EQ(check_item(active, "#" + wxString('x', 40), calls), "Error-too long");
    EXPECT_EQ(sku_on_ebay(active), "CF-2291-FND-R #C&<1>");

    // 335207641975 is the ended fixture item. An unknown number and an empty one both give "Not
    // Found".
    EXPECT_EQ(check_item("335207641975", "#B_1", calls), "Not Active");
    EXPECT_EQ(check_item("999000111222", "#B_1", calls), "Not Found");
    EXPECT_EQ(check_item("", "", calls), "Not Found");
}

TEST_F(InventoryCheckLive, OnlyEbaysNoSuchItemIsNotFound)
{
    // Builds a GetItemResponse with Ack Failure and a single Errors entry carrying the given code
    // and long message.
    const auto refusal = [](int code, const std::string& message) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack><Errors>"
               "<ShortMessage>Refused.</ShortMessage><LongMessage>" +
               message + "</LongMessage><ErrorCode>" + std::to_string(code) +
               "</ErrorCode><SeverityCode>Error</SeverityCode></Errors></GetItemResponse>";
    };
    const struct {
        int code;
        const char* message;
        const char* status;   // null: raised with eBay's words
    } cases[] = {
        {17, "Item \"335207641982\" is invalid, not activated, or no longer in our database.", "Not Found"},
        {518, "Your application has exceeded usage limit on this call.", nullptr},
        {931, "Auth token is invalid.", nullptr},
        {932, "Auth token is hard expired.", nullptr},
        {10007, "Internal error to the application.", nullptr},
    };
    for (const auto& c : cases) {
        // Each case scripts one reply for the API path before the check.
        standin.server().script("POST", "/ws/api.dll", {200, refusal(c.code, c.message), "text/xml", {}, 1});
        if (c.status) {
            EXPECT_EQ(check_item("335207641982", "#B_1", calls), c.status) << c.code;
            continue;
        }
        try {
            check_item("335207641982", "#B_1", calls);
            ADD_FAILURE() << c.code << " was taken for an answer";
        } catch (const ebay::error& e) {
            // Apart from code 17, each refusal is rethrown as an ebay::error that holds the code,
            // with what() reading "code: message".
            EXPECT_TRUE(e.has(unsigned(c.code)));
            EXPECT_EQ(std::string(e.what()), std::to_string(c.code) + ": " + c.message);
        }
    }
    standin.server().clear_scripts();
    // Once the scripts are cleared, the fixture answers again and shows the original SKU.
    EXPECT_EQ(sku_on_ebay("335207641982"), "CF-2291-FND-R");   // nothing was revised
}

// Replies that are no answer of eBay's: neither "Not Found" from GetItem nor
// "Updated" from ReviseItem; the check throws and the row is not checked.
TEST_F(InventoryCheckLive, AReplyThatIsNoAnswerIsNeitherNotFoundNorUpdated)
{
    testing_support::notice_recorder notices;
    const struct {
        const char* what;
        int status;
        std::string body;
    } replies[] = {
        {"HTML 503", 503, "<html><body><h1>503 Service Temporarily Unavailable</h1></body></html>"},
        {"SOAP fault", 500,
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
         "<soapenv:Fault><faultcode>Server</faultcode><faultstring>Internal error</faultstring></soapenv:Fault>"
         "</soapenv:Body></soapenv:Envelope>"},
        {"Ack Failure without Errors", 200,
         "<?xml version=\"1.0\"?><GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack>"
         "</GetItemResponse>"},
        {"another call's response", 200,
         "<?xml version=\"1.0\"?><GeteBayOfficialTimeResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
         "<Ack>Success</Ack></GeteBayOfficialTimeResponse>"},
    };
    for (const auto& r : replies) {
        // Each reply is scripted in turn. The lookup then fails, and so does the SKU change in
        // revise_only, whose lookup is fixed to an active item so that only revise_sku reaches the
        // server.
        standin.server().script("POST", "/ws/api.dll", {r.status, r.body, "text/xml", {}, -1});
        EXPECT_THROW(check_item("335207641982", "#B_1", calls), std::runtime_error) << r.what;
        // The item read well, the SKU change answered so: never "Updated".
        inventory_ebay revise_only{[](const std::string&) { return listed("Active"); }, calls.revise_sku};
        EXPECT_THROW(check_item("335207641982", "#B_1", revise_only), std::runtime_error) << r.what;
        standin.server().clear_scripts();
    }
    // A ReviseItem answer without Ack Success or Warning is no change either.
    standin.server().script("POST", "/ws/api.dll",
                            {200, "<ReviseItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack>"
                                  "<Errors><ShortMessage>w</ShortMessage><LongMessage>Only a warning.</LongMessage>"
                                  "<ErrorCode>1</ErrorCode><SeverityCode>Warning</SeverityCode></Errors></ReviseItemResponse>",
                             "text/xml", {}, -1});
    inventory_ebay revise_only{[](const std::string&) { return listed("Active"); }, calls.revise_sku};
    EXPECT_THROW(check_item("335207641982", "#B_1", revise_only), std::runtime_error);
    standin.server().clear_scripts();
    EXPECT_EQ(check_item("335207641982", "#B_1", calls), "Updated");   // eBay answers again: checked
}

TEST_F(InventoryCheckLive, ATransportFailureIsThrown)
{
    // unused_port gives a port with nothing listening, so the request fails before any reply and
    // check_item throws instead of returning "Not Found".
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "eBay URL");
    EXPECT_THROW(check_item("335207641982", "", calls), std::runtime_error);
}

}
