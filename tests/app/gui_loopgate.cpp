// No page and no main window goes while a nested loop runs over it: every
// completion that replaces the page in view or closes the main window,
// arriving inside every kind of loop (a modal dialog of the window, a message
// box, the file chooser, a popup menu over the page in view, eBay's
// verification page over the research, a web view's wait for its engine),
// waits until
// the loop has ended and then happens once. Under AddressSanitizer the
// loop's continuation, which touches the page it was opened over, finds it
// still there.
#include "app/conditionspagetest.h"
#include "app/databasepage.h"
#include "app/donorpaneltest.h"
#include "app/donorvehiclespage.h"
#include "app/homepage.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/openframe.h"
#include "app/pageworktest.h"
#include "app/partsmenu.h"
#include "app/partspage.h"
#include "app/relistcommand.h"
#include "app/taglistmenu.h"
#include "app/tile.h"
#include "app/uploadwindow.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "app/workerrequests.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/runninguploads.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/vehicles.h"
#include "ebay/accesstoken.h"
#include "ebay/oauth.h"
#include "editors/backup.h"
#include "editors/customize.h"
#include "editors/dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/edittag.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/shippingsection.h"
#include "listing/verificationpage.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/modaldialogs.h"
#include "platform/offthread.h"
#include "platform/webview.h"
#include "support/pageseen.h"
#include "support/testname.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using page_work::choose_vehicle_and_part;
using page_work::conditions_ready;
using page_work::gate_env;
using page_work::gate_frame;
using page_work::hold_outcome;
using page_work::menu_command;
using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// A listing page of the chosen part in the window, with the services given
// and the price and a shipping service filled in.
listing_page* listing_in(mainframe& frame, listing_page_services s)
{
    choose_vehicle_and_part(frame);
    return page_work::filled_listing_page(frame, std::move(s));
}

// The assembly's lookups answered at once; the upload only counted.
listing_page_services quick_assembly(std::shared_ptr<int> uploads)
{
    listing_page_services s;
    s.assembly = [](question_parent parent) {
        listing_services a = default_listing_services(std::move(parent));
        a.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>{}; };
        a.condition_values = [] { return std::map<int, std::string>{{3000, "Used"}}; };
        a.store_categories = [] { return std::map<wxString, std::string>{}; };
        a.needs_upc = [](const std::string&) { return false; };
        a.upc_unavailable_text = [] { return std::string(); };
        a.tell_stock_number = [](const std::string&) {};
        return a;
    };
    s.start_upload = [uploads](const listing&, const std::string&, const listing_session&) { ++*uploads; };
    return s;
}

// Answers the dialogs a row's own work opens (the loops' own are left alone).
struct row_answers : wxModalDialogHook {
    std::function<int(wxDialog*)> answer;
    explicit row_answers(std::function<int(wxDialog*)> a) : answer(std::move(a)) { Register(); }
    ~row_answers() override { Unregister(); }
    int Enter(wxDialog* dialog) override { return answer(dialog); }
    void Exit(wxDialog*) override {}
};

// One cell's window and what its row keeps.
struct cell {
    gate_env& env;
    gate_frame open;
    mainframe& frame = *open.frame;
    std::shared_ptr<int> uploads = std::make_shared<int>(0);
    std::unique_ptr<running_upload_entry> upload;
    wxString history_key;
    std::shared_ptr<testing_support::thread_hold> held = std::make_shared<testing_support::thread_hold>();
    // The page in view before the completion; gone once it was replaced.
    wxWeakRef<wxWindow> first;
    // The maker's server, for a row that holds a reply of its own.
    std::unique_ptr<testing_support::stalled_server> maker;
    std::unique_ptr<row_answers> answers;
    // A worker's request on its way (ended before the window goes) and the
    // dialogs that answer it.
    std::optional<testing_support::bounded_future<int>> worker;
    std::shared_ptr<worker_request_dialogs> replaced_dialogs;
    explicit cell(gate_env& e) : env(e) {}
    ~cell()
    {
        worker.reset();
        if (replaced_dialogs)
            set_worker_request_dialogs(*replaced_dialogs);
    }
};

// A completion: started and held (start), let go inside the loop (release),
// and what the window shows once it came (arrived).
struct completion {
    const char* what;
    std::function<void(cell&)> start;
    std::function<void(cell&)> release;
    std::function<bool(cell&)> arrived;
    bool closes = false;   // it closes the main window
    // Settings the main window reads as it is made; empty: none.
    std::function<void()> before_window = {};
};

// The button of that label in the window, pressed.
void press_labelled(wxWindow& window, const wxString& label)
{
    for (wxWindow* child : window.GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) {
            wxCommandEvent event(wxEVT_BUTTON, button->GetId());
            event.SetEventObject(button);
            button->ProcessWindowEvent(event);
            return;
        }
    ADD_FAILURE() << "no button " << label;
}

// The loop's own message box (run_loop).
const wxString loop_box_text = "Really?";

// The parts page of the chosen part, waited for; null when it did not come.
partspage* parts_page_in(mainframe& frame)
{
    choose_vehicle_and_part(frame);
    frame.show_parts();
    wait_until([&] { return dynamic_cast<partspage*>(frame.page_in_view()) != nullptr; });
    return dynamic_cast<partspage*>(frame.page_in_view());
}

// The list of that parts page with its first template selected; null when
// the page or a template did not come.
icon_grid* first_template_selected(mainframe& frame)
{
    if (!parts_page_in(frame))
        return nullptr;
    auto* list = dynamic_cast<icon_grid*>(frame.FindWindow("listCtrl"));
    if (!list || list->GetItemCount() == 0)
        return nullptr;
    list->Select(0);
    return list;
}

// The seller names the entry in the tag editor and presses OK.
void confirm_tag_titled(wxDialog& editor, const wxString& title)
{
    for (wxWindow* child : editor.GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            text->ChangeValue(title);   // the title
            break;
        }
    testing_support::press(editor, wxID_OK);
}

// Whether the page in view is of that kind and another than the one in view
// before the completion.
bool replaced_by(cell& c, page_kind kind)
{
    return !c.first && c.frame.kind() == kind;
}


void release_outcome(cell&)
{
    platform::release_outcomes_for_tests();
}

// The catalogue reset while an editor is up: once the editor's own loads
// have come, so that from here on the one outcome held is the list its OK
// loads again.
void reset_under_editor()
{
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    reset_database();
    platform::hold_outcomes_for_tests();
}

// Answers the editor of that class as the seller does when the catalogue
// was reset while it was up: the reset, then OK.
template <class Editor>
std::unique_ptr<row_answers> reset_then_ok()
{
    return std::make_unique<row_answers>([](wxDialog* dialog) {
        if (!dynamic_cast<Editor*>(dialog))
            return int(wxID_NONE);
        reset_under_editor();
        return int(wxID_OK);
    });
}

// Opens an editor answered after a reset (open), and waits for its list's
// outcome, held.
void editor_list_held(const std::function<void()>& open)
{
    open();
    ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
}

// The rows: every way back to the GUI thread in src (run_off_gui_thread,
// window_link::post, post_to_gui_thread, CallAfter) whose continuation
// reaches a page switch (go_on, show_parts, show_conditions,
// show_listing_page, delete_page_in_view, go_home) or a close of the main
// window. A continuation that only fills the page it came for, or that
// runs straight from the seller's own handler, is no row.
const std::vector<completion>& completions()
{
    static const std::vector<completion> rows{
        {"item specifics arrived",
         [](cell& c) {
             conditions_ready(c.frame);
             hold_outcome(0, [&] { click_tool(c.frame, banner_tool::next); });
         },
         release_outcome, [](cell& c) { return c.frame.listing_in_view() != nullptr; }},
        {"title composed",
         [](cell& c) {
             conditions_ready(c.frame);
             hold_outcome(1, [&] { click_tool(c.frame, banner_tool::next); });
             EXPECT_EQ(c.frame.GetStatusBar()->GetStatusText(), "Composing the title...");
         },
         release_outcome, [](cell& c) { return c.frame.listing_in_view() != nullptr; }},
        {"a part's MPN make arrived",
         [](cell& c) {
             choose_vehicle_and_part(c.frame);
             edit_session(c.frame)->specifics["Manufacturer Part Number"] = "45022-MFJ-D01";
             c.frame.show_parts();
             ASSERT_TRUE(testing_support::wait_until([&] { return dynamic_cast<partspage*>(c.frame.page_in_view()) != nullptr; }));
             auto* page = dynamic_cast<partspage*>(c.frame.page_in_view());
             ASSERT_NE(page, nullptr);
             std::uint32_t hash = 0;
             {
                 parts_ref parts = get_parts(false);
                 for (const part& p : *parts)
                     if (p.variations.empty()) {
                         hash = p.hash();
                         break;
                     }
             }
             ASSERT_NE(hash, 0u);
             hold_outcome(0, [&] { page->open_part(hash); });
         },
         release_outcome, [](cell& c) { return c.frame.kind() == page_kind::conditions; }},
        {"the donor panel's Next",
         [](cell& c) {
             setting::enable_rideroster.set(1);
             choose_vehicle_and_part(c.frame);
             edit_session(c.frame)->chosen_part.reset();
             c.frame.go_on(c.frame.current_session(), page_kind::donor_panel,
                           [](const page_context& next) { return new donor_panel(next); });
             ASSERT_EQ(c.frame.kind(), page_kind::donor_panel);
             donor_box(&c.frame, 0)->SetValue("Blue CBR");   // "Name of Bike:"
             donor_box(&c.frame, 1)->SetValue("1750");       // "Purchase Price:"
             hold_outcome(0, [&] { click_tool(c.frame, banner_tool::next); });
         },
         release_outcome, [](cell& c) { return c.frame.kind() == page_kind::parts; }},
        {"a part opened while its token's renewal fails",
         [](cell& c) {
             ebay::set_token_refresher_for_tests([](const std::string&) { return ebay::accesstoken{}; });
             setting::ebay_refresh_token.set("refresh-token");
             setting::ebay_refresh_token_expires_at.set(0x7fffffff);
             setting::ebay_access_token_expires_at.set(0);
             choose_vehicle_and_part(c.frame);
             c.frame.show_parts();
             ASSERT_TRUE(testing_support::wait_until([&] { return dynamic_cast<partspage*>(c.frame.page_in_view()) != nullptr; }));
             auto* page = dynamic_cast<partspage*>(c.frame.page_in_view());
             ASSERT_NE(page, nullptr);
             std::uint32_t hash = 0;
             {
                 parts_ref parts = get_parts(false);
                 ASSERT_FALSE(parts->empty());
                 hash = parts->front().hash();
             }
             hold_outcome(0, [&] { page->open_part(hash); });
         },
         release_outcome, [](cell& c) { return !c.open.window; }, true},
        {"the hand-over after Next",
         [](cell& c) {
             listing_in(c.frame, quick_assembly(c.uploads));
             hold_outcome(0, [&] { click_tool(c.frame, banner_tool::next); });
         },
         release_outcome,
         [](cell& c) { return *c.uploads == 1 && !c.frame.listing_in_view() && c.frame.page_in_view(); }},
        {"the token check's close",
         [](cell& c) {
             listing_page_services s;
             s.access_token = [held = c.held] {
                 held->wait();
                 return std::string();   // expired
             };
             listing_in(c.frame, s);
             ASSERT_TRUE(wait_until([&] { return c.held->reached.load(); }));
         },
         [](cell& c) { c.held->release(); }, [](cell& c) { return !c.open.window; }, true},
        {"the close timer",
         [](cell& c) {
             c.upload = std::make_unique<running_upload_entry>("Honda fender");
             testing_support::question_answers yes(true);
             yes.answers = {wxID_YES};
             c.frame.Close();
             ASSERT_EQ(yes.asked.size(), 1u);
         },
         [](cell& c) { c.upload.reset(); }, [](cell& c) { return !c.open.window; }, true},
        {"the end after the uploads",
         [](cell& c) {
             c.upload = std::make_unique<running_upload_entry>("Honda fender");
             c.frame.end_once_uploads_done();
         },
         [](cell& c) { c.upload.reset(); }, [](cell& c) { return !c.open.window; }, true},
        {"\"Change lister\" given up (the window closes)",
         [](cell& c) {
             // The sign-in's first prompt cancelled.
             row_answers cancel([](wxDialog* dialog) {
                 return dynamic_cast<wxTextEntryDialog*>(dialog) ? wxID_CANCEL : wxID_NONE;
             });
             hold_outcome(0, [&] { menu_command(c.frame, "File", "Change lister"); });
         },
         release_outcome, [](cell& c) { return !c.open.window; }, true,
         [] { write_registry_dword("Use Salvagedesk", 1); }},
        {"the Reset dialog's caches dropped (the parts page built again)",
         [](cell& c) {
             ASSERT_NE(parts_page_in(c.frame), nullptr);
             // Yes to the reset's question, OK to its outcome; "Reset Parts"
             // pressed, and the dialog closed with its answer still to come.
             c.answers = std::make_unique<row_answers>([](wxDialog* dialog) {
                 if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
                     return box->GetMessage() == loop_box_text ? wxID_NONE
                            : (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES
                                                                         : wxID_OK;
                 if (auto* reset = dynamic_cast<backup*>(dialog))
                     reset->CallAfter([reset] {
                         press_labelled(*reset, "Reset Parts");
                         wait_until([] { return platform::outcomes_held_for_tests() == 1; });
                         reset->EndModal(wxID_OK);
                     });
                 return wxID_NONE;
             });
             hold_outcome(0, [&] { menu_command(c.frame, "File", "Reset"); });
             pump_events();
             c.first = c.frame.page_in_view();
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::parts); }},
        {"the upload's end of the program",
         [](cell&) {},
         [](cell&) { window_upload_gui().end_process(0); }, [](cell& c) { return !c.open.window; }, true},
        {"the model list arrived",
         [](cell& c) {
             reset_database();
             hold_outcome(0, [&] { model_list_page::show_type_picker(c.frame.context()); });
         },
         release_outcome, [](cell& c) { return dynamic_cast<model_list_page*>(c.frame.page_in_view()) != nullptr; }},
        {"the vehicles database arrived",
         [](cell& c) {
             reset_vehicles_for_tests();
             hold_outcome(0, [&] { database_page::show_database_years(c.frame.context()); });
         },
         release_outcome, [](cell& c) { return dynamic_cast<database_page*>(c.frame.page_in_view()) != nullptr; }},
        {"the condition lists arrived",
         [](cell& c) {
             choose_vehicle_and_part(c.frame);
             reset_database();
             hold_outcome(0, [&] { c.frame.show_conditions(true); });
         },
         release_outcome, [](cell& c) { return c.frame.kind() == page_kind::conditions; }},
        {"the part templates arrived",
         [](cell& c) {
             choose_vehicle_and_part(c.frame);
             reset_parts_for_tests();
             reset_database();
             hold_outcome(0, [&] { c.frame.show_parts(); });
         },
         release_outcome, [](cell& c) { return c.frame.kind() == page_kind::parts; }},
        {"the donor vehicles arrived",
         [](cell& c) {
             setting::enable_rideroster.set(1);
             hold_outcome(0, [&] { donor_vehicles_page::show_recent(c.frame.context()); });
         },
         release_outcome,
         [](cell& c) { return dynamic_cast<donor_vehicles_page*>(c.frame.page_in_view()) != nullptr; }},
        {"a part number's search found its parts",
         [](cell& c) {
             auto* home = dynamic_cast<homepage*>(c.frame.page_in_view());
             ASSERT_NE(home, nullptr);
             home->search_box()->ChangeValue("45100-MEE-013");
             hold_outcome(0, [&] { home->on_mpn_search(); });
         },
         release_outcome, [](cell& c) { return c.frame.kind() == page_kind::parts; }},
        {"the parts duplicated",
         [](cell& c) {
             icon_grid* list = first_template_selected(c.frame);
             ASSERT_NE(list, nullptr);
             c.first = c.frame.page_in_view();
             hold_outcome(0, [&] {
                 run_parts_entry(c.frame.context(), list, parts_entry::duplicate);
             });
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::parts); }},
        {"a refused template save rolled back",
         [](cell& c) {
             ASSERT_NE(parts_page_in(c.frame), nullptr);
             c.env.standin.server().script("POST", "/parts.json", {403, "denied", "text/plain", {}, -1});
             c.first = c.frame.page_in_view();
         },
         [](cell&) {
             part changed;
             {
                 parts_ref parts = get_parts(false);
                 changed = parts->front();
             }
             changed.title += " (changed)";
             changed.save();
         },
         [](cell& c) { return replaced_by(c, page_kind::parts); }},
        {"a refused list save rolled back",
         [](cell& c) {
             conditions_ready(c.frame);
             c.maker = std::make_unique<testing_support::stalled_server>(c.env.standin.base_url());
             write_registry_string(wxString::FromUTF8(c.maker->base_url()), "Server URL");
             c.maker->hold("/tags.json", "denied", "text/plain");
             conditionspage* page = conditions_shown(c.frame);
             checklist* tags = tags_list_of(c.frame);
             ASSERT_TRUE(page && tags);
             int row = -1;
             for (unsigned r = 0; r < tags->GetCount() && row < 0; ++r) {
                 if (tags->is_header(r))
                     continue;
                 const std::vector<tag> stored = get_tags();
                 const tag* entry = find_tag(stored, tags->row_hash(r));
                 const std::vector<tag_entry> entries = tag_menu_entries(entry);
                 if (std::find(entries.begin(), entries.end(), tag_entry::hide) != entries.end())
                     row = int(r);
             }
             ASSERT_GE(row, 0);
             const testing_support::page_seen shown(page);
             run_tag_entry(*page, tags, "tags", row, tag_entry::hide);
             // The page shows the change at once; the save waits for its answer.
             ASSERT_TRUE(wait_until([&] { return c.maker->waiting() == 1 && !c.frame.moves_held(); }));
             ASSERT_TRUE(wait_until([&] { return conditions_shown(c.frame) && !shown.is(conditions_shown(c.frame)); }));
             c.first = c.frame.page_in_view();
         },
         [](cell& c) { c.maker->release(); }, [](cell& c) { return replaced_by(c, page_kind::conditions); }},
        {"an upload's \"Edit model\" answered OK (the parts page of the edited model)",
         [](cell& c) {
             worker_request_dialogs dialogs;
             dialogs.edit_model = [](mainframe&, model& m) {
                 m.make = "Yamaha";
                 return int(wxID_OK);
             };
             c.replaced_dialogs = std::make_shared<worker_request_dialogs>(set_worker_request_dialogs(dialogs));
             c.first = c.frame.page_in_view();
         },
         [](cell& c) {
             c.worker.emplace(testing_support::bounded_async([] {
                 model asked;
                 asked.make = "Yamahaa";
                 asked.ranges.push_back({"YZF-R6", "", 2006, 2007});
                 return send_worker_request(edit_model_event, asked);
             }));
         },
         [](cell& c) { return replaced_by(c, page_kind::parts) && c.frame.current_session().vehicle.make == "Yamaha"; }},
        {"the MPN row saved once the part's entries are loaded (the page rebuilt)",
         [](cell& c) {
             // The part's entries fail to load with the page; the row's save
             // loads them first.
             c.env.standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json",
                                           {500, "boom", "text/plain", {}, 1});
             choose_vehicle_and_part(c.frame);
             c.frame.show_conditions(true);
             ASSERT_TRUE(wait_conditions_loaded(c.frame));
             c.first = c.frame.page_in_view();
             hold_outcome(0, [&] { add_first_row_to_mpn_database(c.frame, "Brand", "Nissin"); });
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::conditions); }},
        {"the template editor's OK after a catalogue reset (the templates loaded again, the parts page built again)",
         [](cell& c) {
             icon_grid* list = first_template_selected(c.frame);
             ASSERT_NE(list, nullptr);
             c.first = c.frame.page_in_view();
             const auto answers = reset_then_ok<editpartdlg>();
             editor_list_held([&] { run_parts_entry(c.frame.context(), list, parts_entry::edit); });
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::parts); }},
        {"the Show filter's OK after a catalogue reset (the templates loaded again, the parts page built again)",
         [](cell& c) {
             ASSERT_NE(parts_page_in(c.frame), nullptr);
             edit_session(c.frame)->chosen_part.reset();   // the parts page is then the one shown again
             c.first = c.frame.page_in_view();
             const auto answers = reset_then_ok<customize>();
             editor_list_held([&] { menu_command(c.frame, "Tools", "Show"); });
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::parts); }},
        {"the model editor's OK after a catalogue reset (the models loaded again, the model's page next)",
         [](cell& c) {
             c.frame.go_home();
             const tile_pick honda{"Honda", std::nullopt};
             const testing_support::page_seen home(c.frame.page_in_view());
             model_list_page::on_make_tile(c.frame.context(), &honda);
             ASSERT_TRUE(wait_until([&] { return !home.in_view(c.frame); }));
             std::uint32_t hash = 0;
             {
                 const std::optional<std::vector<model>> models = models_at_hand();
                 ASSERT_TRUE(models);
                 for (const model& m : *models)
                     if (m.make == "Honda" && m.title == "Honda CBR600RR")
                         hash = m.hash();
             }
             ASSERT_NE(hash, 0u);
             c.first = c.frame.page_in_view();
             const auto answers = reset_then_ok<editmodel>();
             editor_list_held([&] { run_model_entry(c.frame.context(), hash, model_menu_entry::edit); });
         },
         release_outcome, [](cell& c) { return replaced_by(c, page_kind::tiles); }},
        {"the tag editor's OK after a catalogue reset (the list loaded again, the conditions page built again)",
         [](cell& c) {
             conditions_ready(c.frame);
             conditionspage* page = conditions_shown(c.frame);
             ASSERT_NE(page, nullptr);
             c.first = c.frame.page_in_view();
             // The editor is on the screen when the reset comes; the seller
             // names the new tag and presses OK.
             row_answers answers([](wxDialog* dialog) {
                 if (auto* editor = dynamic_cast<edittag*>(dialog))
                     editor->CallAfter([editor] {
                         reset_under_editor();
                         confirm_tag_titled(*editor, "Reset-proof");
                     });
                 return wxID_NONE;
             });
             editor_list_held([&] { run_tag_entry(*page, tags_list_of(c.frame), "tags", -1, tag_entry::add); });
         },
         release_outcome,
         [](cell& c) {
             const std::optional<std::vector<tag>> tags = list_named_at_hand("tags");
             return replaced_by(c, page_kind::conditions) && tags
                    && std::any_of(tags->begin(), tags->end(), [](const tag& t) { return t.title == "Reset-proof"; });
         }},
        {"\"Try again\" from History",
         [](cell& c) {
             c.history_key = write_headlight_record();
             choose_vehicle_and_part(c.frame);
         },
         [](cell& c) { relist_from_history(c.frame, c.history_key); },
         [](cell& c) { return c.frame.listing_in_view() != nullptr; }},
    };
    return rows;
}

enum class loop_kind { dialog, message_box, file_chooser, popup_menu, verification_page, web_view_wait };

const char* name_of(loop_kind kind)
{
    switch (kind) {
    case loop_kind::dialog:
        return "a modal dialog";
    case loop_kind::message_box:
        return "a message box";
    case loop_kind::file_chooser:
        return "the file chooser";
    case loop_kind::popup_menu:
        return "a popup menu";
    case loop_kind::verification_page:
        return "the verification page";
    case loop_kind::web_view_wait:
        return "the web view's wait";
    }
    return "";
}

// The wait of a web view for its engine's answer (a script's result, the
// page's source), which runs the program's events as a nested loop: no
// close or other end breaks it off. The view is in a window of the main
// window's, as the verification page's is (hidden: nothing needs drawing);
// the script's answer is a request the test's server answers once `inside`
// has returned.
void run_web_view_wait(mainframe& frame, const std::function<void()>& inside)
{
    testing_support::thread_hold answer;
    testing_support::loopback_server server;
    server.http().Get("/search", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>search</body></html>", "text/html");
    });
    server.http().Get("/answer", [&answer](const httplib::Request&, httplib::Response& res) {
        answer.wait();
        res.set_content("answered", "text/plain");
    });
    // One request a connection: no idle connection of the view's holds the
    // server's end.
    server.http().set_keep_alive_max_count(1);
    server.start();
    struct let_go {
        testing_support::thread_hold& answer;
        ~let_go() { answer.release(); }
    } before_the_server_ends{answer};

    const wxWeakRef<wxWindow> holder(new wxDialog(&frame, wxID_ANY, "Search"));
    struct destroyed_after {
        const wxWeakRef<wxWindow>& window;
        ~destroyed_after()
        {
            if (window)
                window->Destroy();
        }
    } at_end{holder};
    platform::web_view* view = platform::new_web_view(holder.get());
    ASSERT_NE(view, nullptr) << "no web engine";
    const wxString page = wxString::FromUTF8(server.base_url() + "/search");
    bool settled = false;
    view->on_settled = [&settled, page](const wxString& url) { settled = settled || url == page; };
    view->load_url(page);
    ASSERT_TRUE(wait_until([&] { return settled && !view->is_busy(); }));
    wxTheApp->CallAfter([&] {
        inside();
        answer.release();
    });
    wxString answered;
    EXPECT_TRUE(view->run_script("var r = new XMLHttpRequest(); r.open('GET', '/answer', false); r.send(null); "
                                 "r.responseText",
                                 &answered));
    EXPECT_EQ(answered, "answered") << "the wait ended before its answer came";
}

// Runs a loop of the kind over the window and `inside` within it; the loop
// ends once `inside` has returned.
void run_loop(loop_kind kind, mainframe& frame, const std::function<void()>& inside)
{
    const auto end_when_done = [&inside](wxDialog& dialog) {
        dialog.CallAfter([&inside] {
            inside();
            platform::end_modal_dialogs();
        });
    };
    switch (kind) {
    case loop_kind::dialog: {
        wxDialog dialog(&frame, wxID_ANY, "Settings");
        end_when_done(dialog);
        dialog.ShowModal();
        break;
    }
    case loop_kind::message_box: {
        wxMessageDialog box(&frame, loop_box_text, "Partwright", wxYES_NO);
        // The native box's own loop runs toolkit sources, not the dialog's
        // queue: a timer reaches inside it.
        wxTimer inner;
        inner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            inside();
            platform::end_modal_dialogs();
        });
        inner.StartOnce(10);
        box.ShowModal();
        break;
    }
    case loop_kind::file_chooser: {
        wxFileDialog chooser(&frame, "Select a file", "", "", "*", wxFD_OPEN);
        end_when_done(chooser);
        chooser.ShowModal();
        break;
    }
    case loop_kind::popup_menu: {
        const auto previous = platform::set_menu_chooser([&inside](const std::vector<wxString>&) {
            wxGUIEventLoop loop;
            wxTheApp->CallAfter([&] {
                inside();
                loop.Exit();
            });
            loop.Run();
            return -1;
        });
        platform::popup_choice(frame.page_in_view() ? frame.page_in_view() : &frame, {"&Edit"});
        platform::set_menu_chooser(previous);
        break;
    }
    case loop_kind::verification_page:
        wxTheApp->CallAfter([&inside] {
            inside();
            platform::end_modal_dialogs();
        });
        show_verification_page(&frame, "/sch/i.html?_nkw=caliper", 0);
        break;
    case loop_kind::web_view_wait:
        run_web_view_wait(frame, inside);
        break;
    }
}

}

// A test of its own for each cell (a completion inside a loop kind), so
// that the matrix runs in even shares: a web view's cells cost several
// times a dialog's.
class LoopGateMatrix : public testing::TestWithParam<std::tuple<loop_kind, size_t>> {};

TEST_P(LoopGateMatrix, NoCompletionReplacesAPageOrClosesTheWindowInsideALoop)
{
    const loop_kind kind = std::get<0>(GetParam());
    {
        const completion& row = completions().at(std::get<1>(GetParam()));
        SCOPED_TRACE(std::string(row.what) + " inside " + name_of(kind));
        gate_env env;
        if (row.before_window)
            row.before_window();
        cell c(env);
        row.start(c);
        if (testing::Test::HasFatalFailure())
            return;
        // The loop opens over the page in view; its continuation touches
        // that page, as the program's continuations do.
        wxWindow* const page = c.frame.page_in_view();
        const testing_support::page_seen seen(page);
        const wxWindowList before = c.frame.GetChildren();
        // Held: it has not come before the loop.
        pump_events();
        ASSERT_FALSE(row.arrived(c));
        bool went_inside = true;
        run_loop(kind, c.frame, [&] {
            row.release(c);
            // Inside the loop the completion comes and asks; nothing goes.
            wait_until([&] { return c.frame.moves_held() > 0 || !c.open.window || !seen.in_view(c.frame); },
                       row.closes ? 1500 : testing_support::fault_deadline_ms);
            went_inside = !c.open.window || !seen.in_view(c.frame);
        });
        if (page)
            page->GetName();   // the continuation (a use after free under ASan when it went)
        EXPECT_FALSE(went_inside);
        // A close asks its questions once the loop has ended: Yes.
        testing_support::question_answers yes(true);
        yes.answers = {wxID_YES, wxID_YES};
        ASSERT_TRUE(wait_until([&] { return row.arrived(c); }));
        pump_events();
        if (row.closes)
            return;
        // Once: one page came, the one in view.
        int new_pages = 0;
        for (wxWindow* child : c.frame.GetChildren())
            if (!child->IsTopLevel() && c.frame.IsClientAreaChild(child) && !child->IsBeingDeleted()
                && !before.Find(child))
                ++new_pages;
        EXPECT_EQ(new_pages, 1);
        EXPECT_EQ(c.frame.moves_held(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Inside, LoopGateMatrix,
                         testing::Combine(testing::Values(loop_kind::dialog, loop_kind::message_box,
                                                          loop_kind::file_chooser, loop_kind::popup_menu,
                                                          loop_kind::verification_page, loop_kind::web_view_wait),
                                          testing::Range(size_t(0), completions().size())),
                         [](const testing::TestParamInfo<std::tuple<loop_kind, size_t>>& info) {
                             return testing_support::as_test_name(name_of(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The tag editor opened from the conditions page's list menu, the composed
// title arriving while it is open, the seller's new tag confirmed: the tag
// is saved (it is the catalogue's), and the listing page comes once the
// editor has closed.
TEST(LoopGate, AnEditConfirmedWhileItsPageIsAskedToGoIsSaved)
{
    gate_env env;
    cell c(env);
    conditions_ready(c.frame);
    hold_outcome(1, [&] { click_tool(c.frame, banner_tool::next); });
    auto* page = conditions_shown(c.frame);
    ASSERT_NE(page, nullptr);

    struct editor_driver : wxModalDialogHook {
        mainframe& frame;
        bool held_inside = false;
        explicit editor_driver(mainframe& f) : frame(f) { Register(); }
        ~editor_driver() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            if (!dynamic_cast<edittag*>(dialog))
                return wxID_NONE;
            dialog->CallAfter([this, dialog] {
                platform::release_outcomes_for_tests();
                held_inside = wait_until([&] { return frame.moves_held() > 0; });
                confirm_tag_titled(*dialog, "Loop-proof");
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } driver(c.frame);

    run_tag_entry(*page, tags_list_of(c.frame), "tags", -1, tag_entry::add);
    EXPECT_TRUE(driver.held_inside);
    ASSERT_TRUE(wait_until([&] { return c.frame.listing_in_view() != nullptr; }));
    const std::vector<tag> tags = get_tags();
    EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [](const tag& t) { return t.title == "Loop-proof"; }));
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
}
