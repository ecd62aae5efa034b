// The listing history without a window, over a seeded settings file in the
// shape the upload writes: the rows and their filter, reprint, delete, the
// item numbers typed for tags and what "Try again" hands the listing page.
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "settings/historyrecords.h"
#include "support/tempsettings.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <climits>

namespace {

using label_test::label_env;

// Three records as the upload leaves them: 1700000200 listed on eBay, the
// other two failed (no "id"). File order is not key order.
const char* const seeded =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Partwright]\n"
    "\"eBay user\"=\"cedarflats_parts\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Partwright\\History]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Partwright\\History\\1700000200]\n"
    "\"images\"=\"\"\n"
    "\"make\"=\"Honda\"\n"
    "\"model\"=\"VTX1300 C\"\n"
    "\"years\"=\"2004-2008\"\n"
    "\"part\"=\"Rear Fender\"\n"
    "\"description\"=\"Chrome trim.\"\n"
    "\"bin price\"=dword:00000000\n"
    "\"start price\"=dword:000009c4\n"
    "\"title\"=\"Honda VTX1300 Rear Fender\"\n"
    "\"label\"=\"CF-2291 #B_1\"\n"
    "\"id\"=\"335207641982\"\n"
    "\"url\"=\"https://www.ebay.com/itm/335207641982\"\n"
    "\"stock number\"=\"1982\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Partwright\\History\\1700000050]\n"
    "\"make\"=\"Yamaha\"\n"
    "\"model\"=\"V Star 650 Classic\"\n"
    "\"years\"=\"1998-2011\"\n"
    "\"part\"=\"Headlight\"\n"
    "\"description\"=\"Works.\\nNo cracks.\"\n"
    "\"bin price\"=dword:000007cf\n"
    "\"start price\"=dword:00000000\n"
    "\"best offer\"=dword:00000001\n"
    "\"title\"=\"Yamaha V Star Headlight\"\n"
    "\"label\"=\"\"\n"
    "\"quantity\"=dword:00000002\n"
    "\"domestic flat\"=dword:00000001\n"
    "\"domestic service\"=\"USPSPriority\"\n"
    "\"domestic rate\"=dword:00000579\n"
    "\"international flat\"=dword:00000000\n"
    "\"depth\"=dword:00000006\n"
    "\"length\"=dword:0000000c\n"
    "\"width\"=dword:00000008\n"
    "\"weight major\"=dword:00000003\n"
    "\"weight minor\"=dword:00000004\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Partwright\\History\\1700000100]\n"
    "\"title\"=\"Suzuki Mirror\"\n"
    "\"id\"=\"\"\n";

// Each test starts from the seeded settings file and an env whose printing and prompts members
// record the jobs, opened addresses and messages that the reprint tests read.
class HistoryRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is rewritten before every test, so a deletion, a new id or new images written by
        // one test never reach the next.
        testing_support::write_file(platform::settings_file_path(), seeded);
        // The PNG handler check calls wxInitAllImageHandlers only while no PNG handler is
        // registered yet, so repeated SetUp calls do not add the handlers again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
    label_env env;
};

// Reduces rows to their keys in the order given, so the whole order can be compared in one
// EXPECT_EQ.
std::vector<std::string> keys(const std::vector<history_row>& rows)
{
    std::vector<std::string> out;
    for (const history_row& r : rows)
        out.push_back(r.key);
    return out;
}

// The temp home has no seeded file, so both listings are empty and a lookup of any key gives no
// value.
TEST(HistoryRecordsEmpty, NoHistoryGivesNoRows)
{
    testing_support::temp_home home;
    EXPECT_TRUE(history_rows(false).empty());
    EXPECT_TRUE(history_rows(true).empty());
    EXPECT_FALSE(read_history_listing("1700000000"));
}

// Rows come back in ascending key order, not file order: the file holds 1700000200, 1700000050,
// 1700000100 and the rows read 1700000050, 1700000100, 1700000200. The filter keeps records
// without a nonempty "id": 1700000050 has no id value and 1700000100 an empty one, so both stay
// and only 1700000200 goes.
TEST_F(HistoryRecords, RowsAreOldestFirstAndTheFilterKeepsTheFailedOnes)
{
    const std::vector<history_row> rows = history_rows(false);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"1700000050", "1700000100", "1700000200"}));
    EXPECT_EQ(rows[2].id, "335207641982");
    EXPECT_EQ(rows[2].title, "Honda VTX1300 Rear Fender");
    EXPECT_EQ(rows[0].title, "Yamaha V Star Headlight");
    EXPECT_EQ(keys(history_rows(true)), (std::vector<std::string>{"1700000050", "1700000100"}));

    // With every record listed, the filter leaves nothing.
    for (const char* key : {"1700000050", "1700000100"})
        write_registry_string(std::string("History\\") + key, "1", "id");
    // After "1" is written as the id of both failed records, every record carries an id.
    EXPECT_TRUE(history_rows(true).empty());
}

// first_picture takes the text up to the first semicolon not preceded by a backslash, and drops
// the backslash of an escaped one. For example, "/p/a\;1.jpg;/p/b.jpg" gives "/p/a;1.jpg", and an
// empty text gives an empty result.
TEST_F(HistoryRecords, TheFirstPictureKeepsEscapedSemicolons)
{
    EXPECT_EQ(first_picture(""), "");
    EXPECT_EQ(first_picture("/p/a.jpg;/p/b.jpg"), "/p/a.jpg");
    EXPECT_EQ(first_picture("/p/a\\;1.jpg;/p/b.jpg"), "/p/a;1.jpg");
    // As the upload stores it (joined with escapes, through the settings).
    wxArrayString files;
    files.Add("/photos/left;right.jpg");
    files.Add("/photos/two.jpg");
    // wxJoin escapes the semicolon inside the first name with a backslash, so the reader must
    // split on unescaped semicolons only. Index 1 below is 1700000100 because rows are ordered by
    // key.
    write_registry_string("History\\1700000100", wxJoin(files, ';', '\\'), "images");
    EXPECT_EQ(history_rows(false)[1].picture, "/photos/left;right.jpg");
    // The full listing splits every picture, not just the first, and removes the escape from each
    // one.
    EXPECT_EQ(read_history_listing("1700000100")->pictures, (std::vector<wxString>{"/photos/left;right.jpg", "/photos/two.jpg"}));
}

// reprint_price takes the larger of two cent amounts and prints it as units with two decimals. For
// example, {500, -100} gives 500 and so "5.00", {0, 2500} gives "25.00", and the int maximum
// 2147483647 prints as "21474836.47" with no overflow.
TEST(HistoryReprintPrice, LargerPriceAsTheSellerSeesMoney)
{
    const struct {
        int bin, start;
        const char* text;
    } cases[] = {
        {0, 2500, "25.00"}, {1999, 0, "19.99"}, {1999, 1999, "19.99"}, {500, -100, "5.00"},
        {0, 0, "0.00"},     {1234567, 0, "12345.67"},   {1, 0, "0.01"}, {150000000, 0, "1500000.00"},
        {2147483647, 0, "21474836.47"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reprint_price(c.bin, c.start), c.text) << c.bin << " " << c.start;
}

// Each tag field comes from the seeded record 1700000200. PRICE is only checked to contain "25",
// which leaves its format to reprint_price.
TEST_F(HistoryRecords, ReprintPrintsTheRecordsTagAndOpensItsPage)
{
    reprint_history_record("1700000200");
    ASSERT_EQ(env.printing->jobs.size(), 1u);   // the default options: the page and style A
    const label::document& tag = env.printing->jobs[0].label;
    EXPECT_EQ(label_env::text_of(tag, "ITEM_NUMBER"), "335207641982");
    EXPECT_EQ(label_env::text_of(tag, "TITLE"), "Honda VTX1300 Rear Fender");
    EXPECT_EQ(label_env::text_of(tag, "STOCK_NUMBER"), "1982");
    EXPECT_EQ(label_env::text_of(tag, "MAKE"), "Honda");
    EXPECT_EQ(label_env::text_of(tag, "MODEL"), "VTX1300 C");
    EXPECT_EQ(label_env::text_of(tag, "YEAR"), "");
    EXPECT_NE(label_env::text_of(tag, "PRICE").find("25"), std::string::npos);
    // The page opened is the record's stored "url" value.
    EXPECT_EQ(env.prompts->opened, std::vector<std::string>{"https://www.ebay.com/itm/335207641982"});
    // No message means the reprint reported no problem to the user.
    EXPECT_TRUE(env.prompts->messages.empty());
}

// Both picture paths name files that do not exist under the temp home, yet the tag is still
// printed and no message is raised.
TEST_F(HistoryRecords, AReprintWhosePictureIsGoneStillPrints)
{
    write_registry_string("History\\1700000200", env.home.path() + "/gone.jpg;" + env.home.path() + "/also.jpg", "images");
    reprint_history_record("1700000200");
    ASSERT_EQ(env.printing->jobs.size(), 1u);
    EXPECT_TRUE(env.prompts->messages.empty());
}

// Only the named record's key is removed. The other two keep their key order.
TEST_F(HistoryRecords, DeleteRemovesOnlyThatRecord)
{
    delete_history_record("1700000100");
    EXPECT_EQ(keys(history_rows(false)), (std::vector<std::string>{"1700000050", "1700000200"}));
    EXPECT_FALSE(platform::reg_key_exists("History\\1700000100"));
    delete_history_record("");   // never the whole history
    EXPECT_EQ(history_rows(false).size(), 2u);
}

// 1700000050 has no "images" value, so pictures is empty. The "\n" escape stored in the file's
// description reads back as a real newline, and flags stored as dword 1 read back through number()
// as true.
TEST_F(HistoryRecords, TryAgainReadsWhatTheListingPageNeeds)
{
    const std::optional<history_listing> r = read_history_listing("1700000050");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "Yamaha V Star Headlight");
    EXPECT_EQ(r->description, "Works.\nNo cracks.");
    EXPECT_EQ(r->part, "Headlight");
    EXPECT_EQ(r->models, "V Star 650 Classic");
    EXPECT_EQ(r->years, "1998-2011");
    EXPECT_TRUE(r->pictures.empty());
    namespace lf = listing_fields;
    const kept_values& kept = r->fields;
    EXPECT_EQ(kept.number(lf::bin_price), 1999);
    EXPECT_EQ(kept.number(lf::start_price), 0);
    EXPECT_TRUE(kept.number(lf::best_offer));
    EXPECT_EQ(kept.number(lf::quantity), 2);
    EXPECT_TRUE(kept.number(lf::domestic_flat));
    EXPECT_EQ(kept.number(lf::domestic_rate), 1401);
    EXPECT_EQ(kept.text(lf::domestic_service), "USPSPriority");
    EXPECT_FALSE(kept.number(lf::international_flat));
    EXPECT_EQ(kept.number(lf::international_rate), 0);   // missing values read 0 and empty
    EXPECT_EQ(kept.text(lf::international_service), "");
    EXPECT_EQ(std::vector<int>({kept.number(lf::depth), kept.number(lf::length), kept.number(lf::width),
                                kept.number(lf::weight_major), kept.number(lf::weight_minor)}),
              (std::vector<int>{6, 12, 8, 3, 4}));
    // A key with no record and the empty key both give no value.
    EXPECT_FALSE(read_history_listing("1700000999"));
    EXPECT_FALSE(read_history_listing(""));
}

// The part found is the first whose title equals record.part exactly: "Headlamp" does not match,
// and parts[1] wins over the equal parts[2]. Of the two models, only the one whose range fits the
// record's model text and years is returned, and it carries just that range. The part "Seat"
// matches no title, and the year 2012 lies outside both ranges (1999–2009 and 1998–2011), so
// neither the part nor a vehicle is found.
TEST(HistoryCatalogue, TheRecordsPartAndVehicleAreFoundInTheCatalogue)
{
    history_listing record;
    record.part = "Headlight";
    record.models = "V Star 650 Classic";
    record.years = "1998-2011";
    std::vector<part> parts(3);
    parts[0].title = "Headlamp";
    parts[1].title = "Headlight";
    parts[2].title = "Headlight";
    EXPECT_EQ(find_history_part(parts, record), &parts[1]);

    model other;
    other.make = "Yamaha";
    other.ranges = {{"V Star 1100", "", 1999, 2009}};
    model vstar;
    vstar.make = "Yamaha";
    vstar.ranges = {{"V Star 650", "Classic", 1998, 2011}};
    const std::optional<model> found = find_history_vehicle({other, vstar}, record);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->make, "Yamaha");
    ASSERT_EQ(found->ranges.size(), 1u);
    EXPECT_EQ(found->ranges[0].name, "V Star 650");

    record.part = "Seat";
    record.years = "2012";
    EXPECT_EQ(find_history_part(parts, record), nullptr);
    EXPECT_FALSE(find_history_vehicle({other, vstar}, record));
}

// item_number_in returns the largest digit run in the text, clamped to LLONG_MAX. For example, in
// "...?hash=item1c" the run "1" loses to the twelve-digit number, and "12abc" gives 12.
TEST(HistoryItemNumbers, TheNumberInATypedTextOrAddress)
{
    const struct {
        const char* text;
        long long number;
    } cases[] = {
        {"123456789012", 123456789012LL},
        {" 42", 42},
        {"https://www.ebay.com/itm/123456789012?hash=item1c", 123456789012LL},
        {"https://www.ebay.com/itm/Honda-Fender-/335207641982", 335207641982LL},
        {"abc", 0},
        {"", 0},
        {"12abc", 12},
        {"-5", -5},                          // the leading number, as written
        {"item -5 or 7", 7},                 // the largest wins, never below 0
        {"99999999999999999999", LLONG_MAX}, // too large: the largest there is
    };
    for (const auto& c : cases)
        EXPECT_EQ(item_number_in(c.text), c.number) << c.text;

    // item_numbers_in gives one entry per comma-separated piece. A piece with no digits gives "0",
    // and an empty text gives no entries at all.
    EXPECT_EQ(item_numbers_in("111, 222"), (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(item_numbers_in("https://www.ebay.com/itm/335207641982"), (std::vector<std::string>{"335207641982"}));
    EXPECT_EQ(item_numbers_in("no digits"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(item_numbers_in("").empty());
}

}
