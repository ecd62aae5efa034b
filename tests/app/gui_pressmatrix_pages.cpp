// The press matrix's rows of the editors' and pages' own presses
// (app/pressmatrix.h): the model editor's compatibility lookup; the part
// editor's "Groups..." and the item specifics it loads as it shows; the
// listing page's compatibility values and its price research; the parts
// list's "&Duplicate"; a model tile's menu whose models are downloaded
// first; the listing page's Fitment button; Next on the listing page, whose upload offers the first picture
// to the maker's collection of part numbers' pictures.
#include "app/pressmatrix.h"
#include "app/mainframe.h"
#include "app/pageworktest.h"
#include "app/modelmenu.h"
#include "app/partsmenu.h"
#include "app/tile.h"
#include "app/partspage.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "platform/contextmenu.h"
#include "core/savequeues.h"
#include "core/model.h"
#include "core/modelstore.h"
#include "core/settings.h"
#include "core/part.h"
#include "core/partstore.h"
#include "ebay/aspects.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/fitment.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchrun.h"
#include "listing/shippingsection.h"
#include "listing/specificaspects.h"
#include "listing/uploadthread.h"
#include "core/peerchanges.h"
#include "platform/httptransfers.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "pictures/photopanel.h"
#include "support/ebayreplies.h"
#include "ebay/search.h"
#include "support/guitest.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace press_matrix {
namespace {

// eBay's compatibility values of the vehicles.
const char* const compatibility_path = "/sell/metadata/v1/compatibilities/get_compatibility_property_values";

void fail_compatibility(press_env& env, int status)
{
    fail_on_standin_ebay(env, "POST", compatibility_path, status);
}

// The model editor made while the peers answer (its makes and the vehicle
// types loaded as it shows), eBay played by the stand-in.
void model_editor_ready(press_env& env)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    static model edited;
    edited = model();
    wxFrame* frame = press_frame();
    (new editmodel(&edited, frame))->Show();
    env.frame = frame;
}

editmodel* model_editor_of(press_env& env)
{
    editmodel* editor = nullptr;
    if (env.frame)
        for (wxWindow* child : env.frame->GetChildren())
            if (auto* e = dynamic_cast<editmodel*>(child))
                editor = e;
    EXPECT_NE(editor, nullptr);
    return editor;
}

// A make picked in the editor: its models looked up. The dialog's own word
// is its status line.
void model_editor_make(press_env& env)
{
    editmodel* editor = model_editor_of(env);
    ASSERT_NE(editor, nullptr);
    editor->make_box->SetValue("Honda");
    editor->on_make();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    EXPECT_FALSE(editor->waiting());
    if (!editor->failure().empty())
        env.own_words.push_back(editor->failure().utf8_string());
}

// "Groups...": the templates, not at hand, downloaded first.
void part_editor_groups(press_env& env)
{
    editpartdlg* editor = part_editor_of(env);
    ASSERT_NE(editor, nullptr);
    // Not at hand: no list an earlier row loaded either.
    reset_database();
    reset_parts_for_tests();
    editor->on_groups();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The part editor of a template with an eBay category: the category's
// item specifics asked of eBay as it shows (eBay played by the stand-in,
// set before the fault).
void ebay_at_standin(press_env& env)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
}

void part_editor_specifics(press_env&)
{
    // What eBay answered before for the category is not asked again.
    ebay::forget_aspects_for_tests();
    wxFrame* frame = press_frame();
    static part caliper;
    caliper = part();
    caliper.title = "Front Brake Caliper";
    caliper.group = "Brakes";
    caliper.category = "35583";
    (new editpartdlg(frame, &caliper, nullptr, false))->Show();
    close_frame(frame);
}

void fail_aspects(press_env& env, int status)
{
    fail_on_standin_ebay(env, "GET", aspects_path, status);
}

// The listing page of a part whose number fits a vehicle: the vehicle's
// compatibility values asked of eBay as it shows (its first fitment), eBay
// played by the stand-in.
void listing_compatibility(press_env&)
{
    listing_page_services services = offline_listing_services();
    services.access_token = default_listing_page_services().access_token;
    services.compatibility_values = default_listing_page_services().compatibility_values;
    services.lookup_fitment = [](const std::set<wxString>&) {
        return std::set<fitmentrow>{{"Honda", "VTX1300", "", 2004, "Motorcycle"}};
    };
    listing_session session = honda_caliper_session();
    session.chosen_part->category = "35583";
    session.specifics["Manufacturer Part Number"] = "16100-MEN-A51";
    wxFrame* frame = press_frame();
    new listing_page(frame, session, "Caliper", "", services);
    close_frame(frame);
}

// The listing page's price research, searched: the current offers and the
// sold listings asked of eBay (played by the stand-in), none of them asked
// before.
void research_search(press_env&)
{
    searchcache.locked()->clear();
    listing_page_services services = offline_listing_services();
    services.research = [] { return ebay_research_services(); };
    wxFrame* frame = press_frame();
    auto* page = new listing_page(frame, honda_caliper_session(), "Caliper", "", services);
    page->search_box()->ChangeValue("Honda CBR600RR Front Brake Caliper");
    page->search_prices();
    EXPECT_EQ(page->research_runs(), 1);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    close_frame(frame);
    searchcache.locked()->clear();
}

void fail_research(press_env& env, int status)
{
    fail_on_standin_ebay(env, "GET", "/buy/browse/v1/item_summary/search", status);
    fail_on_standin_ebay(env, "GET", "/sch/i.html", status);
}

// The parts list's "&Duplicate" of a template: the copy saved at the maker's
// server once its picture is written, one press.
void duplicate_template(press_env& env)
{
    auto* page = dynamic_cast<partspage*>(env.window->frame->page_in_view());
    ASSERT_NE(page, nullptr);
    icon_grid* list = page->list();
    int chosen = 0;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        const bool pick = list->GetItemText(row) == "Muffler";
        list->Select(row, pick);
        chosen += pick;
    }
    ASSERT_EQ(chosen, 1);
    run_parts_entry(env.window->frame->context(), list, parts_entry::duplicate);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    EXPECT_TRUE(save_queues::current().wait_idle(std::chrono::seconds(30)));
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// A model tile's menu when the models are not at hand (a reset emptied the
// catalogue): they are downloaded before the menu shows.
std::uint32_t& menu_model()
{
    static std::uint32_t hash = 0;
    return hash;
}

void main_window_with_models(press_env& env)
{
    main_window(env);
    const std::vector<model> models = testing_support::off_gui_thread([] { return get_models(); });
    ASSERT_FALSE(models.empty());
    menu_model() = models.front().hash();
}

void model_tile_menu(press_env& env)
{
    reset_database();
    // The menu, when it shows, is closed unchosen: the press is its download.
    bool shown = false;
    const platform::menu_chooser previous = platform::set_menu_chooser([&shown](const std::vector<wxString>&) {
        shown = true;
        return -1;
    });
    const tile_pick pick{"VTX1300", menu_model()};
    on_model_menu(env.window->frame->context(), &pick);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    platform::set_menu_chooser(previous);
    EXPECT_FALSE(shown) << "the menu showed without the models";
}

// The conditions page shown again: the names of its item specifics rows
// asked of eBay (played by the stand-in, set before the window), none of
// them asked before.
void main_window_with_conditions_at_standin(press_env& env)
{
    ebay_at_standin(env);
    main_window_with_conditions(env);
}

void conditions_specifics(press_env& env)
{
    ebay::forget_aspects_for_tests();
    forget_specific_aspects();
    env.window->frame->show_conditions(true);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
}

// The listing page of a part with a part number, made while the peers
// answer (the label of its Fitment button looked up as it shows).
void listing_page_with_number(press_env& env)
{
    listing_page_services services = offline_listing_services();
    services.lookup_fitment = default_listing_page_services().lookup_fitment;
    listing_session session = honda_caliper_session();
    session.specifics["Manufacturer Part Number"] = "16100-MEN-A51";
    wxFrame* frame = press_frame();
    new listing_page(frame, session, "Caliper", "", services);
    env.frame = frame;
}

// Answers the Fitment dialog as the seller does: read once the lookup it
// began as it was made has ended, then closed; its status line is its own
// word.
class fitment_reader : public wxModalDialogHook {
public:
    explicit fitment_reader(press_env& env) : env_(env) { Register(); }
    ~fitment_reader() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* shows = dynamic_cast<fitment*>(dialog);
        if (!shows)
            return wxID_NONE;
        ++shown;
        EXPECT_TRUE(testing_support::wait_until([shows] { return !shows->waiting(); }));
        if (shows->status_line()->IsShown())
            env_.own_words.push_back(shows->status_line()->GetLabel().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    press_env& env_;
};

// The listing page's Fitment button: the dialog looks the part number's
// vehicles up as it shows, none of them looked up before.
void listing_fitment_button(press_env& env)
{
    listing_page* page = nullptr;
    if (env.frame)
        for (wxWindow* child : env.frame->GetChildren())
            if (auto* p = dynamic_cast<listing_page*>(child))
                page = p;
    ASSERT_NE(page, nullptr);
    wxButton* fits = page->form()->fits_button();
    ASSERT_NE(fits, nullptr);
    reset_fitment_for_tests();
    fitment_reader seller(env);
    wxCommandEvent click(wxEVT_BUTTON, fits->GetId());
    click.SetEventObject(fits);
    fits->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(seller.shown, 1);
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    reset_fitment_for_tests();
}

// The main window of a seller who lists with a picture, the conditions
// page's lists at hand: eBay played by the stand-in, no tag printed, the
// item's page not opened.
void main_window_to_list(press_env& env)
{
    ebay_at_standin(env);
    set_ebay_user("matrix seller");
    setting::incremental_inventory.set(0);
    setting::use_salvagedesk.set(0);
    write_registry_dword("Inventory Options", 0);
    set_my_paypal("seller@example.com");
    set_my_postal_code("97201");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    main_window_with_conditions(env);
}

// Next on the listing page of a ticked part with its pictures: the listing
// goes to its upload, which offers the first picture to the maker's
// collection of part numbers' pictures. The press has ended when the
// upload and what it began have.
void list_from_listing_page(press_env& env)
{
    const web_opener previous = set_web_opener([](const wxString&) {});
    open_frame& open = *env.window;
    mainframe& frame = *open.frame;
    // The way to the listing page asks the maker's server too (the part
    // numbers it suggests): those presses' words are not this row's, and an
    // outage they begin is forgotten unless it was told before.
    const bool told_before = platform::server_in_outage("The maker's server");
    {
        testing_support::notice_recorder page_notices;
        testing_support::box_recorder page_boxes;
        page_work::conditions_ready(frame);
        open.next();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
    }
    if (!told_before)
        platform::forget_outages();
    listing_page* page = frame.listing_in_view();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->form()->shipping()->service_box(false, 0), nullptr);
    page_work::ready_to_list(*page, frame.current_session().chosen_part->min_pictures, std::getenv("HOME"));
    if (testing::Test::HasFatalFailure())
        return;
    open.next();
    EXPECT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() == nullptr; }));
    EXPECT_TRUE(testing_support::wait_until([] { return upload_threads_running() == 0; }));
    EXPECT_TRUE(testing_support::wait_until([] { return peer_change_list::current().all().empty(); }));
    EXPECT_TRUE(platform::http_transfers::current().wait_idle(std::chrono::seconds(30)));
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    set_web_opener(previous);
}

// Out of service, the maker's server fails the listing's report as well as
// the picture's post; a refusal and an answer that cannot be read are the
// picture's own.
void fail_mpn_picture(press_env& env, int status)
{
    fail_maker("POST", "/mpn-images/")(env, status);
    if (status >= 500)
        fail_maker("POST", "/additem")(env, status);
}

std::vector<press_row> page_rows()
{
    return {
        {"model_editor_lookup", false, compatibility_path, model_editor_make, false, {}, fail_compatibility,
         model_editor_ready},
        {"part_editor_groups", true, "/parts.json", part_editor_groups, false, {}, fail_maker("GET", "/parts.json"),
         part_editor_ready},
        {"listing_compatibility", false, compatibility_path, listing_compatibility, false, {}, fail_compatibility,
         ebay_at_standin},
        {"research_search", false, "/buy/browse/v1/item_summary/search", research_search, false, {}, fail_research,
         ebay_at_standin},
        {"duplicate", true, "/parts.json", duplicate_template, false, {"Muffler"}, {}, main_window_with_parts},
        {"model_tile_menu", true, "/models.json", model_tile_menu, false, {}, fail_maker("GET", "/models.json"),
         main_window_with_models},
        {"part_editor_specifics", false, aspects_path, part_editor_specifics, false, {}, fail_aspects,
         ebay_at_standin},
        {"conditions_specifics", false, aspects_path, conditions_specifics, false, {}, fail_aspects,
         main_window_with_conditions_at_standin},
        {"listing_fitment_button", true, "/lookup-mpn/", listing_fitment_button, false, {},
         fail_maker("GET", "/lookup-mpn/"), listing_page_with_number},
        // The picture's offer follows the record of the stock number used at
        // the maker's server, whose answer ends an outage.
        {"listing_mpn_picture", true, "/mpn-images/", list_from_listing_page, true, {"part numbers"},
         fail_mpn_picture, main_window_to_list},
    };
}

}
}

class PagePressMatrix : public testing::TestWithParam<press_matrix::press_row> {};

TEST_P(PagePressMatrix, OnePressInAnOutageIsToldInOneWord)
{
    press_matrix::press_in_an_outage(GetParam());
}

TEST_P(PagePressMatrix, OnePressRefusedOrAnsweredUnreadablyIsToldInOneWord)
{
    press_matrix::press_refused_or_answered_unreadably(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Presses, PagePressMatrix, testing::ValuesIn(press_matrix::page_rows()),
                         press_matrix::row_name);
