// Every kind of request the program makes, tried with every way its peer can
// fail: the failure stops at the peer's door (nothing of it is read, kept in
// a cache or sent twice), it is told at most once and in the seller's words,
// and the next good answer is taken. A failure of what the seller asked for
// is told (never silence read as an empty answer, never a save dropped
// without a word).
//
// Rows: one per request the program builds for its peers (the maker's
// server: the JSON downloads and the plain-text answers; eBay: Trading calls,
// REST requests, the token renewal, its web pages; the pictures downloaded
// from any of them and from the network camera). Columns: the faults. Each cell drives the
// request the way the program does and reads what the seller would see.
// The request runs on a thread of its own, as the program's workers send
// it, while the test's main thread is the GUI thread and keeps pumping: it
// answers throughout each cell, also while the peer holds the reply, and
// the program's check that no request starts on the GUI thread is on.
#include "app/categoryupdate.h"
#include "app/donorvehiclespage.h"
#include "app/makersuggestions.h"
#include "app/mpnsearch.h"
#include "app/startup.h"
#include "app/thumbnailloader.h"
#include "app/wizardsteps.h"
#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/money.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/savequeues.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/users.h"
#include "core/vehicles.h"
#include "ebay/accesstoken.h"
#include "ebay/aspects.h"
#include "ebay/categories.h"
#include "ebay/compatibility.h"
#include "ebay/listingcalls.h"
#include "ebay/oauth.h"
#include "ebay/pictureupload.h"
#include "ebay/referencedata.h"
#include "ebay/request.h"
#include "ebay/search.h"
#include "listing/assemblelisting.h"
#include "listing/keptreports.h"
#include "listing/listingpageservices.h"
#include "listing/mpnimagepost.h"
#include "listing/uploadenv.h"
#include "listing/uploadthread.h"
#include "editors/conditionvalues.h"
#include "editors/fitment.h"
#include "editors/mpneditor.h"
#include "editors/resetsteps.h"
#include "settings/inventorytags.h"
#include "settings/labelprompts.h"
#include "listing/researchrun.h"
#include "listing/researchthumbnails.h"
#include "platform/background.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "pictures/cachedpictures.h"
#include "pictures/ccapipolling.h"
#include "pictures/picturefiles.h"
#include "platform/knownfolders.h"
#include "platform/labelprinters.h"
#include "platform/programfolder.h"
#include "platform/picturedecode.h"
#include "support/deadline.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class fault {
    refused,
    time_out,
    cut,
    status_500,
    status_503,
    status_429,
    refusal_page,
    web_page,
    wrong_shape,
    redirect
};

const char* fault_name(fault f)
{
    switch (f) {
    case fault::refused: return "refused";
    case fault::time_out: return "time-out";
    case fault::cut: return "cut mid-body";
    case fault::status_500: return "500";
    case fault::status_503: return "503";
    case fault::status_429: return "429";
    case fault::refusal_page: return "404 web page";
    case fault::web_page: return "web page";
    case fault::wrong_shape: return "wrong shape";
    case fault::redirect: return "redirect elsewhere";
    }
    return "";
}

const fault all_faults[] = {fault::refused,    fault::time_out,   fault::cut,      fault::status_500, fault::status_503,
                            fault::status_429, fault::refusal_page, fault::web_page, fault::wrong_shape,
                            fault::redirect};

// The network camera is a peer of its own, at the address the seller set.
enum class peer { maker, ebay, camera };

// One kind of request: where it goes, a well-formed reply of the wrong shape
// for it, and how the program makes it. `drive` returns whether the program
// got (and took) a good answer; what it throws is what its caller tells.
struct request_row {
    const char* name;   // the test's name: letters, digits and '_'
    peer server;
    const char* method;
    const char* path;
    std::string wrong_shape;
    std::function<bool()> drive;
    // The body is not read (the answer is the status and headers): a reply
    // of another shape is still an answer.
    bool body_read = true;
    // A picture download: the stand-in's file of its good answer, which the
    // cut cell sends broken off halfway (a picture cut short).
    const char* picture = nullptr;
    // A failure is told: one message (or the outage's notice), never
    // silence that reads as an empty answer, and nothing the seller typed or
    // asked for is dropped without a word. False only for what the program
    // leaves unsaid by design: a picture shown without (the seller sees it
    // missing), a background download whose waiting caller tells, a try of
    // an upload that tries again and asks the seller once at the end.
    bool failure_told = true;
};

void PrintTo(const request_row& row, std::ostream* out)
{
    *out << row.name;
}

void clear_caches()
{
    reset_database();
    reset_vehicles_for_tests();
    reset_mpn_for_tests();
    reset_parts_for_tests();
    searchcache.locked()->clear();
    ebay::forget_aspects_for_tests();
    reset_fitment_for_tests();
    reset_users_for_tests();
    // The pictures downloaded from the maker's server are kept on disk.
    std::error_code ignored;
    std::filesystem::remove_all(platform::images_folder(), ignored);
}

// An item as the listing page hands it to AddItem.
ebay::item listable()
{
    ebay::item it;
    it.title = "Honda VTX1300 Rear Fender";
    it.category_id = "35583";
    it.price = 89.95_usd;
    it.sku = "PW-1042";
    it.pictures = {"https://i.ebayimg.com/images/g/1/s-l1600.jpg"};
    it.domestic.options.resize(1);
    it.domestic.options[0].service = "UPSGround";
    it.domestic.options[0].rate = 24.5_usd;
    return it;
}

const char* const trading_path = "/ws/api.dll";

// The stand-in of the cell under way: the sign-in's rows have it issue the
// code that eBay's consent page would have given.
standin::server* current_standin = nullptr;
// The cell's settings folder: the pictures a row sends are written there.
std::string current_home;
// Where the row's server is for the cell: the network camera's address.
std::string current_base;

bool sign_in()
{
    current_standin->put("oauth.code.matrix-code", "issued");
    return !ebay::login("matrix-code").username.empty();
}
const char* const token_path = "/identity/v1/oauth2/token";

// What a row's window said (start-up's message boxes): each is a message
// the seller sees.
std::vector<std::string> told;

// The windows of start-up: its message boxes are told; the sign-in is given
// the demo lister.
struct startup_windows : startup_env {
    std::deque<std::string> answers{"demo", "demo"};
    int init_camera() override { return 0; }
    bool category_tree_empty() override { return false; }
    bool run_setup() override { return false; }
    void refresh_reference_data() override {}
    void message(const std::string& text, const std::string&) override { told.push_back(text); }
    void connection_failure() override { told.push_back("connection failure"); }
    bool offer_update() override { return false; }
    bool ask(const std::string&, bool, std::string& answer) override
    {
        if (answers.empty())
            return false;
        answer = answers.front();
        answers.pop_front();
        return true;
    }
    void open_url(const std::string&) override {}
    void start_vehicles_download() override {}
    void create_main_window() override {}
    void start_shipping_discount_profiles() override {}
    void make_top_window() override {}
};

// Start-up in the companion-service mode or not; its default lister taken.
bool start_up(bool companion)
{
    setting::use_salvagedesk.set(companion);
    set_uploader_credentials("", "");
    startup_windows windows;
    bool started = run_startup(windows);
    setting::use_salvagedesk.set(false);
    return started && (!companion || get_uploader_credentials().user == "demo");
}

// The listing's first picture offered to the MPN collection, as Next on the
// listing page offers it: taken when the server answered.
bool post_first_picture()
{
    const std::string picture = current_home + "/first.jpg";
    testing_support::write_file(picture, picture_files::jpeg_bytes(picture_files::quarters(8, 8)));
    part fender;
    fender.title = "Front Fender";
    model bike;
    bike.make = "Honda";
    bike.ranges.push_back({"CBR600RR", "", 2003, 2006});
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> taken = answer->get_future();
    post_mpn_image(fender, bike, 2005, {wxString::FromUTF8(picture)},
                   [answer](bool ok) { answer->set_value(ok); });
    EXPECT_EQ(taken.wait_for(testing_support::fault_deadline), std::future_status::ready);
    return taken.get();
}

// How a listing is uploaded in a row: in the companion-service mode (a
// draft instead of AddItem), without an eBay token (the pictures go to the
// maker's server), with AddItem refused for a reason of eBay's own.
struct upload_way {
    bool draft = false;
    bool without_token = false;
    bool refused = false;
    int pictures = 0;
};

// A listing uploaded as its upload thread runs it, the seller's answers
// left to their defaults (a refusal's question is cancelled). What it tells
// the seller beyond that question is told; it went well when nothing was
// told, the maker's server is in no outage, and the listing got as far as
// the row's way takes it: its pictures' addresses, the draft's stock number,
// the report taken with nothing kept for later.
bool upload_listing(upload_way way)
{
    setting::use_salvagedesk.set(way.draft);
    setting::incremental_inventory.set(way.draft);
    set_ebay_access_token(way.without_token ? "" : "seller-token");
    set_ebay_user("matrix seller");
    if (way.refused)
        current_standin->put("ebay/refuse additem", "5");
    listing l;
    l.item = listable();
    l.item.pictures.clear();
    l.item.description = "<p>$IMAGE1</p>";
    for (int i = 0; i < way.pictures; ++i) {
        const std::string picture = current_home + "/listed" + std::to_string(i) + ".jpg";
        testing_support::write_file(picture, picture_files::jpeg_bytes(picture_files::quarters(8 + i, 8)));
        l.item.picture_files.push_back(wxString::FromUTF8(picture));
    }
    model vtx;
    vtx.make = "Honda";
    vtx.title = "VTX1300";
    vtx.ranges.push_back({"VTX1300", "R", 2004, 2008});
    part fender;
    fender.title = "Rear Fender";
    upload_services services;
    services.pause = [](int) {};
    services.now = [] { return std::int64_t(1'800'000'000); };
    services.print_tag = [](const inventory_tag&) {};
    // eBay's refusal comes as a desktop notification besides its question:
    // it is the row's way, not a message of the failure.
    platform::notice_sink forward = platform::set_notice_sink(nullptr);
    platform::set_notice_sink([forward, refused = way.refused](const platform::notice& n) {
        if (!(refused && n.kind == platform::notice_kind::notification && n.text == "Refused with code 5."))
            forward(n);
    });
    struct restore {
        platform::notice_sink sink;
        ~restore() { platform::set_notice_sink(sink); }
    } restored{forward};
    auto gui = std::make_shared<upload_test::scripted_gui>();
    listing_upload up(l, "Rear fender, no cracks.", vtx, fender, {.year = 2004}, gui, services);
    const int result = run_upload(up, *gui);
    std::vector<std::string> texts = gui->texts();
    if (way.refused)
        std::erase(texts, std::string("5: Refused with code 5."));
    told.insert(told.end(), texts.begin(), texts.end());
    const ebay::item& it = up.result().item;
    bool through = false;
    if (way.refused)
        through = gui->asked.size() == 1 && gui->asked[0].text == "5: Refused with code 5.";
    else if (way.draft)
        through = !it.item_id.empty() && (way.pictures == 0 || it.pictures.size() == size_t(way.pictures));
    else
        through = !it.item_id.empty() && kept_reports().empty();
    return result == 0 && texts.empty() && !platform::server_in_outage("The maker's server") && through;
}

// The maker's server's rows.
std::vector<request_row> maker_rows()
{
    return {
        {"models", peer::maker, "GET", "/models.json", "{\"not\":\"models\"}",
         [] { return !get_models().empty(); }},
        {"next_stock_number", peer::maker, "GET", "/nextnumber", "twelve and a half",
         [] { return !default_listing_page_services().next_stock_number().empty(); }},
        {"models_save", peer::maker, "POST", "/models.json", "{\"models\":[]}",
         [] {
             model m;
             m.make = "Honda";
             m.title = "Fault Matrix 7";
             save_models({m}, true);
             EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
             // Taken: the saved list became the cached one.
             auto models = model_store().locked();
             return models->list.size() == 1 && models->list[0].title == "Fault Matrix 7";
         }},
        {"vehicles_download", peer::maker, "GET", "/media/vehicles.json", "[\"Honda\",\"Yamaha\"]",
         [] {
             const vehicles_database db = get_vehicles(false);
             return db->is_object() && !db->empty();
         }},
        {"part_templates_download", peer::maker, "GET", "/parts.json", "{\"parts\":\"none\"}",
         [] { return !get_parts(false)->empty(); }},
        {"mpn_parts_download", peer::maker, "GET", "/mpn/parts.json", "{\"parts\":\"Fender\"}",
         [] { return !get_mpn_parts().empty(); }},
        {"tag_list_download", peer::maker, "GET", "/tags.json", "{\"tags\":\"none\"}",
         [] { return !get_tag_list("tags").empty(); }},
        {"status", peer::maker, "GET", "/status", "{\"status\":\"ok\"}", [] { return start_up(false); }, false},
        {"listers_default", peer::maker, "POST", "/listers/default", "{\"user\":\"demo\"}",
         [] { return start_up(true); }},
        {"recent_vehicles", peer::maker, "GET", "/recent.json", "{\"bike_name\":\"2004 Honda VTX1300\"}",
         [] { return !donor_vehicles_page::take_recent(donor_vehicles_page::fetch_recent()).empty(); }},
        {"ckuploader", peer::maker, "GET", "/ckuploader", "{\"ok\":true}",
         [] {
             startup_windows windows;
             set_uploader_credentials("", "");
             return uploader_login(windows);
         }, false},
        {"tag_list_save", peer::maker, "POST", "/tags.json", "{\"saved\":true}",
         [] {
             tag t;
             t.title = "Scratched";
             auto taken = std::make_shared<std::promise<bool>>();
             std::future<bool> answer = taken->get_future();
             queue_tag_list_save("tags", {t}, [taken](bool ok) { taken->set_value(ok); });
             EXPECT_EQ(answer.wait_for(testing_support::fault_deadline), std::future_status::ready);
             return answer.get();
         }},
        {"stock_number_used", peer::maker, "GET", "/nextnumber", "twelve and a half",
         [] {
             default_listing_services({}).tell_stock_number(next_number_path("1042"));
             return true;
         }, false},
        {"donor_vehicle_update", peer::maker, "POST", "/updatebike", "{\"saved\":true}",
         [] {
             const donor_fields fields{"2004 Honda VTX1300", "250.00", "2004", "12000", "12500", ""};
             post_donor_vehicle(fields, {money::from_cents(25000), 12000, 2004});
             return true;
         }, false},
        {"mpn_database_of_a_part", peer::maker, "GET", "/media/mpn/by-part/carburetor.json",
         "{\"Honda\":\"CRF450R\"}",
         [] {
             return !get_mpn_database("carburetor")->empty();
         }},
        {"mpn_picture", peer::maker, "POST", "/mpn-images/", "{\"saved\":true}", post_first_picture, false},
    };
}

// A new MPN entry saved as the MPN editor's OK saves it: taken when, once
// its save has ended, the entry is still there (a refused one goes).
bool save_new_mpn_entry()
{
    mpnentry entry;
    entry.variations.push_back({"Left", "45100-MEE-099", "", "https://example.com/caliper", 0});
    save_mpn(2005, entry, "Fault Matrix Caliper", "Honda", "CBR600RR", "");
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    auto data = mpn_store().locked();
    const mpnmakes& makes = data->tree["fault matrix caliper"];
    auto make = makes.find("honda");
    if (make == makes.end())
        return false;
    auto model = make->second.find("cbr600rr");
    if (model == make->second.end())
        return false;
    auto submodel = model->second.find("");
    return submodel != model->second.end() && submodel->second.count(2005) == 1;
}

// A new part template saved as the template editor's OK saves it: taken
// when, once its save has ended, it is still in the list (a refused one
// goes). Any text of a 2xx reply is taken (a whole number is its id).
bool save_new_part_template()
{
    get_parts(false);
    part fresh;
    fresh.title = "Fault Matrix Mirror";
    fresh.category = "35583";
    fresh.record = part::new_record();
    {
        parts_ref parts;
        parts->push_back(fresh);
    }
    fresh.save();
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    parts_ref parts;
    const part* listed = find_record(*parts, fresh.record);
    return listed != nullptr;
}

// The seller's own template (built-in ones are only hidden, never deleted).
const char* const own_template =
    "[{\"id\":2001,\"title\":\"Fault Matrix Mirror\",\"listing_title\":\"Mirror\",\"keywords\":\"mirror\","
    "\"group\":\"Body\",\"conditions\":\"Good\",\"category\":35583,\"builtin\":false}]";

// The list of templates as the parts page had it when it opened, before the
// server failed.
void load_templates_before_the_fault(const std::string& list)
{
    current_standin->put("parts.json", list);
    const wxString server = setting::server_url.get();
    setting::server_url.set(wxString::FromUTF8(current_standin->base_url()));
    reset_parts_for_tests();
    try {
        get_parts(false);
    } catch (...) {
        setting::server_url.set(server);
        throw;
    }
    setting::server_url.set(server);
}

// The seller's template deleted as the parts page's menu deletes it: taken
// when, once the deletion has ended, the template is still gone from the
// list (a refused deletion puts it back).
bool delete_part_template()
{
    load_templates_before_the_fault(own_template);
    std::uint64_t record = 0;
    {
        parts_ref parts;
        auto found = std::find_if(parts->begin(), parts->end(),
                                  [](const part& p) { return p.title == "Fault Matrix Mirror"; });
        EXPECT_NE(found, parts->end());
        if (found == parts->end())
            return false;
        record = found->record;
        found->remove();
        parts->erase(found);
    }
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    parts_ref parts;
    return find_record(*parts, record) == nullptr;
}

// A catalogue reset as the backup menu runs it, with the notice it shows.
bool reset_catalogue(const char* path)
{
    const std::string said = reset_notice(send_catalogue_reset(path));
    if (said != "Reset succeeded.")
        told.push_back(said);
    return said == "Reset succeeded.";
}

// The maker's server's catalogue rows: the saves of the template and MPN
// editors and the backup menu's resets.
std::vector<request_row> maker_catalogue_rows()
{
    return {
        {"mpn_save", peer::maker, "POST", "/mpn.json", "{\"saved\":true}", save_new_mpn_entry, false},
        {"part_template_save", peer::maker, "POST", "/parts.json", "twelve and a half", save_new_part_template,
         false},
        {"part_template_delete", peer::maker, "DELETE", "/parts.json", "twelve and a half", delete_part_template,
         false},
        {"reset_models", peer::maker, "GET", "/reset/models", "done", [] { return reset_catalogue("/reset/models"); }},
        {"reset_parts", peer::maker, "GET", "/reset/parts", "done", [] { return reset_catalogue("/reset/parts"); }},
        {"reset_tags", peer::maker, "GET", "/reset/tags", "done", [] { return reset_catalogue("/reset/tags"); }},
    };
}

// What the editors, the MPN search, the category update of a seller without
// an eBay token and the main window's start ask the maker's server.
std::vector<request_row> maker_lookup_rows()
{
    return {
        {"fitment_lookup", peer::maker, "GET", "/lookup-mpn/", "{\"make\":\"Honda\"}",
         // Cached per set of numbers: a failure kept would answer the next time.
         [] { return !lookup_fitment({"45100-MEE-013"}).empty(); }},
        {"mpn_history", peer::maker, "GET", "/api/mpns/700/", "{\"id\":700}",
         [] { return !fetch_mpn_history(700).empty(); }},
        {"mpn_search", peer::maker, "GET", "/mpn2part/16100-MEN-A71/", "{\"vehicle\":\"Dirtbike\"}",
         [] { return !mpn_reply_vehicle(fetch_mpn_part("16100-MEN-A71")).empty(); }},
        {"part_number_suggestions", peer::maker, "GET", "/partwright-suggested/", "{\"suggestions\":[]}",
         [] { return !fetch_suggestions("Honda", "CBR600RR", 2005, "Front Brake Caliper").empty(); }},
        {"category_proxy", peer::maker, "GET", "/apiproxy/trading", "{\"categoryTreeId\":\"100\"}",
         [] {
             // A seller without an eBay token.
             const std::string said = update_categories("", "seller");
             if (said != "Categories updated.")
                 throw std::runtime_error(said);
             return true;
         }},
        {"users", peer::maker, "GET", "/api/users/", "{\"users\":[]}", [] { return !get_users(false).empty(); }},
        // Started as the main window is built; what it got waits for the
        // vehicle pages.
        // Started as the main window is built; its list waits for the parts
        // page (a failure there is told by the page's own download).
        {"part_templates_prefetch", peer::maker, "GET", "/parts.json", "{\"parts\":\"none\"}",
         [] {
             get_parts(true);
             return parts_prefetched_for_tests();
         }, true, nullptr, false},
        {"vehicles_prefetch", peer::maker, "GET", "/media/vehicles.json", "[\"Honda\",\"Yamaha\"]",
         [] {
             get_vehicles(true);
             return vehicles_at_hand_for_tests();
         }},
    };
}

// The maker's server's rows of a listing's upload, each through the upload
// as its thread runs it (a ctest of their own: each cell uploads a listing).
std::vector<request_row> maker_upload_rows()
{
    return {
        {"maker_picture_upload", peer::maker, "POST", "/uploadpic",
         "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></GetItemResponse>",
         [] { return upload_listing({.draft = true, .without_token = true, .pictures = 1}); }},
        {"draft", peer::maker, "POST", "/mkdraft", "twelve and a half",
         [] { return upload_listing({.draft = true}); }},
        {"listing_report", peer::maker, "POST", "/additem", "{\"saved\":true}",
         [] { return upload_listing({}); }, false},
        {"refusal_report", peer::maker, "POST", "/addfaileditem", "{\"saved\":true}",
         [] { return upload_listing({.refused = true}); }, false},
    };
}

// eBay's Trading calls, each through the function the program calls.
std::vector<request_row> trading_rows()
{
    return {
        {"GetItem", peer::ebay, "POST", trading_path, "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
                                                      "<Ack>Failure</Ack></GetItemResponse>",
         [] {
             ebay::item it;
             it.item_id = "335207641982";
             ebay::get_item("seller-token", it);
             return !it.view_url.empty();
         }},
        {"AddItem", peer::ebay, "POST", trading_path,
         "<AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></AddItemResponse>",
         [] {
             ebay::item it = listable();
             ebay::add_item("seller-token", it, 100);
             return !it.item_id.empty();
         }},
        {"ReviseItem", peer::ebay, "POST", trading_path,
         "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></GetItemResponse>",
         [] {
             ebay::revise_item("seller-token", "335207641982", money::from_cents(9995), "PW-1042");
             return true;
         }},
        {"GeteBayDetails", peer::ebay, "POST", trading_path,
         "<GetStoreResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></GetStoreResponse>",
         [] { return !ebay::get_details("seller-token").empty(); }},
        {"GetStore", peer::ebay, "POST", trading_path,
         "<GeteBayDetailsResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack>"
         "</GeteBayDetailsResponse>",
         [] { return !ebay::get_store("seller-token", "seller").empty(); }},
        // The seller's profile read at the sign-in, after the identity.
        {"GetUser", peer::ebay, "POST", trading_path,
         "<GetUserResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></GetUserResponse>", sign_in},
        // Asked at start-up; the reply is kept for the shipping section.
        {"GetShippingDiscountProfiles", peer::ebay, "POST", trading_path,
         "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack></GetItemResponse>",
         [] {
             setting::shipping_discount_profiles.set("");
             auto ended = std::make_shared<std::promise<void>>();
             std::future<void> end = ended->get_future();
             ebay::get_shipping_discount_profiles(
                 "seller-token",
                 [ended](HttpRequest* r, const std::string& reply) {
                     on_shipping_discount_profiles(r, reply);
                     ended->set_value();
                 },
                 [ended] { ended->set_value(); });
             EXPECT_EQ(end.wait_for(testing_support::fault_deadline), std::future_status::ready);
             return !setting::shipping_discount_profiles.get().empty();
         }},
    };
}

// eBay's REST requests: the search of the price research, the sign-in (its
// code exchange and Commerce Identity) and the token renewal.
std::vector<request_row> rest_rows()
{
    return {
        {"Browse_search", peer::ebay, "GET", "/buy/browse/v1/item_summary/search",
         "{\"total\":1,\"itemSummaries\":{\"itemId\":\"v1|1|0\"}}",
         [] {
             // The same search each time: a failure kept as "no offers"
             // would answer the next one.
             return !ebay_research_services()
                         .active_search("rear fender", money(), money(), true)
                         .empty();
         }},
        {"token_renewal", peer::ebay, "POST", token_path, "{\"token_type\":\"User Access Token\"}",
         [] {
             write_registry_dword("eBay Access Token Expires At", 1);
             return !ebay::access_token().empty();
         }},
        {"sign_in_code_exchange", peer::ebay, "POST", token_path, "{\"token_type\":\"User Access Token\"}",
         sign_in},
        {"sign_in_identity", peer::ebay, "GET", "/commerce/identity/v1/user/", "{\"userId\":\"nY4xQ1\"}",
         sign_in},
    };
}

// eBay's reference data the program reads through REST: the category tree
// ("Update categories"), a category's aspects (the specifics), the item
// conditions (the set-up and the part editor), the expired categories (the
// start's refresh) and the compatibility values (the listing page).
std::vector<request_row> reference_rows()
{
    return {
        {"category_tree", peer::ebay, "GET", "/commerce/taxonomy/v1/category_tree/100/get_category_subtree",
         "{\"categoryTreeId\":\"100\"}",
         [] {
             const std::string said = update_categories("seller-token", "seller");
             if (said != "Categories updated.")
                 throw std::runtime_error(said);
             return true;
         }},
        {"category_aspects", peer::ebay, "GET",
         "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category", "{\"aspects\":\"Brand\"}",
         // Cached per category: a failure kept would answer the next time.
         [] { return !ebay::get_aspects("seller-token", 33563).empty(); }},
        {"item_condition_policies", peer::ebay, "GET",
         "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies", "{\"categoryTreeId\":\"100\"}",
         [] {
             // As the set-up keeps them.
             setting::conditions.set("");
             setting::conditions.set(wxString::FromUTF8(ebay::get_category_features("seller-token", 6755)));
             return !load_condition_values().empty();
         }},
        {"expired_categories", peer::ebay, "GET", "/commerce/taxonomy/v1/category_tree/100/get_expired_categories",
         "{\"expiredCategories\":\"none\"}",
         [] {
             // As the start's refresh keeps them.
             setting::category_mappings.set("");
             setting::category_mappings.set(wxString::FromUTF8(ebay::get_category_mappings("seller-token")));
             return !read_category_mappings().empty();
         }},
        {"compatibility_values", peer::ebay, "POST",
         "/sell/metadata/v1/compatibilities/get_compatibility_property_values",
         "{\"propertyValues\":[{\"value\":\"VTX1300C\"}]}",
         [] {
             return !default_listing_page_services()
                         .compatibility_values("seller-token", "33563", "Honda", "")
                         .empty();
         }},
    };
}

// The picture files of a listing going to eBay's media service. A picture
// sent twice leaves an unused copy at eBay, never a second listing: the
// upload tries a busy or unreachable service again by itself, each try a
// request of its own, so the row drives one try, which sends each picture
// once. Such a try ends quietly (transfer_interrupted): the upload tries
// again in silence and asks the seller once when the tries are over; an
// unreachable eBay is the outage's one notice meanwhile.
std::vector<request_row> media_rows()
{
    return {
        {"picture_upload", peer::ebay, "POST", "/commerce/media/v1_beta/image/create_image_from_file",
         "{\"imageId\":\"v1|1\"}",
         [] {
             const std::string path = std::string(std::getenv("HOME")) + "/fender.jpg";
             std::ofstream(path, std::ios::binary) << "\xff\xd8\xff\xe0 a picture of a fender";
             try {
                 return !ebay::upload_picture("seller-token", path).url.empty();
             } catch (const ebay::transfer_interrupted&) {
                 return false;
             }
         }, true, nullptr, false},
    };
}

// eBay's web pages: the price research's sold listings.
std::vector<request_row> web_rows()
{
    return {
        {"sold_page", peer::ebay, "GET", "/sch/i.html",
         "<!DOCTYPE html><html><body><ul class=\"srp-results\"><li>Rear fender</li></ul></body></html>",
         [] {
             research_request request;
             request.search_text = "rear fender";
             research_services services = ebay_research_services();
             services.active_search = [](const std::string&, money, money, bool) {
                 return std::vector<searchresult>();
             };
             const research_outcome out = run_research(request, services, {});
             if (!out.failures.empty())
                 throw std::runtime_error(research_failure_message(out.failures));
             return !out.sold.empty();
         }},
    };
}

// A research result's thumbnail fetched as the research list fetches it:
// taken when a picture came. Nothing is kept of it but the list's row.
bool fetch_thumbnail()
{
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> taken = answer->get_future();
    fetch_research_thumbnail(
        get_ebay_url() + "/thumbs/2.jpg", {}, [](const std::function<void()>& on_gui) { on_gui(); },
        [answer](const wxImage& image) { answer->set_value(image.IsOk()); }, [answer] { answer->set_value(false); });
    EXPECT_EQ(taken.wait_for(testing_support::fault_deadline), std::future_status::ready);
    return taken.valid() && taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready && taken.get();
}

// A picture on disk, downloaded from the maker's server: taken when it is a
// picture; a failure leaves no file (a broken one would be shown from then on
// and never asked for again).
bool kept_picture(const std::string& file)
{
    std::error_code ignored;
    const bool ok = std::filesystem::exists(file, ignored) && platform::decode_picture(file).IsOk();
    if (!ok) {
        EXPECT_FALSE(std::filesystem::exists(file, ignored)) << "a broken picture was kept in " << file;
    }
    return ok;
}

// The maker's pictures are BMP files, which the toolkit decodes (the
// program adds its readers at start).
void add_bmp_reader()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
}

// A part template's tile picture, loaded for the parts page: the template's
// file is missing, so it is downloaded from "/media/".
bool load_tile_picture()
{
    part tank;
    tank.image = "parts/fuel-tank.bmp";
    tank.title = "Fuel Tank";
    add_bmp_reader();
    const std::string file = tank.image_file().utf8_string();
    {
        thumbnail_loader loader([](std::vector<thumbnail>&) {});
        loader.load({thumbnail_job::of(tank, 1)});
        // The download ends in the file, or in the loader's giving up.
        (void)testing_support::eventually([&] {
            std::error_code ignored;
            return loader.pending() == 0 || std::filesystem::exists(file, ignored);
        });
    }
    return kept_picture(file);
}

// A part number's picture shown in the MPN editor, kept in the pictures'
// folder.
bool load_part_number_picture()
{
    add_bmp_reader();
    return kept_picture(cache_server_picture("/media/mpn/images/carburetor.bmp").utf8_string());
}

const char* const video_path = "/commerce/media/v1_beta/video";
// The upload of the video the stand-in creates with number 7.
const char* const video_upload_path = "/commerce/media/v1_beta/video/5e0c1d2b3a4f00000000000000000007/upload";

// A listing's video sent to eBay's media service, one try (as the listing's
// upload makes it; its tries again are its own): created, then its bytes
// sent. With `created_first`, the creation is answered well and the fault
// meets the bytes' upload.
bool send_listing_video(bool created_first)
{
    const std::string path = current_home + "/rear-fender.mp4";
    std::ofstream(path, std::ios::binary) << std::string("\0\0\0\x18" "ftypmp42", 12) << std::string(2000, 'v');
    current_standin->put("ebay/next video", "7");
    // The matrix's short limits, as a try again has limits of its own.
    const ebay::transfer_limits limits{HttpRequest::default_connect_timeout.load(),
                                       HttpRequest::default_receive_timeout.load()};
    try {
        std::optional<ebay::created_video> created;
        if (created_first) {
            const wxString ebay_url = setting::ebay_url.get();
            setting::ebay_url.set(wxString::FromUTF8(current_standin->base_url()));
            try {
                created = ebay::create_video("seller-token", path, limits);
            } catch (...) {
                setting::ebay_url.set(ebay_url);
                throw;
            }
            setting::ebay_url.set(ebay_url);
        } else
            created = ebay::create_video("seller-token", path, limits);
        ebay::send_video("seller-token", *created, path, limits);
        return true;
    } catch (const ebay::transfer_interrupted&) {
        return false;
    }
}

// A printing system that keeps what it prints, in place of CUPS.
struct kept_labels : label::printing_system {
    std::shared_ptr<std::vector<label::document>> printed;
    explicit kept_labels(std::shared_ptr<std::vector<label::document>> p) : printed(std::move(p)) {}
    std::vector<label::destination> label_printers() override
    {
        return label::choose_label_printers({{"LabelWriter", "DYMO LabelWriter 450", "", false}});
    }
    void print(const label::document& tag, const label::destination&) override { printed->push_back(tag); }
};

const char* const tag_picture_path = "/thumbs/2.jpg";

// The inventory tag of a listed item printed as History's Reprint prints
// it: the item read from eBay, its first picture downloaded for the tag.
// The item is listed with its picture where the cell's eBay is, and read
// from eBay answering well, so that the fault meets the picture. Taken when
// the tag was printed with the picture, nothing told.
bool print_listed_item_tag()
{
    const std::string picture = get_ebay_url() + tag_picture_path;
    current_standin->put("ebay/item/110000000042",
                         "<AddItemRequest><Item><Title>Rear Fender</Title><SKU>PW-1042</SKU><PictureDetails>"
                         "<PictureURL>" + picture + "</PictureURL></PictureDetails></Item></AddItemRequest>");
    const std::string folder = current_home + "/program";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(PARTWRIGHT_LABELS_DIR))
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    platform::set_program_folder_for_tests(folder);
    auto printed = std::make_shared<std::vector<label::document>>();
    const label::printing_system_factory factory = label::set_printing_system_factory(
        [printed]() -> std::unique_ptr<label::printing_system> { return std::make_unique<kept_labels>(printed); });
    const label_prompts prompts = set_label_prompts(
        {[](const wxString& text, const wxString&) { told.push_back(text.utf8_string()); },
         [](const wxString& text, bool) {
             told.push_back(text.utf8_string());
             return false;
         },
         [](const wxString&) {}});
    const wxString ebay_url = setting::ebay_url.get();
    setting::ebay_url.set(wxString::FromUTF8(current_standin->base_url()));
    const size_t told_before = told.size();
    print_item_tag("110000000042");
    setting::ebay_url.set(ebay_url);
    set_label_prompts(prompts);
    label::set_printing_system_factory(factory);
    platform::set_program_folder_for_tests({});
    bool with_picture = false;
    for (const label::document& tag : *printed)
        for (const label::object& o : tag.objects())
            with_picture = with_picture || !o.picture.empty();
    return told.size() == told_before && printed->size() == 1 && with_picture;
}

const char* const camera_picture_path = "/ccapi/ver100/contents/card1/100PICTS/MATRIX.JPG";

// A picture taken with the network camera while a listing page polls it:
// taken when it was added to the page, nothing told. The camera at the
// cell's address; a camera that never answers is named at once (the page's
// bound of silence is the matrix's own).
bool take_network_camera_picture()
{
    const int standin_port = std::stoi(current_standin->base_url().substr(current_standin->base_url().rfind(':') + 1));
    current_standin->put("camera hold ms", "0");
    {
        httplib::Client camera("127.0.0.1", standin_port);
        // What earlier cells shot and no poll took is taken first.
        (void)camera.Get("/ccapi/ver100/event/polling");
        (void)camera.Post("/standin/camera/shoot?name=MATRIX.JPG",
                          picture_files::jpeg_bytes(picture_files::quarters(8, 8)), "image/jpeg");
    }
    const ccapi_target target{"127.0.0.1", std::stoi(current_base.substr(current_base.rfind(':') + 1))};
    auto added = std::make_shared<std::atomic<int>>(0);
    auto noticed = std::make_shared<std::atomic<int>>(0);
    platform::notice_sink forward = platform::set_notice_sink(nullptr);
    platform::set_notice_sink([forward, noticed](const platform::notice& n) {
        ++*noticed;
        forward(n);
    });
    std::shared_ptr<std::atomic<bool>> running =
        start_ccapi_feed(target, {platform::photos_folder(), [added](const std::string&) { ++*added; }},
                         std::chrono::milliseconds(0));
    const bool ended = testing_support::eventually([&] { return *added > 0 || *noticed > 0; });
    stop_ccapi_feed(running, target);
    std::weak_ptr<std::atomic<bool>> chain = running;
    running.reset();
    EXPECT_TRUE(testing_support::eventually([&] { return chain.expired(); }));
    platform::set_notice_sink(forward);
    EXPECT_TRUE(ended) << "the camera's picture neither came nor was told";
    return *added == 1 && *noticed == 0;
}

// Bytes that begin as a JPEG and are none.
const char* const no_picture = "\xff\xd8\xff\xe0 these bytes are no picture of a part";

// The pictures the program downloads: the research list's thumbnails, the
// maker's pictures of part templates (the parts page's tiles) and of part
// numbers (the MPN editor's), the network camera's pictures and the picture
// on an item's inventory tag.
std::vector<request_row> picture_rows()
{
    return {
        {"research_thumbnail", peer::ebay, "GET", "/thumbs/2.jpg", no_picture, fetch_thumbnail, true,
         "media/thumbs/fuel-tank.jpg", false},
        {"tile_picture", peer::maker, "GET", "/media/parts/fuel-tank.bmp", no_picture, load_tile_picture, true,
         "media/parts/fuel-tank.bmp", false},
        {"part_number_picture", peer::maker, "GET", "/media/mpn/images/carburetor.bmp", no_picture,
         load_part_number_picture, true, "media/mpn/carburetor.bmp", false},
        {"network_camera_picture", peer::camera, "GET", camera_picture_path, no_picture, take_network_camera_picture,
         true, "media/thumbs/fuel-tank.jpg"},
        {"inventory_tag_picture", peer::ebay, "GET", tag_picture_path, no_picture, print_listed_item_tag, true,
         "media/thumbs/fuel-tank.jpg"},
    };
}

// A listing's video going to eBay's media service in its two steps.
std::vector<request_row> video_rows()
{
    return {
        {"video_create", peer::ebay, "POST", video_path, "{\"videoId\":\"5e0c\"}", [] { return send_listing_video(false); },
         true, nullptr, false},
        {"video_upload", peer::ebay, "POST", video_upload_path, "{\"videoId\":\"5e0c\"}",
         [] { return send_listing_video(true); }, false, nullptr, false},
    };
}

// Words of the transport, and web pages, that must never reach the seller.
bool has_transport_words(const std::string& text)
{
    // The program's own words at start-up ("Failed to connect to server: 500");
    // curl's name a host and port.
    if (text.rfind("Failed to connect to server: ", 0) == 0)
        return false;
    for (const char* words : {"HttpSendRequest", "curl", "Couldn't", "Failed to connect", "timed out",
                              "Operation too slow", "Transferred a partial file", "Recv failure",
                              "json.exception"})
        if (text.find(words) != std::string::npos)
            return true;
    // A web page's markup: an error page of a proxy or a front end.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("<html") != std::string::npos || lower.find("<!doctype") != std::string::npos;
}

// The peer's own reply in a message: its markup or JSON, or the whole reply
// when it is markup or JSON. What could not be read goes to the failure
// files; the seller reads what was not done, in the program's words.
bool has_reply_text(const std::string& text, const std::string& reply)
{
    for (const char* fragment : {"<?xml", "xmlns", "</", "{\"", "[\""})
        if (text.find(fragment) != std::string::npos)
            return true;
    const std::size_t first = reply.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || std::string("<{[").find(reply[first]) == std::string::npos)
        return false;
    return text.find(reply.substr(first)) != std::string::npos;
}

standin::scripted_reply reply_for(fault f, const request_row& row, int elsewhere_port)
{
    standin::scripted_reply r;
    switch (f) {
    case fault::cut:
        if (row.picture) {
            r = {200, current_standin->read_data(row.picture), "image/jpeg"};
            r.cut_after = r.body.size() / 2;
            break;
        }
        r = {200, std::string(3000, ' ') + row.wrong_shape, "application/json"};
        r.cut_after = 200;
        break;
    case fault::status_500: r = {500, "<html>Internal Server Error</html>", "text/html"}; break;
    case fault::status_503: r = {503, "", "text/plain"}; break;
    case fault::status_429: r = {429, "{\"errors\":[{\"message\":\"Too many requests\"}]}", "application/json"}; break;
    // A refusal whose body is the front end's error page, not the server's words.
    case fault::refusal_page:
        r = {404, "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body>Not Found</body></html>",
             "text/html"};
        break;
    case fault::web_page:
        r = {200, "<!DOCTYPE html><html><body>Please sign in to the network</body></html>", "text/html"};
        break;
    case fault::wrong_shape: r = {200, row.wrong_shape, "text/plain"}; break;
    case fault::redirect:
        r = {302, "", "text/plain"};
        r.headers.emplace("Location", "http://127.0.0.2:" + std::to_string(elsewhere_port) + row.path);
        break;
    default: break;
    }
    return r;
}

// The receive limit of a cell whose peer answers (the time-out's is a
// second): longer than a reply is held, so that a held reply never turns
// into a time-out.
const long held_receive_timeout = 30;

// Whether the GUI thread runs what is posted to it while the peer holds a
// reply of the row: each request of the row's path waits at its peer until a
// call posted to the GUI thread has run (or a bound far beyond what a
// loaded machine takes, yet below the cell's receive limit). A GUI thread
// held by the request (sent there, or waiting for it or for what it locks)
// never runs the call while the reply is held.
class held_replies {
public:
    // On the peer's thread, as a request arrives.
    void hold_until_gui_answers()
    {
        auto ran = std::make_shared<std::promise<void>>();
        std::future<void> answer = ran->get_future();
        const bool posted = platform::post_to_gui_thread([ran] { ran->set_value(); });
        const bool answered = posted && answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        std::lock_guard lock(mutex_);
        ++held_;
        unanswered_ += !answered;
    }
    std::function<void()> hook()
    {
        return [this] { hold_until_gui_answers(); };
    }
    void forget()
    {
        std::lock_guard lock(mutex_);
        held_ = unanswered_ = 0;
    }
    int held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    int unanswered() const
    {
        std::lock_guard lock(mutex_);
        return unanswered_;
    }

private:
    mutable std::mutex mutex_;
    int held_ = 0;
    int unanswered_ = 0;
};

// A row's drive as the program's worker runs it, the GUI thread pumping
// (and watched) meanwhile; returns what the drive returned or throws what it
// threw.
bool drive_off_gui_thread(const request_row& row, const std::string& cell)
{
    testing_support::gui_thread_probe probe;
    bool taken = false;
    std::exception_ptr thrown;
    try {
        taken = testing_support::off_gui_thread([&row, &cell] {
            SCOPED_TRACE(cell);
            return row.drive();
        });
    } catch (...) {
        thrown = std::current_exception();
    }
    EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap)
        << "the GUI thread stopped answering while the row's request was under way";
    if (thrown)
        std::rethrow_exception(thrown);
    return taken;
}

}

class FaultMatrix : public testing::TestWithParam<request_row> {};

// Each row is a test of its own, so that the rows run side by side.
TEST_P(FaultMatrix, EveryFailureOfItsPeer)
{
    const request_row& row = GetParam();
    // The program's check that no request starts on the GUI thread is on: a
    // cell whose request were sent there fails.
    ASSERT_TRUE(platform::on_gui_thread());
    const platform::gui_thread_request_hook refusal = platform::set_gui_thread_request_hook({});
    platform::set_gui_thread_request_hook(refusal);
    ASSERT_TRUE(refusal);
    held_replies held;   // outlives the servers that hold for it
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::standin_fixture elsewhere;   // where a redirect leads: never asked
    testing_support::stalled_server stalled;
    stalled.on_arrival(held.hook());
    standin.server().before_scripted_replies(held.hook());
    const std::string nowhere = testing_support::nowhere();
    // Time-outs in seconds, not minutes.
    const long receive = HttpRequest::default_receive_timeout.exchange(1);
    const long connect = HttpRequest::default_connect_timeout.exchange(2);
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    set_ebay_refresh_token("refresh-token");
    write_registry_dword("eBay Refresh Token Expires At", 2000000000);

    current_standin = &standin.server();
    current_home = home.path();
    {
        for (fault f : all_faults) {
            const std::string cell = std::string(row.name) + " / " + fault_name(f);
            SCOPED_TRACE(cell);
            clear_caches();
            held.forget();
            HttpRequest::default_receive_timeout = f == fault::time_out ? 1 : held_receive_timeout;
            platform::forget_outages();
            standin.server().clear_scripts();
            standin.server().clear_received();
            // Where the row's server is for this cell.
            std::string base = standin.base_url();
            if (f == fault::refused)
                base = nowhere;
            else if (f == fault::time_out) {
                base = stalled.base_url();
                stalled.hold(row.path);
            }
            current_base = base;
            write_registry_string(wxString::FromUTF8(row.server == peer::maker ? base : standin.base_url()),
                                  "Server URL");
            write_registry_string(wxString::FromUTF8(row.server == peer::ebay ? base : standin.base_url()),
                                  "eBay URL");
            std::string reply;   // what the peer answers in the cell
            if (f != fault::refused && f != fault::time_out) {
                const standin::scripted_reply scripted = reply_for(f, row, elsewhere.port());
                reply = scripted.body;
                standin.server().script(row.method, row.path, scripted);
            }

            testing_support::notice_recorder notices;
            told.clear();
            bool good = false;
            bool told_as_outage = false;
            std::string thrown;
            try {
                good = drive_off_gui_thread(row, cell);
            } catch (const platform::unreachable_error& e) {
                told_as_outage = true;
                thrown = e.what();
            } catch (const std::exception& e) {
                thrown = e.what();
            }
            if (f == fault::wrong_shape && !row.body_read)
                EXPECT_TRUE(good) << "the answer is in the status: a body of its own is no failure";
            else
                EXPECT_FALSE(good) << "a failure was read as an answer";
            // At most one message for the action: a notice, or the error its
            // caller tells (none more for an outage already told).
            std::vector<std::string> texts = notices.texts();
            texts.insert(texts.end(), told.begin(), told.end());
            const size_t messages = texts.size() + (!thrown.empty() && !told_as_outage ? 1 : 0);
            EXPECT_LE(messages, 1u) << (texts.empty() ? thrown : texts.front()) << "\n" << thrown;
            if (row.failure_told && !good) {
                EXPECT_EQ(messages, 1u) << "the failure was not told";
            }
            for (const std::string& text : texts) {
                EXPECT_FALSE(has_transport_words(text)) << text;
                EXPECT_FALSE(has_reply_text(text, reply)) << text;
            }
            if (!told_as_outage) {
                EXPECT_FALSE(has_transport_words(thrown)) << thrown;
                EXPECT_FALSE(has_reply_text(thrown, reply)) << thrown;
            }
            // Nothing sent twice, nothing sent where the redirect pointed.
            size_t sent = 0;
            for (const auto& request : standin.server().received(row.path))
                sent += request.method == row.method;
            EXPECT_LE(sent, 1u);
            EXPECT_TRUE(elsewhere.server().received().empty());
            EXPECT_EQ(held.unanswered(), 0)
                << "the GUI thread did not answer while the peer held the reply, of " << held.held() << " held";

            // The server answers again: nothing of the failure was kept, the
            // next good answer is taken.
            standin.server().clear_scripts();
            // A good answer has the room of any held one.
            HttpRequest::default_receive_timeout = held_receive_timeout;
            HttpRequest::default_connect_timeout = connect;
            current_base = standin.base_url();
            write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
            write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
            notices.texts();
            told.clear();
            bool again = false;
            try {
                again = drive_off_gui_thread(row, cell);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the next good answer was not taken: " << e.what();
            }
            EXPECT_TRUE(again);
        }
    }
    HttpRequest::default_receive_timeout = receive;
    HttpRequest::default_connect_timeout = connect;
    clear_caches();
    platform::forget_outages();
}

namespace {

std::string row_name(const testing::TestParamInfo<request_row>& info)
{
    return info.param.name;
}

}

INSTANTIATE_TEST_SUITE_P(Maker, FaultMatrix, testing::ValuesIn(maker_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(MakerCatalogue, FaultMatrix, testing::ValuesIn(maker_catalogue_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(MakerLookups, FaultMatrix, testing::ValuesIn(maker_lookup_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(MakerUploads, FaultMatrix, testing::ValuesIn(maker_upload_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Trading, FaultMatrix, testing::ValuesIn(trading_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Rest, FaultMatrix, testing::ValuesIn(rest_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Reference, FaultMatrix, testing::ValuesIn(reference_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Media, FaultMatrix, testing::ValuesIn(media_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Web, FaultMatrix, testing::ValuesIn(web_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Pictures, FaultMatrix, testing::ValuesIn(picture_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Video, FaultMatrix, testing::ValuesIn(video_rows()), row_name);
