// The seller's entries that need a catalogue list never wait for its
// download on the GUI thread. A table: each entry (row) with the list at
// hand, with its download still on its way (the server holds the reply),
// with the download failed, and with its page or window gone while the
// download was on its way. The GUI thread keeps answering, the entry does
// its work once the list came, a failure is one message, and nothing runs
// for a page or window that went.
#include "app/bannertools.h"
#include "app/conditionspagetest.h"
#include "app/maketilemenu.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/openframe.h"
#include "app/partspage.h"
#include "app/tile.h"
#include "app/uploadwindow.h"
#include "app/wizarddialogs.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "core/catalogueforwindow.h"
#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/money.h"
#include "core/moneytext.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/users.h"
#include "ebay/accesstoken.h"
#include "editors/customize.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/dialogdriver.h"
#include "editors/edittag.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/shippingsection.h"
#include "listing/specificaspects.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "support/testname.h"
#include "support/guiprobe.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::pump_events;
using testing_support::wait_until;

// A main window whose maker's server holds what a test chooses (the
// stand-in's test catalogue behind it), with a good eBay token, the lists
// read once as the program reads them, and the context menus answered with
// `pick`.
struct waits_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    testing_support::stalled_server server{standin.base_url()};
    testing_support::box_recorder boxes{true};
    wxWeakRef<mainframe> frame;
    wxString pick;
    // The catalogue is reset while the menu is up (the Reset command's
    // answer, come in the menu's loop).
    bool drop_in_menu = false;
    platform::menu_chooser previous_chooser;

    waits_env()
    {
        clean();
        serve_from(standin.base_url());
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        previous_chooser = platform::set_menu_chooser([this](const std::vector<wxString>& labels) {
            if (drop_in_menu)
                reset_database();
            auto found = std::find(labels.begin(), labels.end(), pick);
            return found == labels.end() ? -1 : static_cast<int>(found - labels.begin());
        });
        // The token as the program reads it: on the GUI thread only a token
        // at hand, and a read there fails the test (the window's start-up
        // downloads make their requests off it).
        set_access_token_source(ebay::access_token);
        // The wizard's questions (Next's) answered without a dialog.
        wizard_dialogs dialogs;
        dialogs.message = [](const wxString&) {};
        dialogs.keep_oem = [] { return oem_answer{true, false}; };
        set_wizard_dialogs_for_tests(dialogs);
        frame = new mainframe;
        edit_session(*frame)->set_current_model(cbr600rr_one_range());
        edit_session(*frame)->range = 0;
        testing_support::off_gui_thread([] {
            (void)get_parts(false);
            (void)get_models();
            (void)get_condition_lists();
        });
    }
    ~waits_env()
    {
        server.release();
        platform::wait_for_background_work();
        pump_events();
        platform::set_menu_chooser(previous_chooser);
        if (frame)
            frame->Destroy();
        pump_events();
        clean();
        reset_users_for_tests();
        set_access_token_source({});
        set_wizard_dialogs_for_tests({});
    }
    static void clean()
    {
        reset_parts_for_tests();
        reset_database();
        reset_mpn_for_tests();
        forget_specific_aspects();
        platform::forget_outages();
    }

    // The maker's server the program asks: the stand-in, or the server that
    // holds a download (which passes forms on without their fields: the
    // saves go to the stand-in).
    static void serve_from(const std::string& base)
    {
        write_registry_string(wxString::FromUTF8(base), "Server URL");
    }

    partspage* parts_page() const { return frame ? dynamic_cast<partspage*>(frame->page_in_view()) : nullptr; }
    icon_grid* parts_list() const
    {
        return frame ? dynamic_cast<icon_grid*>(frame->FindWindow("listCtrl")) : nullptr;
    }
    void select(const wxString& title)
    {
        icon_grid* list = parts_list();
        list->Select(-1, false);
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->Select(row, list->GetItemText(row) == title);
    }
    void key_menu(wxWindow* window)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_MENU;
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    void command(const char* menu, const char* item)
    {
        const int id = frame->GetMenuBar()->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND) << item;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame.get());
        frame->ProcessWindowEvent(event);
    }
    // The parts page in view, with the templates at hand.
    void show_parts()
    {
        frame->show_parts();
        pump_events();
        ASSERT_NE(parts_page(), nullptr);
    }
    // The demo "Fuel Tank" chosen (as the catalogue holds it).
    void choose_fuel_tank()
    {
        for (const part& p : *get_parts(false))
            if (p.title == "Fuel Tank")
                edit_session(*frame)->chosen_part = p;
        ASSERT_TRUE(edit_session(*frame)->chosen_part);
    }
    // The conditions page of the demo "Fuel Tank", with its lists at hand.
    void show_conditions()
    {
        choose_fuel_tank();
        if (testing::Test::HasFatalFailure())
            return;
        // No category: eBay's aspects are not asked for.
        edit_session(*frame)->chosen_part->category.clear();
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame));
        pump_events();
    }
};

// The conditions page, the tag `text` selected in its tag list.
void select_tag(waits_env& e, const wxString& text)
{
    e.show_conditions();
    checklist* tags = tags_list_of(*e.frame);
    ASSERT_NE(tags, nullptr);
    unsigned row = tags->GetCount();
    for (unsigned n = 0; n < tags->GetCount(); ++n)
        if (tags->GetString(n) == text)
            row = n;
    ASSERT_LT(row, tags->GetCount()) << text;
    tags->SetSelection(static_cast<int>(row));
}

template <class T>
std::optional<T> find_titled(const std::vector<T>& list, const wxString& title)
{
    for (const T& each : list)
        if (each.title == title)
            return each;
    return std::nullopt;
}

bool part_hidden(const wxString& title)
{
    const std::optional<std::vector<part>> parts = parts_at_hand();
    const std::optional<part> found = parts ? find_titled(*parts, title) : std::nullopt;
    return found && found->hidden;
}

// The template's first domestic shipping rate, when the templates are at hand.
std::optional<money> first_domestic_rate(const wxString& title)
{
    const std::optional<std::vector<part>> parts = parts_at_hand();
    const std::optional<part> found = parts ? find_titled(*parts, title) : std::nullopt;
    if (!found || found->domestic.options.empty())
        return std::nullopt;
    return found->domestic.options.front().rate;
}

bool model_hidden(const wxString& title)
{
    const std::optional<std::vector<model>> models = models_at_hand();
    const std::optional<model> found = models ? find_titled(*models, title) : std::nullopt;
    return found && found->hidden;
}

// Answers the Show filter's dialog with OK; other dialogs are left to the
// box recorder.
struct show_filter_ok : wxModalDialogHook {
    show_filter_ok() { Register(); }
    ~show_filter_ok() override { Unregister(); }
    int Enter(wxDialog* dialog) override { return dynamic_cast<customize*>(dialog) ? wxID_OK : wxID_NONE; }
    void Exit(wxDialog*) override {}
};

struct entry_row {
    const char* name;
    const char* path;   // the list the entry needs
    // The page the entry is on, built with the lists at hand; then what the
    // entry's check compares with, taken before the action.
    std::function<void(waits_env&)> open;
    // The seller's action.
    std::function<void(waits_env&)> act;
    // Whether the entry did its work.
    std::function<bool(waits_env&)> done;
    // The page or window the entry belongs to goes.
    std::function<void(waits_env&)> leave;
};

// The page the entries of the parts page act for goes: another page comes.
void leave_for_home(waits_env& e)
{
    e.frame->go_home();
    pump_events();
}

void close_window(waits_env& e)
{
    e.frame->Destroy();
    pump_events();
}

wxWeakRef<wxWindow> page_before;
std::uint32_t cbr_identity = 0;
std::uint32_t headlight_hash = 0;

// The parts page, and the identity of the demo "Honda CBR600RR" for its
// model tile.
void parts_and_cbr_identity(waits_env& e)
{
    e.show_parts();
    const std::optional<std::vector<model>> models = models_at_hand();
    ASSERT_TRUE(models);
    const std::optional<model> cbr = find_titled(*models, "Honda CBR600RR");
    ASSERT_TRUE(cbr);
    cbr_identity = cbr->hash();
}

// The rows: the seller's entries that take a list through with_parts,
// with_models or with_tag_list (catalogueforwindow.h), and Next on the
// conditions page, which reads the lists with eBay's aspects. A continuation
// reached only from another row once its list was at hand is no row of its
// own. The vehicle tiles' page switches all take the models through one
// wrapper (model_list_page::with_models, owned by the page in view): the
// first two steps of the road are its rows.
// The page a vehicle tile is on; the next page of the road replaces it.
void vehicle_page(waits_env& e, const std::function<void(const page_context&)>& reach)
{
    e.frame->go_home();
    pump_events();
    reach(e.frame->context());
    pump_events();
    page_before = e.frame->page_in_view();
    ASSERT_NE(page_before.get(), nullptr);
}

bool next_vehicle_page_came(waits_env& e)
{
    return e.frame && !page_before && e.frame->page_in_view() != nullptr;
}

const entry_row entry_rows[] = {
    {"a vehicle type tile (its makes come)", "/models.json",
     [](waits_env& e) { vehicle_page(e, [](const page_context&) {}); },
     [](waits_env& e) {
         const tile_pick pick{"Sportbike", std::nullopt};
         model_list_page::on_picker_type(e.frame->context(), &pick);
     },
     next_vehicle_page_came, close_window},
    {"a make tile (its models come)", "/models.json",
     [](waits_env& e) {
         vehicle_page(e, [](const page_context& ctx) {
             const tile_pick pick{"Sportbike", std::nullopt};
             model_list_page::on_picker_type(ctx, &pick);
         });
     },
     [](waits_env& e) {
         const tile_pick pick{"Honda", std::nullopt};
         model_list_page::on_make_tile(e.frame->context(), &pick);
     },
     next_vehicle_page_came, close_window},
    {"the Show filter's OK (the groups applied, the page built again)", "/parts.json",
     [](waits_env& e) {
         e.show_parts();
         page_before = e.frame->page_in_view();
     },
     [](waits_env& e) {
         show_filter_ok ok;
         e.command("Tools", "Show");
     },
     [](waits_env& e) { return e.frame && !page_before && e.parts_page() != nullptr; }, close_window},
    {"the parts list's menu, \"&Hide\"", "/parts.json",
     [](waits_env& e) {
         e.show_parts();
         e.select("Headlight");
     },
     [](waits_env& e) {
         e.pick = "&Hide";
         e.key_menu(e.parts_list());
     },
     [](waits_env&) { return part_hidden("Headlight"); }, leave_for_home},
    {"the parts page's group button, \"&Hide\"", "/parts.json", [](waits_env& e) { e.show_parts(); },
     [](waits_env& e) { e.parts_page()->on_hide_group("Engine"); },
     [](waits_env&) { return part_hidden("Oil Pump"); }, leave_for_home},
    {"the parts page's group button, \"&Delete\"", "/parts.json", [](waits_env& e) { e.show_parts(); },
     [](waits_env& e) { e.parts_page()->on_delete_group("Engine"); },
     // A built-in template is hidden, not deleted.
     [](waits_env&) { return part_hidden("Oil Pump"); }, leave_for_home},
    {"a template opened on the parts page (its conditions page comes)", "/parts.json",
     [](waits_env& e) {
         e.show_parts();
         const std::optional<std::vector<part>> parts = parts_at_hand();
         ASSERT_TRUE(parts);
         const std::optional<part> headlight = find_titled(*parts, "Headlight");
         ASSERT_TRUE(headlight);
         headlight_hash = headlight->hash();
     },
     [](waits_env& e) { e.parts_page()->open_part(headlight_hash); },
     [](waits_env& e) { return e.frame && e.frame->kind() == page_kind::conditions; }, leave_for_home},
    {"the conditions page's Next (the lists read with eBay's aspects)", "/tags.json",
     [](waits_env& e) {
         e.show_conditions();
         checklist* list = conditions_list_of(*e.frame);
         ASSERT_NE(list, nullptr);
         for (unsigned row = 0; row < list->GetCount(); ++row)
             if (!list->is_header(row) && list->GetString(row) == "Good")
                 list->Check(row);
         ASSERT_FALSE(list->checked_rows().empty());
     },
     [](waits_env& e) { click_tool(*e.frame, banner_tool::next); },
     [](waits_env& e) { return e.frame && e.frame->listing_in_view() != nullptr; }, leave_for_home},
    {"the listing page's \"Save for part\" (the shipping saved into the template)", "/parts.json",
     [](waits_env& e) {
         e.choose_fuel_tank();
         set_my_paypal("seller@example.com");
         set_my_postal_code("97201");
         set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
         edit_session(*e.frame)->condition.condition = "Used";
         listing_page_services s;
         s.capture_server = false;
         s.cameras = false;
         s.first_research = false;
         auto* page = new listing_page(e.frame.get(), e.frame->current_session(), "Tank", "Good", s);
         e.frame->show_listing_page(page);
         wxTextCtrl* rate = page->form()->shipping()->rate_box(false, 0);
         ASSERT_NE(rate, nullptr);
         rate->ChangeValue("23.45");
         pump_events();
     },
     [](waits_env& e) { e.frame->listing_in_view()->on_save_shipping_for_part(); },
     [](waits_env&) { return first_domestic_rate("Fuel Tank") == money_value("23.45"); }, close_window},
    {"a make tile's menu, \"&Hide\"", "/models.json", [](waits_env& e) { e.show_parts(); },
     [](waits_env& e) {
         e.pick = "&Hide";
         const tile_pick pick{"Honda", std::nullopt};
         on_tile_menu(e.frame->context(), &pick);
     },
     [](waits_env&) { return model_hidden("Honda CBR600RR"); }, leave_for_home},
    {"a model tile's menu, \"&Hide\"", "/models.json",
     parts_and_cbr_identity,
     [](waits_env& e) {
         e.pick = "&Hide";
         const tile_pick pick{"CBR600RR", cbr_identity};
         on_model_menu(e.frame->context(), &pick);
     },
     [](waits_env&) { return model_hidden("Honda CBR600RR"); }, close_window},
    {"the tag list's menu, \"&Hide\"", "/tags.json",
     [](waits_env& e) { select_tag(e, "OEM"); },
     [](waits_env& e) {
         e.pick = "&Hide";
         e.key_menu(tags_list_of(*e.frame));
     },
     [](waits_env&) {
         const std::optional<std::vector<tag>> tags = list_named_at_hand("tags");
         return tags && std::any_of(tags->begin(), tags->end(), [](const tag& t) { return t.title == "OEM" && t.hidden; });
     },
     leave_for_home},
};

enum class column { at_hand, on_its_way, failed, gone, dropped_as_it_came };

const char* column_name(column c)
{
    switch (c) {
    case column::at_hand:
        return "the list at hand";
    case column::on_its_way:
        return "the download on its way";
    case column::failed:
        return "the download failed";
    case column::gone:
        return "the page gone while the download was on its way";
    case column::dropped_as_it_came:
        return "the list dropped again as its download came";
    }
    return "";
}

// Every message the seller got: boxes, the main loop's "Exception" reports
// and notices.
std::vector<std::string> messages(waits_env& e)
{
    std::vector<std::string> all = e.boxes.boxes;
    for (const std::string& text : testing_support::take_handler_exceptions())
        all.push_back("Exception: " + text);
    // A desktop notification says work was done ("Shipping settings
    // saved ..."): no message about the list.
    for (const platform::notice& n : e.notices.notices())
        if (n.kind != platform::notice_kind::notification)
            all.push_back("notice: " + n.text);
    return all;
}

}

// A test of its own for each column, so that the matrix runs in shares.
class CatalogueWaitsMatrix : public testing::TestWithParam<column> {};

TEST_P(CatalogueWaitsMatrix, EveryEntryThatNeedsAListWaitsForItOffTheGuiThread)
{
    const column c = GetParam();
    for (const entry_row& row : entry_rows) {
        SCOPED_TRACE(std::string(row.name) + ", " + column_name(c));
        waits_env e;
        row.open(e);
        if (testing::Test::HasFatalFailure())
            return;
        // Nothing of the lists' first reads is left to answer.
        platform::wait_for_background_work();
        pump_events();
        ASSERT_FALSE(row.done(e)) << "done before the action";
        if (c == column::at_hand) {
            row.act(e);
            EXPECT_TRUE(wait_until([&] { return row.done(e); }));
            EXPECT_TRUE(messages(e).empty()) << messages(e).front();
            continue;
        }
        if (c == column::dropped_as_it_came) {
            // A reset of the catalogue; the list is downloaded again, and
            // reset once more (the Reset command's answer) before the
            // download's outcome reaches the GUI thread.
            reset_database();
            struct outcomes_held {
                outcomes_held() { platform::hold_outcomes_for_tests(); }
                ~outcomes_held() { platform::release_outcomes_for_tests(); }
            };
            {
                outcomes_held held;
                row.act(e);
                ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() >= 1; }))
                    << "the list was not loaded off the GUI thread";
                reset_database();
            }
            EXPECT_TRUE(wait_until([&] { return row.done(e); })) << "not done once the list came again";
            EXPECT_TRUE(testing_support::wait_for_background_outcomes());
            pump_events();
            const std::vector<std::string> told = messages(e);
            EXPECT_TRUE(told.empty()) << told.front();
            continue;
        }
        if (c == column::failed) {
            e.standin.server().script("GET", row.path, {500, "down", "text/plain", {}, -1});
        } else {
            e.server.hold(row.path);
            waits_env::serve_from(e.server.base_url());
        }
        // A reset of the catalogue: the list is downloaded again.
        reset_database();
        testing_support::gui_thread_probe probe;
        row.act(e);
        if (c == column::failed) {
            EXPECT_TRUE(testing_support::wait_for_background_outcomes());
            pump_events();
            EXPECT_FALSE(row.done(e));
            const std::vector<std::string> told = messages(e);
            EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return e.server.waiting() >= 1; })) << "the list was not asked for";
        waits_env::serve_from(e.standin.base_url());
        probe.watch_for(300ms);
        EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap)
            << "the GUI thread waited for the download";
        EXPECT_FALSE(row.done(e)) << "done without the list";
        if (c == column::gone)
            row.leave(e);
        e.server.release();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();
        if (c == column::on_its_way)
            EXPECT_TRUE(wait_until([&] { return row.done(e); })) << "not done once the list came";
        else
            EXPECT_FALSE(row.done(e)) << "done for a page that went";
        const std::vector<std::string> told = messages(e);
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Each, CatalogueWaitsMatrix,
                         testing::Values(column::at_hand, column::on_its_way, column::failed, column::gone,
                                         column::dropped_as_it_came),
                         [](const testing::TestParamInfo<column>& info) { return testing_support::as_test_name(column_name(info.param)); });

namespace {

// Each editor of the given kind is answered OK as it opens, the catalogue
// reset first (the Reset command's answer, come while the editor was up):
// as a built-in template's or a model's OK, which needs no list.
template <class Dialog>
struct drop_then_ok : wxModalDialogHook {
    int seen = 0;
    drop_then_ok() { Register(); }
    ~drop_then_ok() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<Dialog*>(dialog))
            return wxID_NONE;
        ++seen;
        reset_database();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

std::size_t count_at_hand_models()
{
    const std::optional<std::vector<model>> models = models_at_hand();
    return models ? models->size() : 0;
}

std::size_t models_before = 0;

bool parts_page_built_again(waits_env& e)
{
    return e.frame && !page_before && e.parts_page() != nullptr && parts_at_hand().has_value();
}

// An upload's "&Edit part": the template it edits, and what the edit gave.
std::uint64_t upload_record = 0;
std::optional<part> upload_edited;

// The rows: entries that took their list at hand, then ran a loop of their
// own (a context menu, an editor) during which the catalogue was reset. What
// follows the loop takes the list again off the GUI thread, and does its
// work once the list came.
struct loop_row {
    const char* name;
    std::function<void(waits_env&)> open;
    std::function<void(waits_env&)> act;
    std::function<bool(waits_env&)> done;
};

const loop_row loop_rows[] = {
    {"the parts list's menu, \"&Hide\"",
     [](waits_env& e) {
         e.show_parts();
         e.select("Headlight");
     },
     [](waits_env& e) {
         e.pick = "&Hide";
         e.drop_in_menu = true;
         e.key_menu(e.parts_list());
     },
     [](waits_env&) { return part_hidden("Headlight"); }},
    {"the parts list's menu, \"&Delete\" of a template of the seller's",
     [](waits_env& e) {
         e.show_parts();
         e.select("Riding Jacket");
         page_before = e.frame->page_in_view();
     },
     [](waits_env& e) {
         e.pick = "&Delete";
         e.drop_in_menu = true;
         e.key_menu(e.parts_list());
     },
     [](waits_env& e) {
         const std::optional<std::vector<part>> parts = parts_at_hand();
         return parts_page_built_again(e) && parts && !find_titled(*parts, "Riding Jacket");
     }},
    {"the parts list's menu, \"&Edit...\" of a built-in template",
     [](waits_env& e) {
         e.show_parts();
         e.select("Headlight");
         page_before = e.frame->page_in_view();
     },
     [](waits_env& e) {
         drop_then_ok<editpartdlg> ok;
         e.pick = "&Edit...";
         e.key_menu(e.parts_list());
         EXPECT_EQ(ok.seen, 1);
     },
     parts_page_built_again},
    {"the parts list's menu, \"&Edit...\" of two templates (the bulk editor)",
     [](waits_env& e) {
         e.show_parts();
         e.select("Headlight");
         icon_grid* list = e.parts_list();
         for (long row = 0; row < list->GetItemCount(); ++row)
             if (list->GetItemText(row) == "Mirror")
                 list->Select(row, true);
         page_before = e.frame->page_in_view();
     },
     [](waits_env& e) {
         drop_then_ok<editpartdlg> ok;
         e.pick = "&Edit...";
         e.key_menu(e.parts_list());
         EXPECT_EQ(ok.seen, 1);
     },
     parts_page_built_again},
    {"an upload's \"&Edit part\" (the editor's OK): the edit is kept on its template",
     [](waits_env& e) {
         e.show_parts();
         upload_edited.reset();
         const std::optional<std::vector<part>> parts = parts_at_hand();
         ASSERT_TRUE(parts.has_value());
         const std::optional<part> jacket = find_titled(*parts, "Riding Jacket");
         ASSERT_TRUE(jacket.has_value());
         upload_record = jacket->record;
     },
     [](waits_env&) {
         drop_then_ok<editpartdlg> ok;
         window_upload_gui gui;
         upload_edited = testing_support::off_gui_thread([&gui] { return gui.edit_part(upload_record); });
         EXPECT_EQ(ok.seen, 1);
     },
     [](waits_env&) { return upload_edited.has_value() && upload_edited->title == "Riding Jacket"; }},
    {"a make tile's menu, \"&Hide\"", [](waits_env& e) { e.show_parts(); },
     [](waits_env& e) {
         e.pick = "&Hide";
         e.drop_in_menu = true;
         const tile_pick pick{"Honda", std::nullopt};
         on_tile_menu(e.frame->context(), &pick);
     },
     [](waits_env&) { return model_hidden("Honda CBR600RR"); }},
    {"a model tile's menu, \"&Hide\"", parts_and_cbr_identity,
     [](waits_env& e) {
         e.pick = "&Hide";
         e.drop_in_menu = true;
         const tile_pick pick{"CBR600RR", cbr_identity};
         on_model_menu(e.frame->context(), &pick);
     },
     [](waits_env&) { return model_hidden("Honda CBR600RR"); }},
    {"a model tile's menu, \"&Edit\" (the editor's OK)",
     [](waits_env& e) {
         parts_and_cbr_identity(e);
         page_before = e.frame->page_in_view();
     },
     [](waits_env& e) {
         drop_then_ok<editmodel> ok;
         e.pick = "&Edit";
         const tile_pick pick{"CBR600RR", cbr_identity};
         on_model_menu(e.frame->context(), &pick);
         EXPECT_EQ(ok.seen, 1);
     },
     // The model's years come.
     next_vehicle_page_came},
    {"the \"Add New...\" model tile (the editor's OK)",
     [](waits_env& e) {
         vehicle_page(e, [](const page_context& ctx) {
             const tile_pick pick{"Honda", std::nullopt};
             model_list_page::on_make_tile(ctx, &pick);
         });
         models_before = count_at_hand_models();
         ASSERT_GT(models_before, 0u);
     },
     [](waits_env& e) {
         drop_then_ok<editmodel> ok;
         const tile_pick add{wxString(), std::nullopt};
         model_list_page::on_model_tile(e.frame->context(), &add);
         EXPECT_EQ(ok.seen, 1);
     },
     [](waits_env&) { return count_at_hand_models() == models_before + 1; }},
    {"the tag list's menu, \"&Hide\"",
     [](waits_env& e) { select_tag(e, "OEM"); },
     [](waits_env& e) {
         e.pick = "&Hide";
         e.drop_in_menu = true;
         e.key_menu(tags_list_of(*e.frame));
     },
     [](waits_env&) {
         const std::optional<std::vector<tag>> tags = list_named_at_hand("tags");
         return tags && std::any_of(tags->begin(), tags->end(), [](const tag& t) { return t.title == "OEM" && t.hidden; });
     }},
};

}

TEST(CatalogueWaits, AListDroppedDuringAnEntrysOwnLoopIsTakenAgainOffTheGuiThread)
{
    for (const loop_row& row : loop_rows) {
        SCOPED_TRACE(row.name);
        waits_env e;
        row.open(e);
        if (testing::Test::HasFatalFailure())
            return;
        platform::wait_for_background_work();
        pump_events();
        ASSERT_FALSE(row.done(e)) << "done before the action";
        row.act(e);
        EXPECT_TRUE(wait_until([&] { return row.done(e); })) << "not done once the list came again";
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();
        const std::vector<std::string> told = messages(e);
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

// A reset between a load and its outcome, the list read again meanwhile
// (another window's load): the window's work gets the list of now, never
// the copy loaded before the reset, which it would save over the other.
TEST(CatalogueWaits, AnOutcomeAfterAResetGivesTheListReadSinceNotTheCopyBeforeIt)
{
    waits_env e;
    reset_database();
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    std::optional<std::vector<part>> given;
    platform::hold_outcomes_for_tests();
    with_parts(owner, [&given](std::vector<part>& list) { given = list; });
    const bool held = wait_until([] { return platform::outcomes_held_for_tests() >= 1; });
    if (held) {
        reset_database();
        testing_support::off_gui_thread([] {
            parts_ref parts = get_parts(false);
            part since;
            since.title = "Read since the reset";
            parts->push_back(since);
        });
    }
    platform::release_outcomes_for_tests();
    ASSERT_TRUE(held) << "the list was not loaded off the GUI thread";
    ASSERT_TRUE(wait_until([&given] { return given.has_value(); }));
    EXPECT_TRUE(std::any_of(given->begin(), given->end(),
                            [](const part& p) { return p.title == "Read since the reset"; }));
    owner->Destroy();
    pump_events();
}

namespace {

// The tag editor answered OK with the title given, the catalogue reset
// first (as drop_then_ok, for an editor whose OK checks its title).
struct titled_tag_ok : wxModalDialogHook {
    titled_tag_ok() { Register(); }
    ~titled_tag_ok() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<edittag*>(dialog))
            return wxID_NONE;
        reset_database();
        dialog->CallAfter([dialog] { testing_support::ok_with_title(*dialog, "Close-proof"); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The seller's work whose save only its completion queues: the list it
// needs (or the MPN entries of its part) comes off the GUI thread first.
struct close_row {
    const char* name;
    std::function<void(waits_env&)> open;
    std::function<void(waits_env&)> act;
    const char* awaited;   // "Partwright closes once ..."
};

const close_row close_rows[] = {
    {"the parts list's menu, \"&Edit...\" (the template editor's OK)",
     [](waits_env& e) {
         e.show_parts();
         e.select("Headlight");
     },
     [](waits_env& e) {
         drop_then_ok<editpartdlg> ok;
         e.pick = "&Edit...";
         e.key_menu(e.parts_list());
         EXPECT_EQ(ok.seen, 1);
     },
     "the server has the edit of \"Headlight\""},
    {"a model tile's menu, \"&Edit\" (the model editor's OK)",
     parts_and_cbr_identity,
     [](waits_env& e) {
         drop_then_ok<editmodel> ok;
         e.pick = "&Edit";
         const tile_pick pick{"CBR600RR", cbr_identity};
         on_model_menu(e.frame->context(), &pick);
         EXPECT_EQ(ok.seen, 1);
     },
     "the server has the edit of \"Honda CBR600RR\""},
    {"the tag list's menu, \"&Add\" (the tag editor's OK)", [](waits_env& e) { select_tag(e, "OEM"); },
     [](waits_env& e) {
         titled_tag_ok ok;
         e.pick = "&Add";
         e.key_menu(tags_list_of(*e.frame));
     },
     "the server has the edit of \"Close-proof\""},
    {"the MPN row saved once its part's entries are loaded",
     [](waits_env& e) {
         // The part's entries fail to load with the page; the row's save
         // loads them first.
         e.standin.server().script("GET", "/media/mpn/by-part/fuel tank.json", {500, "boom", "text/plain", {}, 1});
         e.show_conditions();
     },
     [](waits_env& e) { add_first_row_to_mpn_database(*e.frame, "Brand", "Acerbis"); },
     "the server has the row \"Brand\" of the MPN database of Fuel Tank"},
};

}

// The close asked while the seller's confirmed work waits for its list:
// the window stays, the status line names what it waits for, and the
// window goes once the work's saves are queued and answered.
TEST(CatalogueWaits, TheCloseWaitsForWorkWhoseSaveItsCompletionQueuesAndNamesIt)
{
    for (const close_row& row : close_rows) {
        SCOPED_TRACE(row.name);
        waits_env e;
        row.open(e);
        if (testing::Test::HasFatalFailure())
            return;
        platform::wait_for_background_work();
        pump_events();
        platform::hold_outcomes_for_tests();
        struct released {
            ~released() { platform::release_outcomes_for_tests(); }
        } at_end;
        row.act(e);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() >= 1; }));
        EXPECT_FALSE(e.frame->Close());
        pump_events();
        ASSERT_TRUE(e.frame);
        EXPECT_EQ(e.frame->GetStatusBar()->GetStatusText().utf8_string(),
                  std::string("Partwright closes once ") + row.awaited + ".");
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([&] { return !e.frame; })) << "the window did not close once the work was done";
    }
}
