// What the seller sees for one press that reaches a peer in an outage:
// exactly one word (a message box, a notice, a line, a row and the status
// line of the dialog the press was made in), never two, never none, and
// none that quotes the peer's reply or names the transport.
//
// Rows: the seller's presses that send a request, driven as the press runs
// them (the upload as Next's upload thread runs it, with each request it
// makes that can fail alone: AddItem, its read-back, the pictures'
// transfers, the report; the conditions page's lists; Next on the
// conditions page; the inventory
// dialog's own Enter and "Print item tag"; the answer to "Enter new price";
// the catalogue editors' OK, which queue their saves: a model, a template,
// a tag list, an MPN entry; the Reset dialog's resets; History's "Try
// again"; the home page's MPN search and a part picked after it; Home's recent donor vehicles and the
// donor vehicle's Next; File > "Change lister", the lister's sign-in; File >
// "Update categories"; the MPN editor: "&MPN..." that loads the part's
// MPN data, what the editor loads as it shows (the users, the entry's
// picture), its History and its OK; the Fitment dialog; the listing page's
// stock number; a vehicle type's road through the vehicles database; the
// pictures of the parts page's tiles; the conditions page's part-number
// column; more of the editors' and pages' own presses in
// gui_pressmatrix_pages.cpp, on the frame of app/pressmatrix.h). Columns:
// the ways the peer fails (cannot be
// reached, a gateway's 502 and 504, each an outage), and "told before": a
// second press in the same outage, whose one word is a line (never a second
// box of the outage). A second test gives each row a refusal (400) and an
// answer that cannot be read (200 with a gateway's page): one word too.
#include "app/bannertools.h"
#include "app/conditionspage.h"
#include "app/donorpanel.h"
#include "app/homepage.h"
#include "app/tile.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/partsmenu.h"
#include "app/partspage.h"
#include "app/pageworktest.h"
#include "app/pressmatrix.h"
#include "app/relistcommand.h"
#include "app/wizarddialogs.h"
#include "core/cataloguereset.h"
#include "core/model.h"
#include "core/modelstore.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "core/money.h"
#include "core/mpndatabase.h"
#include "core/part.h"
#include "core/partstore.h"
#include "core/taglists.h"
#include "core/users.h"
#include "core/vehicles.h"
#include "editors/backup.h"
#include "editors/editpartdlg.h"
#include "editors/edittag.h"
#include "editors/fitment.h"
#include "editors/mpneditor.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchlists.h"
#include "listing/researchmenu.h"
#include "listing/uploadenv.h"
#include "listing/uploadlisting.h"
#include "listing/uploadthread.h"
#include "controls/icongrid.h"
#include "platform/contextmenu.h"
#include "platform/httprequest.h"
#include "platform/httptransfers.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "settings/inventory.h"
#include "settings/labelprompts.h"
#include "support/guitest.h"
#include "support/waiting.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace press_matrix {

enum class fault { unreachable, status_502, status_504 };

const char* fault_name(fault f)
{
    switch (f) {
    case fault::unreachable: return "cannot be reached";
    case fault::status_502: return "502";
    case fault::status_504: return "504";
    }
    return "";
}


std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The program's own words for a request, not what the seller asked for,
// count as transport ("the request for /parts.json").
bool names_transport_or_reply(const std::string& text)
{
    for (const char* words : {"HttpSendRequest", "curl", "Couldn't", "Failed to connect", "timed out", "Recv failure",
                              "Proxy Error", "upstream", "<html", "</", "xmlns", "the request for /"})
        if (lower(text).find(lower(words)) != std::string::npos)
            return true;
    // A status by its number or its protocol's name: "HTTP status 400",
    // "eBay answered 404", "(502 Bad Gateway)", curl's "failed: 7".
    static const std::regex status(
        R"(\bHTTP\b|status [0-9]{3}|answered [0-9]{3}|\([0-9]{3}\b|\b[0-9]{3} (Bad|Service|Gateway|Not|Internal)|)"
        R"(failed: [0-9])");
    return std::regex_search(text, status);
}

// The listing uploaded as Next's upload thread runs it (run_upload), with
// its pictures; without an eBay token they go through the maker's server.
void upload_as_next(press_env& env, int pictures, bool ebay_token)
{
    setting::use_salvagedesk.set(false);
    setting::incremental_inventory.set(false);
    set_ebay_access_token(ebay_token ? "seller-token" : "");
    set_ebay_user("matrix seller");
    listing l;
    for (int i = 1; i <= pictures; ++i) {
        const std::string file = std::string(std::getenv("HOME")) + "/listed" + std::to_string(i) + ".jpg";
        testing_support::write_file(file, upload_test::picture_bytes(i));
        l.item.picture_files.push_back(wxString::FromUTF8(file));
    }
    l.item.title = "Honda VTX1300 Rear Fender";
    l.item.category_id = "35583";
    l.item.price = 89.95_usd;
    l.item.sku = "PW-1042";
    l.item.description = "<p>Rear fender</p>";
    l.item.domestic.options.resize(1);
    l.item.domestic.options[0].service = "UPSGround";
    l.item.domestic.options[0].rate = 24.5_usd;
    model vtx;
    vtx.make = "Honda";
    vtx.title = "VTX1300";
    vtx.ranges.push_back({"VTX1300", "R", 2004, 2008});
    part fender;
    fender.title = "Rear Fender";
    upload_services services;
    services.pause = [](int) {};
    services.now = [] { return std::int64_t(1'800'000'000); };
    services.retry_limits = {1, 1};
    services.print_tag = [](const inventory_tag&) {};
    auto gui = std::make_shared<upload_test::scripted_gui>();
    listing_upload up(l, "Rear fender, no cracks.", vtx, fender, {.year = 2004}, gui, services);
    testing_support::off_gui_thread([&] { return run_upload(up, *gui); });
    for (const std::string& text : gui->texts())
        env.own_words.push_back(text);
}

void list_item(press_env& env)
{
    upload_as_next(env, 0, true);
}

void list_pictures_on_ebay(press_env& env)
{
    upload_as_next(env, 2, true);
}

void list_pictures_through_maker(press_env& env)
{
    upload_as_next(env, 2, false);
}

void fail_on_standin_ebay(press_env& env, const char* method, const char* path, int status)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    standin::scripted_reply failing;
    failing.status = status;
    failing.body = gateway_page;
    failing.content_type = "text/html";
    env.maker.server().script(method, path, failing);
}

// eBay's media service, answering the pictures.
const char* const media_path = "/commerce/media/v1_beta/image/create_image_from_file";

void fail_media(press_env& env, int status)
{
    fail_on_standin_ebay(env, "POST", media_path, status);
}

// The inventory dialog's own presses: its words are its status line and
// the label prompts' messages.
struct inventory_press {
    std::unique_ptr<inventory> dialog = std::make_unique<inventory>(nullptr);
    std::vector<std::string> prompted;
    label_prompts previous;
    inventory_press()
    {
        label_prompts recorder;
        recorder.message = [this](const wxString& text, const wxString&) { prompted.push_back(text.utf8_string()); };
        recorder.printer_alert = [this](const wxString& text, bool) {
            prompted.push_back(text.utf8_string());
            return false;
        };
        recorder.open_page = [](const wxString&) {};
        previous = set_label_prompts(recorder);
    }
    ~inventory_press() { set_label_prompts(previous); }
    void finish(press_env& env)
    {
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
        for (const std::string& text : prompted)
            env.own_words.push_back(text);
        const std::string status = dialog->status_line->GetLabel().utf8_string();
        if (!status.empty())
            env.own_words.push_back(status);
    }
};

void print_item_tags(press_env& env)
{
    setting::inventory_options.set(0);
    inventory_press p;
    p.dialog->item_tag->SetValue("110000000011,110000000012,110000000013");
    wxCommandEvent click;
    p.dialog->on_print_item_tag(click);
    p.finish(env);
}

void scan_item(press_env& env)
{
    inventory_press p;
    p.dialog->lookup->SetValue("110000000021");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, p.dialog->lookup->GetId());
    enter.SetEventObject(p.dialog->lookup);
    p.dialog->lookup->GetEventHandler()->ProcessEvent(enter);
    p.finish(env);
}

// The answer to "Enter new price:" sent, as the research list's menu sends it.
void enter_new_price(press_env&)
{
    set_ebay_access_token("seller-token");
    auto* page = new wxFrame(nullptr, wxID_ANY, "research");
    page->Show();
    research_row record;
    record.item_id = "110000000031";
    send_new_price(record, money::from_cents(4500), page);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    page->Destroy();
    testing_support::pump_events();
}

// A catalogue editor's OK: the models saved through their queue.
void save_catalogue(press_env&)
{
    model m;
    m.make = "Honda";
    m.title = "Press Matrix 7";
    save_models({m}, true);
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    testing_support::pump_events();
}

void fail_aspects(press_env& env, int status)
{
    fail_on_standin_ebay(env, "GET", aspects_path, status);
}

// Next on the conditions page of a chosen part with a condition ticked: the
// words are what it showed beside the listing page that follows.
void conditions_next(press_env& env)
{
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    wizard_dialogs dialogs;
    dialogs.message = [&env](const wxString& text) { env.own_words.push_back(text.utf8_string()); };
    dialogs.keep_oem = [] { return oem_answer{true, false}; };
    set_wizard_dialogs_for_tests(dialogs);
    {
        open_frame open;
        // Showing the page asks eBay too (its specifics' names): that is the
        // parts page's press, whose words are not this row's; its outage is
        // forgotten unless it was told before this press.
        const bool told_before = platform::server_in_outage("eBay");
        {
            testing_support::notice_recorder page_notices;
            testing_support::box_recorder page_boxes;
            page_work::conditions_ready(*open);
            EXPECT_TRUE(testing_support::wait_for_background_outcomes());
            testing_support::pump_events();
        }
        if (!told_before)
            platform::forget_outages();
        open.next();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
    }
    set_wizard_dialogs_for_tests({});
    reset_users_for_tests();
    reset_parts_for_tests();
}

// The conditions page shown for a chosen part: its condition, damage and
// tag lists come from the maker's server first. A page without one of its
// lists is not shown as though the list were empty.
void conditions_lists(press_env& env)
{
    mainframe& frame = *env.window->frame;
    page_work::choose_vehicle_and_part(frame);
    frame.show_conditions(true);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    if (auto* page = dynamic_cast<conditionspage*>(frame.page_in_view())) {
        EXPECT_GT(page->controls_for_tests().tags->GetCount(), 0u) << "the conditions page was shown without its tags";
    }
}

// The conditions page shown again, its lists and the part's MPN data at
// hand from the first time: the part numbers the maker's server suggests
// for the part's column are asked each time.
void conditions_mpn_column(press_env& env)
{
    mainframe& frame = *env.window->frame;
    frame.show_conditions(true);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The parts page's "Hide" of a group: each of its templates saved at the
// maker's server, one press.
void hide_group(press_env& env)
{
    auto* page = dynamic_cast<partspage*>(env.window->frame->page_in_view());
    ASSERT_NE(page, nullptr);
    page->on_hide_group("Exhaust");
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The parts list's "&Edit..." of the group's two templates: the bulk
// editor's OK saves each of them, one press.
void bulk_edit(press_env& env)
{
    auto* page = dynamic_cast<partspage*>(env.window->frame->page_in_view());
    ASSERT_NE(page, nullptr);
    icon_grid* list = page->list();
    int chosen = 0;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        const wxString title = list->GetItemText(row);
        const bool pick = title == "Muffler" || title == "Exhaust Header";
        list->Select(row, pick);
        chosen += pick;
    }
    ASSERT_EQ(chosen, 2);
    struct ok_to_editor : wxModalDialogHook {
        int seen = 0;
        ok_to_editor() { Register(); }
        ~ok_to_editor() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (!dynamic_cast<editpartdlg*>(d))
                return wxID_NONE;
            ++seen;
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } ok;
    const platform::menu_chooser previous = platform::set_menu_chooser([](const std::vector<wxString>& labels) {
        const auto edit = std::find(labels.begin(), labels.end(), parts_entry_label(parts_entry::edit));
        return edit == labels.end() ? -1 : static_cast<int>(edit - labels.begin());
    });
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_MENU;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
    testing_support::pump_events();
    platform::set_menu_chooser(previous);
    EXPECT_EQ(ok.seen, 1);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// A template editor's OK: the template saved through its queue.
void save_template(press_env&)
{
    part fender;
    fender.title = "Press Matrix Fender";
    fender.save();
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    testing_support::pump_events();
}

// The tag editor's OK: the tag list saved through its queue.
void save_tag_list(press_env&)
{
    tag scratched;
    scratched.title = "Scratched";
    queue_tag_list_save("tags", {scratched});
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    testing_support::pump_events();
}

// The MPN editor's OK: the entry saved through its queue.
void save_mpn_entry(press_env&)
{
    set_ebay_access_token("seller-token");
    mpnentry entry;
    entry.variations.push_back({"", "16100-MEN-A51", "", "", 0});
    save_mpn(2009, entry, "Carburetor", "Honda", "CRF450R", "--");
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    testing_support::pump_events();
    reset_mpn_for_tests();
}

// A window of the editors' own presses, shown like the page they are made
// over.
wxFrame* press_frame()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "press", wxDefaultPosition, wxSize(1280, 800));
    frame->Show();
    return frame;
}

void close_frame(wxFrame* frame)
{
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    frame->Destroy();
    testing_support::pump_events();
}

// The vehicle and part of the MPN editor's rows: the stand-in's catalogue
// holds MPN entries of the part for it.
model carburetor_vehicle()
{
    model crf;
    crf.make = "Honda";
    crf.title = "CRF450R";
    crf.ranges.push_back({"CRF450R", "", 2009, 2009});
    return crf;
}

// The MPN editor shown by the parts page's "&MPN...", answered as the
// seller does: OK (its entry saved) or Cancel once it shows.
void open_mpn_editor(press_env& env, int answer)
{
    // The editor asks eBay for the category's aspects as it shows.
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    struct answer_editor : wxModalDialogHook {
        int answer;
        explicit answer_editor(int a) : answer(a) { Register(); }
        ~answer_editor() override { Unregister(); }
        int Enter(wxDialog* d) override { return dynamic_cast<editmpn*>(d) ? answer : wxID_NONE; }
        void Exit(wxDialog*) override {}
    } seller(answer);
    wxFrame* frame = press_frame();
    const model crf = carburetor_vehicle();
    edit_mpn_of_part(frame, "Carburetor", "35583", crf, "CRF450R", "", 2009);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    close_frame(frame);
}

// "&MPN...": the part's MPN data loaded before the editor shows.
void mpn_editor_load(press_env& env)
{
    reset_mpn_for_tests();
    open_mpn_editor(env, wxID_CANCEL);
}

// The users loaded before the press, as the main window loads them, so
// that the editor asks the maker's server only for what the row fails (the
// picture): the users' answer would end the outage between the two presses.
void users_loaded(press_env&)
{
    reset_users_for_tests();
    EXPECT_FALSE(testing_support::off_gui_thread([] { return get_users(false); }).empty());
}

// The part's MPN data and the users loaded before the press, as an earlier
// "&MPN..." and the main window left them, so that only the save is asked
// of the maker's server: what the editor loads as it shows is a press of
// its own (the rows above), and an answer to it would end the outage
// between the two presses.
void mpn_data_loaded(press_env& env)
{
    reset_mpn_for_tests();
    testing_support::off_gui_thread([] { get_mpn_database("carburetor"); });
    users_loaded(env);
}

// The editor's OK: the entry saved through its queue.
void mpn_editor_ok(press_env& env)
{
    open_mpn_editor(env, wxID_OK);
}

// The MPN editor as it shows, made over a window: it asks the maker's
// server for the users and the entry's picture, eBay for the category's
// aspects (eBay played by the stand-in).
editmpn* mpn_editor_over(press_env& env, wxFrame* frame, mpnentry entry)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    static const model crf = carburetor_vehicle();
    auto* editor = new editmpn("Edit MPN", frame, &crf, std::move(entry), 35583);
    editor->Show();
    return editor;
}

// The editor shown: what it loads as it shows (the users, the entry's
// picture) is the press's.
void mpn_editor_shown(press_env& env, const char* picture)
{
    wxFrame* frame = press_frame();
    mpnentry entry;
    entry.image = picture;
    mpn_editor_over(env, frame, entry);
    close_frame(frame);
}

void mpn_editor_users(press_env& env)
{
    reset_users_for_tests();
    mpn_editor_shown(env, "");
}


const char* const mpn_picture_path = "/media/mpn/images/press-matrix.jpg";

void mpn_editor_picture(press_env& env)
{
    mpn_editor_shown(env, mpn_picture_path);
}

// The editor's "&History": made while the peers answer, pressed in the
// outage.
void mpn_editor_ready(press_env& env)
{
    wxFrame* frame = press_frame();
    mpnentry entry;
    entry.id = 7;
    mpn_editor_over(env, frame, entry);
    env.frame = frame;
}

void mpn_editor_history(press_env& env)
{
    ASSERT_TRUE(env.frame);
    editmpn* editor = nullptr;
    for (wxWindow* child : env.frame->GetChildren())
        if (auto* e = dynamic_cast<editmpn*>(child))
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->on_history();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The "Fitment" dialog of the MPN editor and the listing page: the vehicles
// the part numbers fit, looked up as it shows.
void fitment_lookup(press_env& env)
{
    reset_fitment_for_tests();
    wxFrame* frame = press_frame();
    auto* dialog = new fitment(frame, {"16100-MEN-A51"}, nullptr);
    dialog->Show();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    // The dialog's own word: its status line once the lookup has ended.
    if (dialog->status_line()->IsShown())
        env.own_words.push_back(dialog->status_line()->GetLabel().utf8_string());
    close_frame(frame);
    reset_fitment_for_tests();
}

// eBay's item condition policies of a category.
const char* const condition_policies_path = "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies";

void fail_condition_policies(press_env& env, int status)
{
    fail_on_standin_ebay(env, "GET", condition_policies_path, status);
}

// The tag editor of the condition list: the conditions eBay offers for the
// category, asked as it shows (the stored ones stand in when eBay does not
// answer).
void tag_editor_conditions(press_env&)
{
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    wxFrame* frame = press_frame();
    tag good;
    good.title = "Good";
    auto* editor = new edittag(frame, &good, wxArrayString(), true, "35583");
    editor->Show();
    close_frame(frame);
}

void part_editor_ready(press_env& env)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    wxFrame* frame = press_frame();
    static part caliper;
    caliper = part();
    caliper.title = "Front Brake Caliper";
    caliper.group = "Brakes";
    (new editpartdlg(frame, &caliper, nullptr, false))->Show();
    env.frame = frame;
}

editpartdlg* part_editor_of(press_env& env)
{
    editpartdlg* editor = nullptr;
    if (env.frame)
        for (wxWindow* child : env.frame->GetChildren())
            if (auto* e = dynamic_cast<editpartdlg*>(child))
                editor = e;
    EXPECT_NE(editor, nullptr);
    return editor;
}

// "Variations...": the templates, not at hand, downloaded first.
void part_editor_variations(press_env& env)
{
    editpartdlg* editor = part_editor_of(env);
    ASSERT_NE(editor, nullptr);
    reset_parts_for_tests();
    editor->on_variations();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The listing page shown with the stock number from the maker's server
// (incremental inventory without the lister's desk).
void listing_stock_number(press_env&)
{
    setting::incremental_inventory.set(1);
    setting::use_salvagedesk.set(0);
    listing_page_services services = offline_listing_services();
    services.next_stock_number = default_listing_page_services().next_stock_number;
    wxFrame* frame = press_frame();
    new listing_page(frame, honda_caliper_session(), "Caliper", "", services);
    close_frame(frame);
}

// A vehicle type tile of the home page: the vehicles database's road, its
// database downloaded first.
void database_page_shown(press_env& env)
{
    reset_vehicles_for_tests();
    const tile_pick sportbike{"Sportbike", std::nullopt};
    homepage::on_vehicle_type(env.window->frame->context(), &sportbike);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// Answers the press's own questions as the seller does (Yes to a
// confirmation, a text to a prompt) before the recorders see them: they
// are the press, not what it tells.
class press_answers : public wxModalDialogHook {
public:
    press_answers(std::string question, std::vector<std::string> typed)
        : question_(std::move(question)), typed_(std::move(typed))
    {
        Register();
    }
    ~press_answers() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog); prompt && next_ < typed_.size()) {
            prompt->SetValue(wxString::FromUTF8(typed_[next_++]));
            return wxID_OK;
        }
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (box && !question_.empty() && box->GetMessage().utf8_string() == question_)
            return wxID_YES;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::string question_;
    std::vector<std::string> typed_;
    size_t next_ = 0;
};

// The Reset dialog's "Reset Vehicles", confirmed.
void reset_vehicles(press_env&)
{
    press_answers yes("Are you sure you want to reset your database? This will alter your Vehicles.", {});
    auto* dialog = new backup;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Reset Vehicles") {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    dialog->Destroy();
    testing_support::pump_events();
    reset_database();
}

// History's "Try again" of a record: the catalogue it is matched against
// comes from the maker's server first.
void try_again(press_env& env)
{
    reset_database();
    const std::string key = "History\\1700000000";
    write_registry_string(key, "CBR600RR/CBR600RR ABS", "model");
    write_registry_string(key, "2007-2012", "years");
    write_registry_string(key, "Headlight", "part");
    write_registry_string(key, "2009 Honda CBR600RR Headlight", "title");
    write_registry_dword(key, "bin price", 1999);
    relist_from_history(*env.window->frame, "1700000000");
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// The home page's MPN search.
void search_mpn(press_env& env)
{
    auto* home = dynamic_cast<homepage*>(env.window->frame->page_in_view());
    ASSERT_NE(home, nullptr);
    home->search_box()->ChangeValue("45100-MEE-013");
    home->on_mpn_search();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// The donor vehicle's Next: its record posted to the maker's server (the
// panel of a vehicle with its years, no part chosen yet).
void donor_next(press_env& env)
{
    mainframe& frame = *env.window->frame;
    page_work::choose_vehicle_and_part(frame);
    edit_session(frame)->chosen_part.reset();
    frame.go_on(frame.current_session(), page_kind::donor_panel,
                [](const page_context& next) { return new donor_panel(next); });
    auto* panel = dynamic_cast<donor_panel*>(frame.page_in_view());
    ASSERT_NE(panel, nullptr);
    panel->show_record("Blue CBR", nullptr);
    click_tool(frame, banner_tool::next);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// Home with the tracker on: the recent donor vehicles asked of the maker's
// server.
void home_recent_vehicles(press_env& env)
{
    click_tool(*env.window->frame, banner_tool::home);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// A command of the main window's File menu, picked; returns once its work
// came back.
void pick_file_menu(press_env& env, const char* label)
{
    mainframe& frame = *env.window->frame;
    const int id = frame.GetMenuBar()->FindMenuItem("&File", label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent pick(wxEVT_MENU, id);
    frame.ProcessWindowEvent(pick);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// File > "Change lister": the new lister's name and password asked, then
// checked at the maker's server.
void change_lister(press_env& env)
{
    press_answers typed("", {"second lister", "secret"});
    pick_file_menu(env, "&Change lister");
}

// File > "Update categories", signed in through the maker's server.
void update_categories_menu(press_env& env)
{
    pick_file_menu(env, "&Update categories");
}

// The main window, made before the fault and shown once what it loads as it
// starts has come (no press); with the tracker on for the donor vehicle's
// panel, with the lister's menu for "Change lister".
void main_window(press_env& env)
{
    env.window = std::make_unique<open_frame>();
    (*env.window)->Show();
    testing_support::pump_events();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}
// The main window with the catalogue's lists not yet loaded: the first
// press downloads those that answer, the second only the failing one.
void main_window_without_lists(press_env& env)
{
    main_window(env);
    reset_database();
}
// The main window with the parts page of a chosen vehicle in view.
void main_window_with_parts(press_env& env)
{
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    main_window(env);
    mainframe& frame = *env.window->frame;
    page_work::choose_vehicle_and_part(frame);
    frame.show_parts();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}
void main_window_with_conditions(press_env& env)
{
    main_window(env);
    mainframe& frame = *env.window->frame;
    page_work::choose_vehicle_and_part(frame);
    frame.show_conditions(true);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

void main_window_with_tracker(press_env& env)
{
    setting::enable_rideroster.set(1);
    main_window(env);
}
void main_window_with_listers(press_env& env)
{
    setting::use_salvagedesk.set(1);
    main_window(env);
}

std::function<void(press_env&, int)> fail_maker(const char* method, const char* path)
{
    return [method, path](press_env& env, int status) {
        standin::scripted_reply failing;
        failing.status = status;
        failing.body = gateway_page;
        failing.content_type = "text/html";
        env.maker.server().script(method, path, failing);
    };
}

// The parts page of a chosen vehicle, its templates at hand: the pictures
// of its tiles come from the maker's server as it shows.
void main_window_with_templates(press_env& env)
{
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    main_window(env);
    page_work::choose_vehicle_and_part(*env.window->frame);
    reset_parts_for_tests();
    testing_support::off_gui_thread([] { get_parts(false); });
}

void parts_page_pictures(press_env& env)
{
    mainframe& frame = *env.window->frame;
    frame.show_parts();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    EXPECT_TRUE(platform::http_transfers::current().wait_idle(std::chrono::seconds(30)));
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    // The loader tells its downloads' failure once they have all reached the page.
    EXPECT_TRUE(testing_support::wait_until([&] {
        auto* page = dynamic_cast<partspage*>(frame.page_in_view());
        return !page || page->thumbnails_pending() == 0;
    }));
    testing_support::pump_events();
}

// The parts page of a chosen vehicle whose templates are not at hand: they
// come from the maker's server first.
void parts_page_templates(press_env& env)
{
    reset_parts_for_tests();
    parts_page_pictures(env);
}

void main_window_with_vehicle(press_env& env)
{
    main_window(env);
    page_work::choose_vehicle_and_part(*env.window->frame);
}

// The parts page of the MPN search, its MPN parts named, and the part
// picked on it: the make of the number comes from the part's MPN data.
struct mpn_parts_page {
    listing_session session;
    std::set<wxString> parts;
};
mpn_parts_page& mpn_search_page()
{
    static mpn_parts_page page;
    return page;
}

void main_window_after_mpn_search(press_env& env)
{
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    main_window(env);
    auto* home = dynamic_cast<homepage*>(env.window->frame->page_in_view());
    ASSERT_NE(home, nullptr);
    home->search_box()->ChangeValue("16100-MEN-A71");
    home->on_mpn_search();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    reset_mpn_for_tests();
    testing_support::off_gui_thread([] { get_mpn_parts(); });
    auto* parts = dynamic_cast<partspage*>(env.window->frame->page_in_view());
    ASSERT_NE(parts, nullptr);
    mpn_search_page().session = env.window->frame->current_session();
    mpn_search_page().parts = {"Carburetor"};
}

void pick_mpn_part(press_env& env)
{
    mainframe& frame = *env.window->frame;
    if (!dynamic_cast<partspage*>(frame.page_in_view()))
        frame.show_parts(mpn_search_page().session, mpn_search_page().parts);
    auto* page = dynamic_cast<partspage*>(frame.page_in_view());
    ASSERT_NE(page, nullptr);
    const part* carburetor = nullptr;
    for (const part& p : page->vehicle_parts())
        if (p.title == "Carburetor")
            carburetor = &p;
    ASSERT_NE(carburetor, nullptr);
    page->open_part(carburetor->hash());
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

void fail_carburetor_mpn_data(press_env& env, int status)
{
    for (const char* name : {"Carburetor", "carburetor"})
        fail_maker("GET", (std::string("/media/mpn/by-part/") + name + ".json").c_str())(env, status);
}

// The templates' pictures of the stand-in's test catalogue.
void fail_part_pictures(press_env& env, int status)
{
    for (const char* picture : {"brake-caliper", "front-wheel", "fuel-tank", "headlight"})
        fail_maker("GET", (std::string("/media/parts/") + picture + ".bmp").c_str())(env, status);
}

std::vector<press_row> press_rows()
{
    return {
        // Not listed, or not known whether it was listed.
        {"list_additem", false, "AddItem", list_item, false, {"listed"}},
        {"list_read_back", false, "GetItem", list_item, true, {"110000000001"}},
        // The report of the listing to the maker's server, after AddItem.
        {"listing_report", true, "/additem", list_item, false, {"report"}},
        {"print_item_tag", false, "GetItem", print_item_tags, false,
         {"110000000011", "110000000012", "110000000013"}},
        {"inventory_scan", false, "GetItem", scan_item, false, {"110000000021"}},
        {"enter_new_price", false, "ReviseItem", enter_new_price, false, {}},
        {"catalogue_save", true, "/models.json", save_catalogue, false, {}},
        // The pictures' transfers: eBay's media service is tried again
        // silently, then the seller is asked once; the maker's server is not
        // tried again.
        {"list_pictures_ebay", false, media_path, list_pictures_on_ebay, false, {"Retry"}, fail_media},
        {"list_pictures_maker", true, "/uploadpic", list_pictures_through_maker, false, {"picture"}},
        // The listing page follows without the ticked tags' words.
        {"conditions_next", false, aspects_path, conditions_next, false, {"left out"}, fail_aspects},
        // The catalogue editors' own saves, the Reset dialog, the main
        // window's presses at the maker's server.
        {"conditions_lists", true, "/tags.json", conditions_lists, false, {}, fail_maker("GET", "/tags.json"),
         main_window_without_lists},
        {"hide_group", true, "/parts.json", hide_group, false, {"Exhaust"}, {}, main_window_with_parts},
        {"bulk_edit", true, "/parts.json", bulk_edit, false, {"Muffler", "Exhaust Header"}, {}, main_window_with_parts},
        {"template_save", true, "/parts.json", save_template, false, {}},
        {"tag_list_save", true, "/tags.json", save_tag_list, false, {}},
        {"mpn_entry_save", true, "/mpn.json", save_mpn_entry, false, {}},
        {"catalogue_reset", true, "/reset/models", reset_vehicles, false, {}, fail_maker("GET", "/reset/models")},
        {"try_again", true, "/parts.json", try_again, false, {}, fail_maker("GET", "/parts.json"), main_window},
        {"mpn_search", true, "/mpn2part/45100-MEE-013/", search_mpn, false, {},
         fail_maker("GET", "/mpn2part/45100-MEE-013/"), main_window},
        {"mpn_part_pick", true, "/media/mpn/by-part/", pick_mpn_part, false, {"not opened"}, fail_carburetor_mpn_data,
         main_window_after_mpn_search},
        {"home_recent_vehicles", true, "/recent.json", home_recent_vehicles, false, {},
         fail_maker("GET", "/recent.json"), main_window_with_tracker},
        {"donor_next", true, "/updatebike", donor_next, false, {}, {}, main_window_with_tracker},
        {"change_lister", true, "/ckuploader", change_lister, false, {}, fail_maker("GET", "/ckuploader"),
         main_window_with_listers},
        {"update_categories", true, "/apiproxy/trading", update_categories_menu, false, {},
         fail_maker("GET", "/apiproxy/trading"), main_window},
        // The MPN editor: "&MPN..." loads the part's MPN data; what the editor
        // asks as it shows; its History; its OK, which queues the save.
        {"mpn_editor_load", true, "/media/mpn/by-part/carburetor.json", mpn_editor_load, false, {},
         fail_maker("GET", "/media/mpn/by-part/carburetor.json")},
        {"mpn_editor_ok", true, "/mpn.json", mpn_editor_ok, false, {}, {}, mpn_data_loaded},
        {"mpn_editor_users", true, "/api/users/", mpn_editor_users, false, {}, fail_maker("GET", "/api/users/")},
        {"mpn_editor_picture", true, mpn_picture_path, mpn_editor_picture, false, {},
         fail_maker("GET", mpn_picture_path), users_loaded},
        {"mpn_editor_history", true, "/api/mpns/7/", mpn_editor_history, false, {}, fail_maker("GET", "/api/mpns/7/"),
         mpn_editor_ready},
        {"tag_editor_conditions", false, condition_policies_path, tag_editor_conditions, false, {},
         fail_condition_policies},
        {"part_editor_variations", true, "/parts.json", part_editor_variations, false, {},
         fail_maker("GET", "/parts.json"), part_editor_ready},
        {"fitment_lookup", true, "/lookup-mpn/", fitment_lookup, false, {}, fail_maker("GET", "/lookup-mpn/")},
        {"listing_stock_number", true, "/nextnumber", listing_stock_number, false, {"stock number"},
         fail_maker("GET", "/nextnumber")},
        {"database_page", true, "/media/vehicles.json", database_page_shown, false, {},
         fail_maker("GET", "/media/vehicles.json"), main_window},
        // The parts page's tiles: their pictures downloaded as it shows.
        {"parts_page_templates", true, "/parts.json", parts_page_templates, false, {}, fail_maker("GET", "/parts.json"),
         main_window_with_vehicle},
        {"parts_page_pictures", true, "/media/parts/", parts_page_pictures, false, {}, fail_part_pictures,
         main_window_with_templates},
        {"conditions_mpn_column", true, "/partwright-suggested/", conditions_mpn_column, false, {},
         fail_maker("GET", "/partwright-suggested/"), main_window_with_conditions},
    };
}

// A notice counts as a box but for a notification (a line that goes by
// itself); a message box is a box.
seen press_once(const press_row& row, press_env& env)
{
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    env.own_words.clear();
    row.press(env);
    testing_support::pump_events();
    seen s;
    for (const platform::notice& n : notices.notices())
        (n.kind == platform::notice_kind::notification ? s.lines : s.boxes).push_back(n.text);
    for (const std::string& b : boxes.boxes)
        s.boxes.push_back(b);
    for (const std::string& w : env.own_words)
        s.lines.push_back(w);
    // A failure rethrown to the main loop was shown as its "Exception" box,
    // recorded above.
    testing_support::take_handler_exceptions();
    return s;
}

namespace {

// One cell's peers: the stand-in and the fake eBay in use, a short receive
// timeout, no outage told; the row prepared, and what the preparation sent
// answered before the fault is set (a late answer from the server's address
// would end the outage between two presses). Its end closes what the press
// left and puts all back.
struct press_cell {
    const press_row& row;
    testing_support::temp_home home;
    press_env env;
    const long receive = HttpRequest::default_receive_timeout.exchange(10);
    explicit press_cell(const press_row& r) : row(r)
    {
        platform::forget_outages();
        write_registry_string(wxString::FromUTF8(env.maker.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(env.ebay.base_url()), "eBay URL");
        if (row.prepare)
            row.prepare(env);
        testing_support::pump_events();
        EXPECT_TRUE(platform::http_transfers::current().wait_idle(std::chrono::seconds(30)));
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
    }
    ~press_cell()
    {
        if (env.frame)
            close_frame(env.frame.get());
        if (env.window) {
            EXPECT_TRUE(testing_support::wait_for_background_outcomes());
            env.window.reset();
            reset_database();
        }
        HttpRequest::default_receive_timeout = receive;
        platform::forget_outages();
    }
    press_cell(const press_cell&) = delete;
    press_cell& operator=(const press_cell&) = delete;

    // The row's call answered with `status` (a gateway's page from the
    // maker's server, eBay's own failure, or as the row says).
    void fail_with(int status)
    {
        if (row.fail_with) {
            row.fail_with(env, status);
        } else if (row.maker) {
            standin::scripted_reply failing;
            failing.status = status;
            failing.body = gateway_page;
            failing.content_type = "text/html";
            env.maker.server().script("POST", row.call, failing);
        } else {
            env.ebay.fail(row.call, status);
        }
    }
};

void expect_no_transport_or_reply(const seen& s)
{
    for (const auto* texts : {&s.boxes, &s.lines})
        for (const std::string& text : *texts)
            EXPECT_FALSE(names_transport_or_reply(text)) << text;
}

}

void press_in_an_outage(const press_row& row)
{
    for (fault f : {fault::unreachable, fault::status_502, fault::status_504}) {
        if (row.after_an_answer && f == fault::unreachable)
            continue;
        const std::string cell = std::string(row.name) + " / " + fault_name(f);
        SCOPED_TRACE(cell);
        press_cell c(row);
        if (f == fault::unreachable)
            write_registry_string(wxString::FromUTF8(c.env.nowhere), row.maker ? "Server URL" : "eBay URL");
        else
            c.fail_with(f == fault::status_502 ? 502 : 504);

        // The first press: the outage begins, and its one word is the press's.
        const seen first = press_once(row, c.env);
        EXPECT_EQ(first.words(), 1u) << first.all();
        for (const std::string& name : row.named)
            EXPECT_NE(first.all().find(name), std::string::npos) << name << " is not named:\n" << first.all();
        // The second press in the same outage: one line, no box.
        const seen again = press_once(row, c.env);
        EXPECT_EQ(again.words(), 1u) << again.all();
        if (!row.after_an_answer) {
            EXPECT_TRUE(again.boxes.empty()) << "a second box of the outage:\n" << again.all();
        }
        expect_no_transport_or_reply(first);
        expect_no_transport_or_reply(again);
    }
}

void press_refused_or_answered_unreadably(const press_row& row)
{
    for (int status : {400, 200}) {
        SCOPED_TRACE(std::string(row.name) + " / " + std::to_string(status));
        press_cell c(row);
        c.fail_with(status);
        const seen first = press_once(row, c.env);
        EXPECT_EQ(first.words(), 1u) << first.all();
        expect_no_transport_or_reply(first);
    }
    const std::string call = row.call;
    if (row.maker || row.fail_with || (call != "GetItem" && call != "ReviseItem"))
        return;
    SCOPED_TRACE(std::string(row.name) + " / unexpected Ack");
    press_cell c(row);
    c.env.ebay.answer_with_ack(call, "CustomCode");
    const seen first = press_once(row, c.env);
    EXPECT_EQ(first.words(), 1u) << first.all();
    expect_no_transport_or_reply(first);
    for (const char* quoted : {"CustomCode", odd_ack_words})
        EXPECT_EQ(first.all().find(quoted), std::string::npos) << first.all();
}

std::string row_name(const testing::TestParamInfo<press_row>& info)
{
    return info.param.name;
}

}

using press_matrix::press_row;

class PressMatrix : public testing::TestWithParam<press_row> {};

TEST_P(PressMatrix, OnePressInAnOutageIsToldInOneWord)
{
    press_matrix::press_in_an_outage(GetParam());
}

TEST_P(PressMatrix, OnePressRefusedOrAnsweredUnreadablyIsToldInOneWord)
{
    press_matrix::press_refused_or_answered_unreadably(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Presses, PressMatrix, testing::ValuesIn(press_matrix::press_rows()), press_matrix::row_name);
