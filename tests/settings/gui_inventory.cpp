// The inventory check tool under a display: scans, answers, the refill with
// the problem filter, the export and its failure, the instructions setting,
// the item page, item tags, and an answer that arrives after the dialog closed.
#include "core/settings.h"
#include "ebay/error.h"
#include "platform/knownfolders.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "settings/inventory.h"
#include "settings/inventorytags.h"
#include "support/guitest.h"
#include "support/threadhold.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/stattext.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// googletest prints a row through this overload when a row comparison fails, as
// {location|item|status}, so a mismatched row in EXPECT_EQ can be read at once.
void PrintTo(const inventory_row& row, std::ostream* out)
{
    *out << "{" << row.location.utf8_string() << "|" << row.item.utf8_string() << "|" << row.status.utf8_string() << "}";
}

namespace {

using label_test::label_env;
using testing_support::pump_events;

// Lets the lookups (off the GUI thread) end and their answers arrive.
void finish_lookups()
{
    // An ASSERT in a void helper returns only from the helper on failure, so the calling test or
    // destructor carries on after reporting it.
    ASSERT_TRUE(testing_support::wait_for_background_outcomes()) << "a lookup never ended";
}

// eBay as the lookups see it: item number -> (listing status, SKU); the
// SKUs written; a refusal code for the next revision.
struct fake_ebay {
    std::mutex m;
    // An item number not in this map yields a default ebay::item with an empty item_id; the tests
    // expect such a row to read "Not Found".
    std::map<std::string, std::pair<std::string, std::string>> items;
    // Each accepted revision in the order it arrived; tests compare the whole vector, so order and
    // duplicates count.
    std::vector<std::pair<std::string, std::string>> revised;
    // Zero accepts revisions; any other value makes every revision throw ebay::error with that
    // code instead of recording it.
    int refuse_with = 0;

    // Builds the get_item and revise_sku callbacks the dialog's ebay_calls holds; both capture
    // this, so the fake must outlive every lookup that can still call them.
    inventory_ebay calls()
    {
        return {[this](const std::string& number) {
                    std::lock_guard lock(m);
                    ebay::item it;
                    auto found = items.find(number);
                    // Only a known number fills the item; otherwise all its fields stay default.
                    if (found != items.end()) {
                        it.item_id = number;
                        it.listing_status = found->second.first;
                        it.sku = found->second.second;
                    }
                    return it;
                },
                [this](const std::string& id, const std::string& sku) {
                    std::lock_guard lock(m);
                    // The refusal is checked before recording, so a refused revision never appears
                    // in revised.
                    if (refuse_with)
                        throw ebay::error({{refuse_with, "Refused."}}, "", "");
                    revised.emplace_back(id, sku);
                }};
    }
};

// Acts as a scanner: sets the text, then hands an Enter event straight to the control's handler,
// so the row exists before scan returns while the eBay answer comes later.
void scan(inventory& dialog, const wxString& text)
{
    dialog.lookup->SetValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, dialog.lookup->GetId());
    // Handlers that read the event's object find the lookup control, as with a real Enter.
    event.SetEventObject(dialog.lookup);
    dialog.lookup->GetEventHandler()->ProcessEvent(event);
}

using testing_support::set_check;

// Members are built in declaration order: env first, then ebay, then the dialog whose callbacks
// point at ebay; destruction runs the other way, so ebay outlives the dialog.
struct InventoryDialog : ::testing::Test {
    label_env env;
    // The destructor body runs before any member is destroyed, so lookups still running end while
    // the dialog and the fake both exist.
    ~InventoryDialog() override { finish_lookups(); }
    fake_ebay ebay;
    // This initializer calls make(), which reads ebay; it works only because ebay is declared
    // above and so is already constructed.
    std::unique_ptr<inventory> dialog = make();

    // A parentless dialog wired to this fixture's fake; HideInstructionsIsKeptInItsSetting calls
    // it again for a second dialog.
    std::unique_ptr<inventory> make()
    {
        auto d = std::make_unique<inventory>(nullptr);
        d->ebay_calls = ebay.calls();
        return d;
    }
    // Row colours are how the tests tell processing (blue), done (green) and problem (red) rows
    // apart.
    wxColour colour_of(long row) { return dialog->list->GetItemTextColour(row); }
};

TEST_F(InventoryDialog, ScansGiveRowsAndAnswersUpdateEveryRowOfTheItem)
{
    EXPECT_EQ(dialog->GetTitle(), "Inventory");
    EXPECT_EQ(dialog->list->GetColumnCount(), 3);
    // The headers are whole ("Item Number" was cut).
    for (int column = 0; column < 3; ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        dialog->list->GetColumn(column, header);
        // Each column must fit its header text plus 16 pixels, so no header is cut.
        EXPECT_GE(dialog->list->GetColumnWidth(column), dialog->list->GetTextExtent(header.GetText()).x + 16)
            << header.GetText();
    }
    // Set after the dialog exists; the callbacks read items under the lock only when a lookup
    // runs. 1003's SKU already holds a location, #A_1.
    ebay.items = {{"1001", {"Active", "CF-1"}}, {"1002", {"Completed", ""}}, {"1003", {"Active", "CF-3 #A_1 x"}}};

    scan(*dialog, "1001");      // before any location: only checked
    scan(*dialog, "#B_123");
    scan(*dialog, "1003");
    scan(*dialog, "1003");      // twice: two rows
    scan(*dialog, "1002");
    scan(*dialog, "");          // an empty scan is an item number too
    scan(*dialog, "#");         // a location of its own, nothing checked
    // The field is emptied after each scan, ready for the next.
    EXPECT_TRUE(dialog->lookup->IsEmpty());
    // "#" alone becomes the current location, so it is a location row, not an item.
    EXPECT_EQ(dialog->current_location, "#");
    // Seven scans give seven rows: the two locations, five item rows including the duplicate 1003
    // and the empty number.
    ASSERT_EQ(dialog->list->GetItemCount(), 7);
    // Before any answer an item row reads "Processing" in blue; item rows leave the location
    // column empty, the location having its own row above.
    EXPECT_EQ(dialog->shown_rows()[2], (inventory_row{"", "1003", "Processing"}));
    EXPECT_EQ(colour_of(2), wxColour(0, 64, 78));

    finish_lookups();
    using row = inventory_row;
    // 1001 was scanned before any location, so it is only checked ("Active", no revision); 1002's
    // "Completed" reads "Not Active"; the empty number is unknown, so "Not Found".
    EXPECT_EQ(dialog->shown_rows(), (std::vector<row>{{"", "1001", "Active"},
                                                      {"#B_123", "", ""},
                                                      {"", "1003", "Updated"},
                                                      {"", "1003", "Updated"},
                                                      {"", "1002", "Not Active"},
                                                      {"", "", "Not Found"},
                                                      {"#", "", ""}}));
    EXPECT_EQ(colour_of(2), wxColour(72, 158, 92));
    EXPECT_EQ(colour_of(4), wxColour(214, 86, 90));
    // Both 1003 revisions replace the #A_1 inside the SKU with the current #B_123 and keep the
    // text around it: "CF-3 #A_1 x" becomes "CF-3 #B_123 x".
    EXPECT_EQ(ebay.revised, (std::vector<std::pair<std::string, std::string>>{{"1003", "CF-3 #B_123 x"},
                                                                               {"1003", "CF-3 #B_123 x"}}));
    // Results are keyed by location, then item number; items scanned before any location sit under
    // "".
    EXPECT_EQ(dialog->results.entries().at("#B_123").at("1003"), "Updated");
    EXPECT_EQ(dialog->results.entries().at("").at("1001"), "Active");
}

TEST_F(InventoryDialog, TheLocationTravelsWithTheLookup)
{
    ebay.items = {{"2001", {"Active", "S"}}};
    scan(*dialog, "#A_1");
    scan(*dialog, "2001");
    scan(*dialog, "#B_2");      // scanned before the answer came
    finish_lookups();
    // The revision uses #A_1, the location current when 2001 was scanned, not #B_2; a SKU without
    // a location gets it appended: "S" becomes "S #A_1".
    EXPECT_EQ(ebay.revised, (std::vector<std::pair<std::string, std::string>>{{"2001", "S #A_1"}}));
    EXPECT_EQ(dialog->results.entries().at("#A_1").at("2001"), "Updated");
    // A location scanned with no item after it gets no results entry.
    EXPECT_EQ(dialog->results.entries().count("#B_2"), 0u);
}

// Two scans of one item at two locations, the first one's revision slow:
// the second waits for it, so eBay ends with the later location, as the
// list shows it.
TEST_F(InventoryDialog, TheLaterScanOfAnItemWinsOnEbayAsOnScreen)
{
    ebay.items = {{"3001", {"Active", "S"}}};
    // wait() blocks the first revision; reached tells the test it is blocked.
    auto hold = std::make_shared<testing_support::thread_hold>();
    // The fake's own revise, called once the hold lets go.
    const auto revise = dialog->ebay_calls.revise_sku;
    // exchange(false) returns true for the first call only, so only the first revision waits.
    auto first = std::make_shared<std::atomic<bool>>(true);
    dialog->ebay_calls.revise_sku = [hold, revise, first](const std::string& id, const std::string& sku) {
        if (first->exchange(false))
            hold->wait();
        revise(id, sku);
    };
    scan(*dialog, "#A_1");
    scan(*dialog, "3001");
    // The second location is scanned only once the first revision is surely blocked.
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
    scan(*dialog, "#B_2");
    scan(*dialog, "3001");
    // An absence has no condition: a while for the second revision, which must wait.
    testing_support::wait_until(
        [&] {
            std::lock_guard lock(ebay.m);
            // Expected to stay empty: the second revision waits behind the first. The wait's
            // result is ignored, since timing out after 500 ms is the expected outcome.
            return !ebay.revised.empty();
        },
        500);
    hold->release();
    finish_lookups();
    // The first revision lands first and the second last, so eBay ends with #B_2.
    EXPECT_EQ(ebay.revised, (std::vector<std::pair<std::string, std::string>>{{"3001", "S #A_1"}, {"3001", "S #B_2"}}));
    EXPECT_EQ(dialog->results.entries().at("#A_1").at("3001"), "Updated");
    EXPECT_EQ(dialog->results.entries().at("#B_2").at("3001"), "Updated");
}

TEST_F(InventoryDialog, RefusalsShowInTheRowAndAFailedLookupIsAProblemRow)
{
    // Both recorders capture what is shown while they are alive, so the test can prove nothing was
    // shown.
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    ebay.items = {{"3001", {"Active", "S"}}};
    ebay.refuse_with = 21671;
    scan(*dialog, "#LONG");
    scan(*dialog, "3001");
    finish_lookups();
    // Row 0 is the #LONG location, so row 1 is 3001.
    EXPECT_EQ(dialog->shown_rows()[1].status, "Error-too long");
    // A refusal has its own colour, not the red of a problem row.
    EXPECT_EQ(colour_of(1), wxColour(235, 150, 101));

    // Failed lookups: each row "Not Checked" (red, a problem row), the
    // reason under the list; no box or notice a scanner's Enter could take.
    dialog->ebay_calls.get_item = [](const std::string&) -> ebay::item { throw std::runtime_error("no reply"); };
    scan(*dialog, "3002");
    scan(*dialog, "3003");
    finish_lookups();
    // Lets queued GUI-thread events run, among them those that report the failed lookups.
    pump_events();
    // No exception escaped an event handler while the failures were handled.
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dialog->shown_rows()[2], (inventory_row{"", "3002", "Not Checked"}));
    EXPECT_EQ(dialog->shown_rows()[3], (inventory_row{"", "3003", "Not Checked"}));
    EXPECT_EQ(colour_of(2), wxColour(214, 86, 90));
    EXPECT_TRUE(notices.texts().empty());
    const std::string reason = dialog->status_line->GetLabel().utf8_string();
    // The two lookups run side by side: the reason is the failure told last.
    EXPECT_TRUE(reason.rfind("Failed to check item 3003", 0) == 0 || reason.rfind("Failed to check item 3002", 0) == 0)
        << reason;
    // The reason carries the thrown exception's text.
    EXPECT_NE(reason.find("no reply"), std::string::npos) << reason;
    // The problem filter keeps them, and the export lists them with the problems.
    set_check(dialog->errors_only, true);
    // All four rows stay: the #LONG location, the refused 3001 and both "Not Checked" rows.
    EXPECT_EQ(dialog->shown_rows().size(), 4u);
    set_check(dialog->errors_only, false);

    // A lookup that succeeds clears the reason; the next failure shows its own.
    dialog->ebay_calls = ebay.calls();
    scan(*dialog, "3001");
    finish_lookups();
    EXPECT_EQ(dialog->status_line->GetLabel(), "");
    dialog->ebay_calls.get_item = [](const std::string&) -> ebay::item { throw std::runtime_error("no reply"); };
    scan(*dialog, "3004");
    finish_lookups();
    pump_events();
    // rfind(text, 0) == 0 tests that the label starts with the text.
    EXPECT_EQ(dialog->status_line->GetLabel().utf8_string().rfind("Failed to check item 3004", 0), 0u);

    // An outage's failures were told by the outage place: nothing more here.
    dialog->ebay_calls = ebay.calls();
    // A successful lookup first empties the status line, so the outage wording below is this
    // failure's own.
    scan(*dialog, "3001");
    finish_lookups();
    dialog->ebay_calls.get_item = [](const std::string&) -> ebay::item {
        // An unreachable_error marks an outage rather than a plain failure.
        throw platform::unreachable_error("HttpSendRequest(/ws/api.dll) failed: 7");
    };
    scan(*dialog, "3005");
    finish_lookups();
    pump_events();
    EXPECT_TRUE(notices.texts().empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dialog->status_line->GetLabel(), "eBay cannot be reached: item 3005 was not checked.");
    // The row still counts, recorded under #LONG, the location current when 3005 was scanned.
    EXPECT_EQ(dialog->results.entries().at("#LONG").at("3005"), "Not Checked");
}

TEST_F(InventoryDialog, TheFilterRefillsFromTheResultsAndTheExportWritesWhatIsShown)
{
    testing_support::box_recorder boxes;
    ebay.items = {{"4001", {"Active", ""}}, {"4002", {"Ended", ""}}};
    scan(*dialog, "=1+1");
    // A location holding a comma, which the CSV must quote.
    scan(*dialog, "#B,1");
    scan(*dialog, "4001");
    scan(*dialog, "4002");
    scan(*dialog, "4002");
    scan(*dialog, "#EMPTY");   // a location without items: not in the results, so gone with a refill
    finish_lookups();

    // The problem filter rebuilds the list from the results: each item once (4002 once though
    // scanned twice), problem items only, under their locations.
    set_check(dialog->errors_only, true);
    using row = inventory_row;
    // Items scanned before any location come first, under a location row with empty text.
    EXPECT_EQ(dialog->shown_rows(), (std::vector<row>{{"", "", ""}, {"", "=1+1", "Not Found"}, {"#B,1", "", ""},
                                                      {"", "4002", "Not Active"}}));
    EXPECT_EQ(colour_of(3), wxColour(214, 86, 90));

    wxCommandEvent click;
    // The file is named after the day of the export: either of the days
    // around it, should the test cross midnight.
    const auto file_of_today = [] {
        return platform::documents_folder() + "/Inventory " + wxDateTime::Now().FormatISODate().utf8_string() +
               ".csv";
    };
    const std::string path_before = file_of_today();
    dialog->on_export(click);
    // If the date changed between the two calls and the earlier name does not exist, the file
    // bears the later day.
    const std::string path = wxFileExists(wxString::FromUTF8(path_before)) ? path_before : file_of_today();
    // A UTF-8 byte order mark, then one line per shown row: "=1+1" gets a leading apostrophe so
    // spreadsheets take it as text, and "#B,1" is quoted for its comma.
    EXPECT_EQ(testing_support::read_file(path), "\xEF\xBB\xBF,,\n,'=1+1,Not Found\n\"#B,1\",,\n,4002,Not Active\n");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Message: Saved to " + path});

    set_check(dialog->errors_only, false);   // everything again, each item once
    // Unfiltered, 4001 is back with its "Updated" status in green.
    EXPECT_EQ(dialog->shown_rows(), (std::vector<row>{{"", "", ""}, {"", "=1+1", "Not Found"}, {"#B,1", "", ""},
                                                      {"", "4001", "Updated"}, {"", "4002", "Not Active"}}));
    EXPECT_EQ(colour_of(3), wxColour(72, 158, 92));
}

TEST_F(InventoryDialog, AFailedExportSaysSoInsteadOfSavedTo)
{
    testing_support::box_recorder boxes;
    // A file where the documents folder should be, so writing the export inside it fails.
    testing_support::write_file(platform::documents_folder(), "a file, not a folder");
    wxCommandEvent click;
    dialog->on_export(click);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message names the failure, not "Saved to".
    EXPECT_EQ(boxes.boxes[0].rfind("Message: The inventory could not be saved to ", 0), 0u) << boxes.boxes[0];
}

TEST_F(InventoryDialog, HideInstructionsIsKeptInItsSetting)
{
    EXPECT_FALSE(dialog->hide_instructions->GetValue());
    EXPECT_TRUE(dialog->instructions->IsShown());
    set_check(dialog->hide_instructions, true);
    EXPECT_FALSE(dialog->instructions->IsShown());
    // The default 0 passed to the read means a 1 proves the tick was stored.
    EXPECT_EQ(read_registry_dword("Hide Inventory Instructions", 0), 1);

    // A new dialog reads the setting when built, so it opens with instructions hidden.
    auto second = make();
    EXPECT_TRUE(second->hide_instructions->GetValue());
    EXPECT_FALSE(second->instructions->IsShown());
    set_check(second->hide_instructions, false);
    EXPECT_TRUE(second->instructions->IsShown());
    // Here the default is 1, so reading 0 proves the untick was stored.
    EXPECT_EQ(read_registry_dword("Hide Inventory Instructions", 1), 0);
}

TEST_F(InventoryDialog, ActivatingAnItemRowOpensItsPage)
{
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    scan(*dialog, "#B_1");
    scan(*dialog, "33520 7641982");
    // Row 0 is a location and opens nothing; row 1 opens its item's page, the space encoded as
    // %20, so exactly one URL is expected.
    for (long row : {0L, 1L}) {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, dialog->list->GetId());
        event.m_itemIndex = row;
        dialog->on_item_activated(event);
    }
    set_web_opener(previous);
    EXPECT_EQ(opened, std::vector<wxString>{"https://www.ebay.com/itm/33520%207641982"});
}

TEST_F(InventoryDialog, ItemTagsPrintForEachCommaPartInOrder)
{
    // Every tag's failure, in order, in the one word of the press: the
    // dialog's status line.
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "eBay URL");
    // In C++ this is 12,3\,4: the backslash keeps its comma, giving two tags, "12" and "3,4".
    dialog->item_tag->SetValue("12,3\\,4");
    wxCommandEvent click;
    dialog->on_print_item_tag(click);
    // The field is emptied on the press.
    EXPECT_TRUE(dialog->item_tag->IsEmpty());
    finish_lookups();
    EXPECT_TRUE(env.prompts->messages.empty());
    const std::string said = dialog->status_line->GetLabel().utf8_string();
    // Order alone: if "3,4" were missing, find returns npos, larger than any position, and this
    // would pass.
    EXPECT_LT(said.find("\"12\""), said.find("\"3,4\"")) << said;
    // So this checks "3,4" is named at all.
    EXPECT_NE(said.find("\"3,4\""), std::string::npos) << said;
    // Every lookup fails on the unused port, so nothing prints.
    EXPECT_TRUE(env.printing->jobs.empty());
}

// eBay's Trading GetItem for "Print item tag": the items listed answer, any
// other number is refused.
struct tag_ebay {
    testing_support::loopback_server server;
    // Registers the GetItem route before starting, so the first request already finds it.
    explicit tag_ebay(std::set<std::string> listed)
    {
        server.http().Post("/ws/api.dll", [listed](const httplib::Request& req, httplib::Response& res) {
            // Takes the text between the ItemID tags, 8 being the length of "<ItemID>":
            // "…<ItemID>110000000051</ItemID>…" gives "110000000051". Without the tag the id is
            // empty, and is refused unless listed.
            const size_t open = req.body.find("<ItemID>"), close = req.body.find("</ItemID>");
            const std::string id = open == std::string::npos ? "" : req.body.substr(open + 8, close - open - 8);
            const std::string head = "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">";
            // An unlisted number gets an Ack of Failure with a long message, not an HTTP error.
            if (!listed.count(id)) {
                res.set_content(head + "<Ack>Failure</Ack><Errors><LongMessage>Item not found.</LongMessage></Errors>"
                                       "</GetItemResponse>",
                                "text/xml");
                return;
            }
            res.set_content(head + "<Ack>Success</Ack><Item><ItemID>" + id + "</ItemID><Title>Caliper</Title>"
                                   "<SellingStatus><ListingStatus>Active</ListingStatus></SellingStatus></Item>"
                                   "</GetItemResponse>",
                            "text/xml");
        });
        // Started only after the route is in place.
        server.start();
    }
};

// "Print item tag" for three numbers, whatever fails: inside the dialog the
// press's one word is its status line, naming every tag not printed, never
// a box (the scanner's next Enter would take it); outside it (History's
// tags), one message for the press.
TEST_F(InventoryDialog, PrintItemTagFailuresAreOneWordUnderTheListNeverABox)
{
    const std::vector<std::string> numbers{"110000000051", "110000000052", "110000000053"};
    struct row {
        const char* name;
        bool listed;        // eBay has the items
        bool reachable;     // eBay can be reached
        bool printing;      // the printing system can be reached
        bool printers;      // it has a label printer
    };
    // Each case lets one thing fail and everything else work.
    const row rows[] = {
        {"eBay refuses the items", false, true, true, true},
        {"no printing system", true, true, false, true},
        {"no label printer", true, true, true, false},
        {"eBay cannot be reached", true, false, true, true},
    };
    for (const row& r : rows) {
        // Inside presses the dialog's "Print item tag"; outside prints the same numbers through
        // print_item_tags_later, as History's tags do.
        for (const bool inside : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (inside ? ", inside the dialog" : ", outside it"));
            // An outage recorded in an earlier pass would change how this pass reports.
            platform::forget_outages();
            // A fresh server each pass, gone at the end of the iteration.
            tag_ebay tags(r.listed ? std::set<std::string>(numbers.begin(), numbers.end()) : std::set<std::string>{});
            write_registry_string(wxString::FromUTF8(r.reachable ? tags.server.base_url() : testing_support::nowhere()),
                                  "eBay URL");
            // A token valid for an hour from the settings clock, so the lookups do not stop for
            // sign-in.
            set_ebay_access_token("v^1.1#test-token");
            write_registry_dword("eBay Access Token Expires At", int(settings_now() + 3600));
            write_registry_dword("Inventory Options", 2);
            env.printing->reachable = r.printing;
            if (!r.printers)
                env.printing->destinations.clear();
            env.prompts->messages.clear();
            env.prompts->alerts.clear();
            testing_support::notice_recorder notices;
            testing_support::box_recorder boxes;
            dialog->status_line->SetLabel("");
            if (inside) {
                dialog->item_tag->SetValue(wxString::FromUTF8(numbers[0] + "," + numbers[1] + "," + numbers[2]));
                wxCommandEvent click;
                dialog->on_print_item_tag(click);
            } else {
                print_item_tags_later(dialog.get(), numbers);
            }
            finish_lookups();
            pump_events();
            // Collects every channel something could be told through: notices, boxes, prompt
            // messages and printer alerts.
            std::vector<std::string> words = notices.texts();
            words.insert(words.end(), boxes.boxes.begin(), boxes.boxes.end());
            for (const auto& m : env.prompts->messages)
                words.push_back(m.first);
            for (const auto& a : env.prompts->alerts)
                words.push_back(a.first);
            const std::string status = dialog->status_line->GetLabel().utf8_string();
            if (inside) {
                // Inside, nothing may use another channel; the status line becomes the one word
                // checked below.
                EXPECT_TRUE(words.empty()) << words.front();
                words.push_back(status);
            } else {
                // Outside, the dialog's status line stays untouched.
                EXPECT_TRUE(status.empty()) << status;
            }
            EXPECT_EQ(words.size(), 1u);
            // The one word names all three numbers.
            for (const std::string& number : numbers)
                EXPECT_NE(words.back().find(number), std::string::npos) << number << " is not named:\n" << words.back();
            EXPECT_TRUE(env.printing->jobs.empty());
            env.printing->destinations = label_test::printing_state().destinations;
        }
    }
    platform::forget_outages();
}

TEST_F(InventoryDialog, ARefillKeepsARowWhoseLookupRunsProcessing)
{
    ebay.items = {{"6001", {"Active", "S"}}, {"6002", {"Ended", ""}}};
    auto hold = std::make_shared<testing_support::thread_hold>();
    const auto get_item = dialog->ebay_calls.get_item;
    dialog->ebay_calls.get_item = [hold, get_item](const std::string& number) {
        if (number == "6001")
            hold->wait();
        return get_item(number);
    };
    scan(*dialog, "6002");
    scan(*dialog, "6001");
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
    // Waits until 6002's answer has landed in row 0, so the refills below run with only 6001
    // pending.
    ASSERT_TRUE(testing_support::wait_until([&] { return dialog->shown_rows()[0].status != "Processing"; }));
    // Both refills while 6001 is looked up: the filter of problems, then everything.
    set_check(dialog->errors_only, true);
    set_check(dialog->errors_only, false);
    using row = inventory_row;
    const wxColour blue(0, 64, 78), green(72, 158, 92), red(214, 86, 90);
    // The refill keeps 6001, not yet in the results, as "Processing", and lists it before 6002
    // although 6002 was scanned first.
    EXPECT_EQ(dialog->shown_rows(), (std::vector<row>{{"", "", ""}, {"", "6001", "Processing"}, {"", "6002", "Not Active"}}));
    EXPECT_EQ(colour_of(1), blue);
    EXPECT_EQ(colour_of(2), red);
    hold->release();
    finish_lookups();
    // The late answer updates the row the refill created.
    EXPECT_EQ(dialog->shown_rows()[1], (row{"", "6001", "Active"}));
    EXPECT_EQ(colour_of(1), green);
}

TEST_F(InventoryDialog, AnAnswerAfterTheDialogClosedChangesNothing)
{
    ebay.items = {{"5001", {"Active", "S"}}};
    auto hold = std::make_shared<testing_support::thread_hold>();
    const auto get_item = dialog->ebay_calls.get_item;
    dialog->ebay_calls.get_item = [hold, get_item](const std::string& number) {
        hold->wait();
        return get_item(number);
    };
    scan(*dialog, "5001");
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
    // The dialog is destroyed while get_item is blocked.
    dialog.reset();   // closed while eBay is still asked
    hold->release();
    finish_lookups();   // the answer arrives now, for nobody
    // The late answer reached no handler that threw.
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST(InventoryDialogThreads, ALookupRunsOffTheGuiThreadAndComesBack)
{
    label_env env;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    set_ebay_access_token("v^1.1#test-token");
    write_registry_dword("eBay Access Token Expires At", int(settings_now() + 3600));
    inventory dialog(nullptr);
    scan(dialog, "#B_9");
    scan(dialog, "335207641982");
    scan(dialog, "335207641975");
    // The busy cursor is on while lookups run.
    EXPECT_TRUE(wxIsBusy());
    // Up to 10 seconds for both items to be answered.
    ASSERT_TRUE(testing_support::wait_until([&] {
        const auto rows = dialog.shown_rows();
        return rows[1].status != "Processing" && rows[2].status != "Processing";
    }, 10000));
    EXPECT_EQ(dialog.shown_rows()[1].status, "Updated");
    EXPECT_EQ(dialog.shown_rows()[2].status, "Not Active");
    // The busy cursor ends once no lookup runs.
    EXPECT_TRUE(testing_support::wait_until([] { return !wxIsBusy(); }));
}

}
