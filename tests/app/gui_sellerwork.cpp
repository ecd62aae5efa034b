// Work the seller started on a page outlives the page's window. The matrix:
// its rows are the pieces of the seller's work a page starts whose outcome
// comes back later (every run_off_gui_thread, with_parts, with_models,
// with_tag_list, CallAfter and worker request of src/app whose outcome is
// for a page or is a change the seller confirmed), its columns the hazards
// met meanwhile: the page rebuilt in place, the page replaced by a move the
// seller did not press (an upload's "Edit model"), Home and Back pressed,
// the window closed, the end on a signal. In every cell the outcome reaches
// the seller's page, or one line says what was not done. Then the listing
// page's own hazards: a worker's move asks its question, a form held for
// Next takes no writes, the end on a signal waits for Next and the uploads,
// and the moves asked during the hand-over.
#include "app/conditionspagetest.h"
#include "app/databasepage.h"
#include "app/donorpanel.h"
#include "app/donorpaneltest.h"
#include "app/homepage.h"
#include "app/pageworktest.h"
#include "app/maketilemenu.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/modelroad.h"
#include "app/openframe.h"
#include "app/partfilter.h"
#include "app/partsmenu.h"
#include "app/partspage.h"
#include "app/programend.h"
#include "app/relistcommand.h"
#include "app/sellerwork.h"
#include "app/taglistmenu.h"
#include "app/tile.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "app/workerrequests.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/money.h"
#include "core/partstore.h"
#include "core/peerchanges.h"
#include "core/runninguploads.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/vehicles.h"
#include "editors/backup.h"
#include "editors/customize.h"
#include "editors/dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "ebay/accesstoken.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/researchpanel.h"
#include "listing/shippingsection.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "support/pageseen.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using page_work::choose_vehicle_and_part;
using page_work::conditions_ready;
using page_work::held_listing_page;
using page_work::held_next;
using page_work::hold_outcome;
using page_work::menu_command;
using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// The notices of the program's last word, as they come.
struct work_env : page_work::gate_env {
    work_env()
    {
        // What an earlier test left for the end is not this test's.
        write_down_open_work();
    }
    ~work_env() { write_down_open_work(); }
    // Whether a notice after the first `from` says `text`.
    bool told_since(std::size_t from, const wxString& text) const
    {
        const std::vector<std::string> all = notices.texts();
        return from <= all.size() && std::find(all.begin() + from, all.end(), text.utf8_string()) != all.end();
    }
};

using work_frame = page_work::gate_frame;

// The donor-vehicle panel of the window's current session, in place of the
// page in view.
void donor_panel_in_view(mainframe& frame)
{
    frame.go_on(frame.current_session(), page_kind::donor_panel,
                [](const page_context& next) { return new donor_panel(next); });
}

// The home page of the window's current session, in view.
void home_in_view(mainframe& frame)
{
    homepage::show_vehicle_types(frame.context());
    ASSERT_TRUE(wait_until([&] { return dynamic_cast<homepage*>(frame.page_in_view()) != nullptr; }));
}

// The parts page of the chosen part's vehicle.
partspage* parts_ready(mainframe& frame)
{
    choose_vehicle_and_part(frame);
    frame.show_parts();
    wait_until([&] { return dynamic_cast<partspage*>(frame.page_in_view()) != nullptr; });
    return dynamic_cast<partspage*>(frame.page_in_view());
}

// A template of the catalogue: its identity, title and first group.
struct catalogue_part {
    std::uint32_t hash = 0;
    wxString title;
    wxString group;
};

catalogue_part first_plain_part()
{
    parts_ref parts = get_parts(false);
    for (const part& p : *parts)
        if (p.variations.empty() && !p.group.empty() && !p.hidden)
            return {p.hash(), p.title, p.group.BeforeFirst(',')};
    return {};
}

// A row of the parts list whose template no other row picks: not the first
// plain template of its group (the rows that hide a group or untick it in
// "Show" take the group of first_plain_part), nor one with variations.
// -1: none.
long spare_template_row(icon_grid* list)
{
    parts_ref parts = get_parts(false);
    std::set<wxString> groups;
    std::set<std::uint32_t> picked;
    for (const part& p : *parts)
        if (p.variations.empty() && !p.group.empty() && !p.hidden && groups.insert(p.group.BeforeFirst(',')).second)
            picked.insert(p.hash());
    for (long row = 0; row < list->GetItemCount(); ++row) {
        const auto hash = static_cast<std::uint32_t>(list->GetItemData(row));
        const part* p = find_part(*parts, hash);
        if (p && p->variations.empty() && !picked.count(hash))
            return row;
    }
    return -1;
}

bool catalogue_has(const std::function<bool(const part&)>& match)
{
    parts_ref parts = get_parts(false);
    return std::any_of(parts->begin(), parts->end(), match);
}

// A make of the catalogue's models at hand none of whose models is hidden.
wxString first_shown_make()
{
    const std::optional<std::vector<model>> models = models_at_hand();
    std::set<wxString> makes, hidden;
    for (const model& m : models ? *models : std::vector<model>{})
        (m.hidden ? hidden : makes).insert(m.make);
    for (const wxString& make : makes)
        if (!hidden.count(make))
            return make;
    return wxString();
}

// A model of the catalogue's models at hand that is not hidden.
std::optional<model> first_shown_model()
{
    const std::optional<std::vector<model>> models = models_at_hand();
    for (const model& m : models ? *models : std::vector<model>{})
        if (!m.hidden)
            return m;
    return std::nullopt;
}

bool model_hidden(std::uint32_t hash)
{
    const std::optional<std::vector<model>> models = models_at_hand();
    const model* found = models ? find_model(*models, hash) : nullptr;
    return found && found->hidden;
}

// Whether the catalogue's models are at hand and every one of `make` is hidden.
bool make_hidden(const wxString& make)
{
    const std::optional<std::vector<model>> models = models_at_hand();
    if (!models)
        return false;
    bool any = false;
    for (const model& m : *models) {
        if (m.make != make)
            continue;
        if (!m.hidden)
            return false;
        any = true;
    }
    return any;
}

// The Show filter's dialog answered OK with one group unticked.
struct show_filter_without : wxModalDialogHook {
    wxString group;
    explicit show_filter_without(wxString g) : group(std::move(g)) { Register(); }
    ~show_filter_without() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* filter = dynamic_cast<customize*>(dialog);
        if (!filter)
            return wxID_NONE;
        filter->groups[group] = false;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The template editor answered as the seller answers it: a stock location
// typed, then OK, once the editor is up; the outcome of what follows OK is
// held.
struct editor_sets_location : wxModalDialogHook {
    wxString location;
    // A reset of the catalogue as OK is pressed: the templates are
    // downloaded again before the edit is saved.
    bool reset_first = false;
    explicit editor_sets_location(wxString l, bool reset = false) : location(std::move(l)), reset_first(reset)
    {
        Register();
    }
    ~editor_sets_location() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* editor = dynamic_cast<editpartdlg*>(dialog);
        if (!editor)
            return wxID_NONE;
        editor->CallAfter([editor, location = location] {
            editor->stock_location_box->ChangeValue(location);
            // The editor's own loads (its picture, the category's aspects)
            // end first: only what follows OK is held.
            ASSERT_TRUE(testing_support::wait_for_background_outcomes());
            platform::hold_outcomes_for_tests();
            testing_support::press(*editor, wxID_OK);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // OK was taken: the reset comes before what follows it.
        if (reset_first && dynamic_cast<editpartdlg*>(dialog)) {
            reset_parts_for_tests();
            reset_database();
        }
    }
};

// The model editor of the "Add New..." tile answered OK with the title
// given, once its own lookups ended; a reset of the catalogue as OK is
// pressed, so that the models are downloaded again first, with that
// download's outcome held.
struct model_editor_adds : wxModalDialogHook {
    wxString title;
    explicit model_editor_adds(wxString t) : title(std::move(t)) { Register(); }
    ~model_editor_adds() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* editor = dynamic_cast<editmodel*>(dialog);
        if (!editor)
            return wxID_NONE;
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        editor->title_box->ChangeValue(title);
        editor->TransferDataFromWindow();
        reset_parts_for_tests();
        reset_database();
        platform::hold_outcomes_for_tests();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Whether the template of `hash` has the stock location and what follows the
// editor's OK has ended (the editor it closes is gone).
bool template_edit_done(std::uint32_t hash, const wxString& location)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<editpartdlg*>(window))
            return false;
    return catalogue_has([&](const part& p) { return p.hash() == hash && p.stock_location == location; });
}

// A stock location no earlier cell set.
wxString next_stock_location()
{
    static int count = 0;
    return wxString::Format("Shelf %d", ++count);
}

// The hazards met while the work is under way.
enum class hazard { rebuilt, replaced, home_back, closed, signal };

const char* hazard_name(hazard h)
{
    switch (h) {
    case hazard::rebuilt:
        return "the page rebuilt in place";
    case hazard::replaced:
        return "the page replaced by an upload's \"Edit model\"";
    case hazard::home_back:
        return "Home, then Back";
    case hazard::closed:
        return "the window closed";
    case hazard::signal:
        return "the end on a signal";
    }
    return "";
}

struct work_cell {
    work_env& env;
    work_frame open;
    mainframe& frame = *open.frame;
    catalogue_part chosen;
    wxString make;   // or the title of a model
    std::uint32_t model_hash = 0;
    wxString history_key;
    std::size_t copies_before = 0;
    explicit work_cell(work_env& e) : env(e)
    {
        // The templates come with a parts page: every page of a cell is
        // then built at once from them.
        choose_vehicle_and_part(frame);
        frame.show_parts();
        EXPECT_TRUE(wait_until([this] { return frame.kind() == page_kind::parts; }));
    }
};

// The template "Riding Jacket" (one the editor's checks take) edited on the
// parts page: a new stock location (c.make) and OK, what follows OK held.
void edit_riding_jacket(work_cell& c, bool reset_first = false)
{
    partspage* page = parts_ready(c.frame);
    ASSERT_NE(page, nullptr);
    {
        // Every group: the template is listed whatever the session's group.
        const testing_support::page_seen before(page);
        page->on_part_group(wxString());
        ASSERT_TRUE(wait_until([&] { return !before.in_view(c.frame) && c.frame.kind() == page_kind::parts; }));
    }
    icon_grid* list = static_cast<partspage*>(c.frame.page_in_view())->list();
    ASSERT_NE(list, nullptr);
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row) == "Riding Jacket")
            list->Select(row);
    const std::vector<part> selected = selected_templates(list);
    ASSERT_EQ(selected.size(), 1u);
    c.chosen = {selected.front().hash(), selected.front().title, wxString()};
    c.make = next_stock_location();
    // The shipping services the editor's check reads.
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    const editor_sets_location ok(c.make, reset_first);
    run_parts_entry(c.frame.context(), list, parts_entry::edit);
    ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
}

// The Show filter's OK with a group unticked, the templates downloaded
// first (a reset of the catalogue), what follows OK held; and whether the
// group's templates are no longer shown.
void show_filter_ok(work_cell& c)
{
    c.chosen = first_plain_part();
    ASSERT_FALSE(c.chosen.group.empty());
    reset_parts_for_tests();
    reset_database();
    show_filter_without ok(c.chosen.group);
    hold_outcome(0, [&] { menu_command(c.frame, "Tools", "Show"); });
}

bool show_filter_applied(work_cell& c)
{
    return catalogue_has([&](const part& p) {
        return p.title == c.chosen.title && (p.hidden || !has_group(p.group, c.chosen.group));
    });
}

// A group's "&Hide" on the parts page, the templates downloaded first (a
// reset of the catalogue), what follows held; and whether its template is
// hidden.
void hide_group(work_cell& c)
{
    partspage* page = parts_ready(c.frame);
    ASSERT_NE(page, nullptr);
    c.chosen = first_plain_part();
    ASSERT_FALSE(c.chosen.group.empty());
    reset_parts_for_tests();
    reset_database();
    hold_outcome(0, [&] { page->on_hide_group(c.chosen.group); });
}

bool group_hidden(work_cell& c)
{
    return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.hidden; });
}

// One piece of the seller's work: started with its outcome held; what shows
// that its outcome reached the seller's page; the line that says what was
// not done when another page is in view then (empty: the work goes on
// whatever page is in view, as the copies of "&Duplicate" join the
// catalogue); what a close waits for, saying so (empty: the close does not
// wait, and the program's last word says what was not done).
struct work_row {
    const char* what;
    page_kind page;
    std::function<void(work_cell&)> start;
    std::function<bool(work_cell&)> reached;
    std::function<wxString(work_cell&)> not_done;
    std::function<wxString(work_cell&)> close_waits_for = [](work_cell&) { return wxString(); };
};

const wxString listing_not_opened = "The listing page of \"Front Brake Caliper\" was not opened";
// A part number of the stand-in's catalogue.
const char* const searched_mpn = "45100-MEE-013";

const std::vector<work_row>& rows()
{
    static const std::vector<work_row> all{
        {"the conditions page's Next at the item specifics", page_kind::conditions,
         [](work_cell& c) {
             conditions_ready(c.frame);
             hold_outcome(0, [&] { click_tool(c.frame, banner_tool::next); });
         },
         [](work_cell& c) { return c.frame.listing_in_view() != nullptr; },
         [](work_cell&) { return listing_not_opened; }},
        {"the conditions page's Next at the title", page_kind::conditions,
         [](work_cell& c) {
             conditions_ready(c.frame);
             hold_outcome(1, [&] { click_tool(c.frame, banner_tool::next); });
         },
         [](work_cell& c) { return c.frame.listing_in_view() != nullptr; },
         [](work_cell&) { return listing_not_opened; }},
        {"a part opened with an MPN (its make asked)", page_kind::parts,
         [](work_cell& c) {
             choose_vehicle_and_part(c.frame);
             edit_session(c.frame)->specifics["Manufacturer Part Number"] = "45022-MFJ-D01";
             c.frame.show_parts();
             ASSERT_TRUE(wait_until([&] { return c.frame.kind() == page_kind::parts; }));
             c.chosen = first_plain_part();
             ASSERT_NE(c.chosen.hash, 0u);
             auto* page = static_cast<partspage*>(c.frame.page_in_view());
             hold_outcome(0, [&] { page->open_part(c.chosen.hash); });
         },
         [](work_cell& c) { return c.frame.kind() == page_kind::conditions; },
         [](work_cell&) { return wxString("The part chosen was not opened"); }},
        {"the parts list's \"&Hide\" (the templates dropped in its menu)", page_kind::parts,
         [](work_cell& c) {
             partspage* page = parts_ready(c.frame);
             ASSERT_NE(page, nullptr);
             {
                 // Every group: the list holds templates whatever the session's group.
                 const testing_support::page_seen before(page);
                 page->on_part_group(wxString());
                 ASSERT_TRUE(wait_until([&] { return !before.in_view(c.frame) && c.frame.kind() == page_kind::parts; }));
             }
             icon_grid* list = static_cast<partspage*>(c.frame.page_in_view())->list();
             ASSERT_NE(list, nullptr);
             const long row = spare_template_row(list);   // a template an earlier cell hid is not listed
             ASSERT_NE(row, -1);
             list->Select(row);
             const std::vector<part> selected = selected_templates(list);
             ASSERT_EQ(selected.size(), 1u);
             c.chosen = {selected.front().hash(), selected.front().title, wxString()};
             // A reset of the catalogue while the menu is open: the templates
             // are downloaded again.
             const platform::menu_chooser before = platform::set_menu_chooser([](const std::vector<wxString>& labels) {
                 reset_parts_for_tests();
                 reset_database();
                 auto hide = std::find(labels.begin(), labels.end(), "&Hide");
                 return hide == labels.end() ? -1 : static_cast<int>(hide - labels.begin());
             });
             hold_outcome(0, [&] { run_parts_menu(c.frame.context(), list); });
             platform::set_menu_chooser(before);
         },
         [](work_cell& c) {
             return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.hidden; });
         },
         [](work_cell& c) { return "The template \"" + c.chosen.title + "\" was not hidden"; },
         [](work_cell& c) { return "the server has the template \"" + c.chosen.title + "\" hidden"; }},
        {"the tag list's \"&Hide\" (the list dropped in its menu)", page_kind::conditions,
         [](work_cell& c) {
             conditions_ready(c.frame);
             conditionspage* page = conditions_shown(c.frame);
             checklist* tags = tags_list_of(c.frame);
             ASSERT_TRUE(page && tags);
             int row = -1;   // a tag an earlier cell hid offers no "&Hide"
             const std::vector<tag> stored = get_tags();
             for (unsigned r = 0; r < tags->GetCount() && row < 0; ++r) {
                 const tag* entry = tags->is_header(r) ? nullptr : find_tag(stored, tags->row_hash(r));
                 const std::vector<tag_entry> entries = tag_menu_entries(entry);
                 if (std::find(entries.begin(), entries.end(), tag_entry::hide) != entries.end()) {
                     row = int(r);
                     c.chosen = {entry->hash(), entry->title, wxString()};
                 }
             }
             ASSERT_GE(row, 0);
             // A reset of the catalogue while the menu is open: the list is
             // downloaded again (the templates and the page's other lists are
             // at hand again first, so that a page comes at once meanwhile).
             const platform::menu_chooser before = platform::set_menu_chooser([](const std::vector<wxString>& labels) {
                 reset_database();
                 testing_support::off_gui_thread([] {
                     get_tag_list("conditions");
                     get_tag_list("damages");
                     return get_parts(false)->size();
                 });
                 auto hide = std::find(labels.begin(), labels.end(), "&Hide");
                 return hide == labels.end() ? -1 : static_cast<int>(hide - labels.begin());
             });
             hold_outcome(0, [&] { run_tag_menu(*page, tags, "tags", row); });
             platform::set_menu_chooser(before);
         },
         [](work_cell& c) {
             const std::optional<std::vector<tag>> tags = list_named_at_hand("tags");
             const tag* found = tags ? find_tag(*tags, c.chosen.hash) : nullptr;
             return found && found->hidden;
         },
         [](work_cell&) { return wxString(); },
         [](work_cell& c) { return "the server has the tag \"" + c.chosen.title + "\" hidden"; }},
        {"the group's \"&Hide\" (the templates downloaded first)", page_kind::parts,
         hide_group, group_hidden,
         [](work_cell& c) { return "The group \"" + c.chosen.group + "\" was not hidden"; },
         [](work_cell& c) { return "the server has the group \"" + c.chosen.group + "\" hidden"; }},
        {"a make tile's \"&Hide\" (the models downloaded first)", page_kind::tiles,
         [](work_cell& c) {
             model_list_page::refresh_navigation(c.frame.context());   // the makes of the vehicle's type
             ASSERT_TRUE(wait_until([&] { return c.frame.kind() == page_kind::tiles; }));
             c.make = first_shown_make();   // a make an earlier cell hid stays hidden at the server
             ASSERT_FALSE(c.make.empty());
             // A reset of the catalogue: the models are downloaded again
             // (the templates are at hand again first, so that a parts page
             // comes at once meanwhile).
             reset_database();
             testing_support::off_gui_thread([] { return get_parts(false)->size(); });
             hold_outcome(0, [&] { on_hide_make(c.frame.context(), c.make); });
         },
         [](work_cell& c) { return make_hidden(c.make); },
         [](work_cell& c) { return "The make \"" + c.make + "\" was not hidden"; },
         [](work_cell& c) { return "the server has the make \"" + c.make + "\" hidden"; }},
        {"a model tile's \"&Hide\" (the models dropped in its menu)", page_kind::tiles,
         [](work_cell& c) {
             model_list_page::refresh_navigation(c.frame.context());
             ASSERT_TRUE(wait_until([&] { return c.frame.kind() == page_kind::tiles; }));
             const std::optional<model> shown = first_shown_model();   // one an earlier cell hid stays hidden
             ASSERT_TRUE(shown);
             c.model_hash = shown->hash();
             c.make = shown->title;
             // A reset of the catalogue while the menu is open: the models
             // are downloaded again (the templates are at hand again first).
             const platform::menu_chooser before = platform::set_menu_chooser([](const std::vector<wxString>& labels) {
                 reset_database();
                 testing_support::off_gui_thread([] { return get_parts(false)->size(); });
                 auto hide = std::find(labels.begin(), labels.end(), "&Hide");
                 return hide == labels.end() ? -1 : static_cast<int>(hide - labels.begin());
             });
             const tile_pick pick{"", c.model_hash};
             hold_outcome(0, [&] { on_model_menu(c.frame.context(), &pick); });
             platform::set_menu_chooser(before);
         },
         [](work_cell& c) { return model_hidden(c.model_hash); },
         [](work_cell&) { return wxString(); },
         [](work_cell& c) { return "the server has the model \"" + c.make + "\" hidden"; }},
        {"the Show filter's OK (the templates downloaded first)", page_kind::parts,
         show_filter_ok, show_filter_applied,
         [](work_cell&) { return wxString(); },
         [](work_cell&) { return wxString("the server has the groups chosen in \"Show\""); }},
        {"the parts duplicated", page_kind::parts,
         [](work_cell& c) {
             ASSERT_NE(parts_ready(c.frame), nullptr);
             auto* list = dynamic_cast<icon_grid*>(c.frame.FindWindow("listCtrl"));
             ASSERT_TRUE(list && list->GetItemCount() > 0);
             list->Select(0);
             hold_outcome(0, [&] { run_parts_entry(c.frame.context(), list, parts_entry::duplicate); });
         },
         [](work_cell&) { return catalogue_has([](const part& p) { return p.title.EndsWith(" (Copy)"); }); },
         [](work_cell&) { return wxString(); }, [](work_cell&) { return wxString("the server has the copy of"); }},
        {"the template editor's OK (a stock location set)", page_kind::parts,
         [](work_cell& c) {
             edit_riding_jacket(c);
         },
         [](work_cell& c) { return template_edit_done(c.chosen.hash, c.make); },
         [](work_cell&) { return wxString(); },
         // Its step queued the save before its outcome was held.
         [](work_cell& c) { return "the server has saved the part template \"" + c.chosen.title + "\""; }},
        {"the home page's part-number search", page_kind::home,
         [](work_cell& c) {
             homepage::show_vehicle_types(c.frame.context());
             ASSERT_TRUE(wait_until([&] { return c.frame.kind() == page_kind::home; }));
             auto* home = dynamic_cast<homepage*>(c.frame.page_in_view());
             ASSERT_NE(home, nullptr);
             home->search_box()->ChangeValue(searched_mpn);
             hold_outcome(0, [&] { home->on_mpn_search(); });
         },
         [](work_cell& c) {
             const auto& specifics = c.frame.current_session().specifics;
             const auto mpn = specifics.find("Manufacturer Part Number");
             return c.frame.kind() == page_kind::parts && mpn != specifics.end() && mpn->second == searched_mpn;
         },
         [](work_cell&) { return "The parts of the part number \"" + wxString(searched_mpn) + "\" were not shown"; }},
        {"the donor panel's Next (its record posted first)", page_kind::donor_panel,
         [](work_cell& c) {
             edit_session(c.frame)->chosen_part.reset();
             donor_panel_in_view(c.frame);
             donor_box(&c.frame, 0)->SetValue("Blue CBR");   // "Name of Bike:"
             donor_box(&c.frame, 1)->SetValue("1750");       // "Purchase Price:"
             // Next posts the donor vehicle with the tracker on; the hazards
             // meet the road without it.
             setting::enable_rideroster.set(1);
             hold_outcome(0, [&] { click_tool(c.frame, banner_tool::next); });
             setting::enable_rideroster.set(0);
         },
         [](work_cell& c) {
             return c.frame.kind() == page_kind::parts && c.frame.current_session().donor_purchase_price == 1750_usd;
         },
         [](work_cell&) { return wxString("The parts page after the donor vehicle \"Blue CBR\" was not opened"); }},
        {"History's \"Try again\" (the catalogue downloaded first)", page_kind::parts,
         [](work_cell& c) {
             c.history_key = write_headlight_record();
             hold_outcome(0, [&] { relist_from_history(c.frame, c.history_key); });
         },
         [](work_cell& c) { return c.frame.listing_in_view() != nullptr; },
         [](work_cell&) { return wxString("The listing page of \"2009 Honda CBR600RR Headlight\" was not opened"); }},
    };
    return all;
}

wxString status_of(const mainframe& frame)
{
    return frame.GetStatusBar()->GetStatusText();
}

// The hazard, met while the row's outcome is held.
void meet(work_cell& c, const work_row& row, hazard h)
{
    switch (h) {
    case hazard::rebuilt: {
        const testing_support::page_seen before(c.frame.page_in_view());
        if (row.page == page_kind::conditions)
            conditions_shown(c.frame)->rebuild(false);   // as a tag hidden or edited does
        else if (row.page == page_kind::tiles)
            model_list_page::refresh_navigation(c.frame.context());   // as a tile's picture set does
        else if (row.page == page_kind::home)
            homepage::show_vehicle_types(c.frame.context());   // as Back to the vehicle types does
        else if (row.page == page_kind::donor_panel)
            donor_panel_in_view(c.frame);   // as the year chosen again does
        else
            c.frame.show_parts();   // as "&Duplicate" or a refused save does
        ASSERT_TRUE(wait_until([&] { return !before.in_view(c.frame) && c.frame.kind() == row.page; }));
        break;
    }
    case hazard::replaced: {
        worker_request_dialogs dialogs;
        dialogs.edit_model = [](mainframe&, model& m) {
            m.make = "Yamaha";
            return int(wxID_OK);
        };
        const worker_request_dialogs before = set_worker_request_dialogs(dialogs);
        model asked;
        asked.make = "Yamaha";
        asked.ranges.push_back({"YZF-R6", "", 2006, 2007});
        testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, asked); });
        set_worker_request_dialogs(before);
        ASSERT_TRUE(wait_until([&] { return c.frame.current_session().vehicle.make == "Yamaha"; }));
        break;
    }
    case hazard::home_back:
        click_tool(c.frame, banner_tool::home);
        pump_events();
        click_tool(c.frame, banner_tool::back);
        pump_events();
        break;
    case hazard::closed:
        c.frame.Close();
        pump_events();
        break;
    case hazard::signal:
        c.frame.end_on_signal(std::chrono::seconds(5));
        break;
    }
}

// One cell: the row's work under the hazard. The outcome reaches the page
// that stands for the work now (the page of its kind and session, rebuilt or
// not), or the status line says in one line what was not done; a window that
// goes first leaves the sentence for the program's last word, unless the
// close waits for the work as for a change at the server.
void check_cell(work_env& env, const work_row& row, hazard h)
{
    SCOPED_TRACE(testing::Message() << row.what << ", " << hazard_name(h));
    write_down_open_work();
    const std::size_t told_before = env.notices.texts().size();
    work_cell c(env);
    row.start(c);
    if (testing::Test::HasFatalFailure())
        return;
    meet(c, row, h);
    const wxString not_done = row.not_done(c);
    const wxString waits_for = row.close_waits_for(c);
    const bool window_goes = h == hazard::closed || h == hazard::signal;
    if (window_goes && !waits_for.empty()) {
        // The close waits for the confirmed change, naming it; the
        // change is made, and then the window goes.
        pump_events();
        ASSERT_TRUE(c.open.window) << "the window went before the change reached the server";
        EXPECT_NE(status_of(c.frame).Find(waits_for), wxNOT_FOUND) << status_of(c.frame);
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([&] { return row.reached(c); }));
        EXPECT_TRUE(wait_until([&] { return !c.open.window; }));
        return;
    }
    if (window_goes) {
        ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
        platform::release_outcomes_for_tests();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        pump_events();
        write_down_open_work();
        EXPECT_TRUE(env.told_since(told_before, not_done + ": Partwright ended first."))
            << testing::PrintToString(env.notices.texts());
        return;
    }
    platform::release_outcomes_for_tests();
    if (h == hazard::rebuilt || not_done.empty()) {
        EXPECT_TRUE(wait_until([&] { return row.reached(c); })) << status_of(c.frame);
        return;
    }
    EXPECT_TRUE(wait_until([&] { return status_of(c.frame) == not_done + ": another page came first."; }))
        << status_of(c.frame);
    EXPECT_FALSE(row.reached(c));
}

// The steps of the vehicle roads whose page follows once what it is built
// from was downloaded (the catalogue reset first): the page pressed on
// stands for the step. An upload's "Edit model" is no hazard of theirs: the
// page it leads to waits for the same download, held with theirs.
const std::vector<work_row>& road_rows()
{
    static const std::vector<work_row> all{
        {"a vehicle type tile of the home page (the vehicles database downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_vehicles_for_tests();
             const tile_pick sportbike{"Sportbike", std::nullopt};
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), &sportbike); });
         },
         [](work_cell& c) { return dynamic_cast<database_page*>(c.frame.page_in_view()) != nullptr; },
         [](work_cell&) { return wxString("The vehicles database was not shown"); }},
        {"the home page's \"My Vehicles\" tile (the models downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_database();
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), nullptr); });
         },
         [](work_cell& c) { return dynamic_cast<model_list_page*>(c.frame.page_in_view()) != nullptr; },
         [](work_cell&) { return wxString("The vehicle models were not shown"); }},
        {"the home page's \"Apparel\" tile (the part templates downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_parts_for_tests();
             reset_database();
             const tile_pick apparel{"Apparel", std::nullopt};
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), &apparel); });
         },
         [](work_cell& c) { return c.frame.kind() == page_kind::parts; },
         [](work_cell&) { return wxString("The parts page was not shown"); }},
        {"a part picked on the parts page (the condition lists downloaded first)", page_kind::parts,
         [](work_cell& c) {
             ASSERT_NE(parts_ready(c.frame), nullptr);
             tag_store().locked()->clear();
             hold_outcome(0, [&] { c.frame.context().go_on_to_conditions(true); });
         },
         [](work_cell& c) { return c.frame.kind() == page_kind::conditions; },
         [](work_cell&) { return wxString("The conditions page was not shown"); }},
    };
    return all;
}

}

// Each row under each hazard (check_cell).
TEST(SellerWork, EveryPieceOfWorkReachesItsPageOrSaysWhatWasNotDone)
{
    work_env env;
    for (const work_row& row : rows())
        for (hazard h : {hazard::rebuilt, hazard::replaced, hazard::home_back, hazard::closed, hazard::signal}) {
            check_cell(env, row, h);
            if (testing::Test::HasFatalFailure())
                return;
        }
}

// A step of the vehicle roads (a tile pressed) whose page waits for a
// download: the page follows on the page pressed on, or one line says it
// was not shown.
TEST(SellerWork, AStepOfTheVehicleRoadsReachesItsPageOrSaysWhatWasNotShown)
{
    work_env env;
    for (const work_row& row : road_rows())
        for (hazard h : {hazard::rebuilt, hazard::home_back, hazard::closed, hazard::signal}) {
            check_cell(env, row, h);
            if (testing::Test::HasFatalFailure())
                return;
        }
}

namespace {

// The upload's "Edit model" request from a worker thread, answered OK with
// the make changed; returns the worker's answer.
int upload_edits_model()
{
    worker_request_dialogs dialogs;
    dialogs.edit_model = [](mainframe&, model& m) {
        m.make = "Yamaha";
        return int(wxID_OK);
    };
    const worker_request_dialogs before = set_worker_request_dialogs(dialogs);
    model asked;
    asked.make = "Yamahaa";
    asked.ranges.push_back({"YZF-R6", "", 2006, 2007});
    const int answer = testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, asked); });
    set_worker_request_dialogs(before);
    return answer;
}

}

// An upload's "Edit model" answered OK while the seller fills in a listing
// page: the worker has its answer at once (its upload saves the model), and
// the parts page of the edited model comes only after the listing page's
// own question; answered No, the page and what was typed stay.
TEST(SellerWork, AnUploadsEditModelAsksTheListingPagesQuestionFirst)
{
    work_env env;
    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        work_frame open;
        mainframe& frame = *open.frame;
        auto hold = std::make_shared<held_next>();
        choose_vehicle_and_part(frame);
        listing_page* page = held_listing_page(frame, hold, true);
        const testing_support::page_seen seen(page);
        page->form()->title_box()->SetValue("Caliper, typed by the seller");
        testing_support::question_answers questions;
        questions.answers = {answer};
        EXPECT_EQ(upload_edits_model(), wxID_OK);
        pump_events();
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the changes to this listing?"});
        if (answer == wxID_NO) {
            ASSERT_TRUE(seen.in_view(frame));
            EXPECT_EQ(page->form()->title_box()->GetValue(), "Caliper, typed by the seller");
        } else {
            EXPECT_TRUE(wait_until([&] { return frame.kind() == page_kind::parts; }));
            EXPECT_EQ(frame.current_session().vehicle.make, "Yamaha");
        }
    }
}

// While Next prepares the listing, nothing writes into its values: "Copy
// Title" from the research rows and a row's double-click price leave the
// held form as it is, and the status line says what was not done.
TEST(SellerWork, NothingWritesIntoTheFormHeldForNext)
{
    work_env env;
    work_frame open;
    mainframe& frame = *open.frame;
    auto hold = std::make_shared<held_next>();
    choose_vehicle_and_part(frame);
    listing_page* page = held_listing_page(frame, hold, true);
    searchresult row;
    row.item_id = "335207641982";
    row.title = "Honda CBR600RR Front Brake Caliper OEM";
    row.seller = "someone";
    row.price = 1234.5_usd;
    page->research()->show_results({row}, {}, "caliper", false, [] { return false; });
    wxListCtrl* list = page->research()->list(research_kind::active);
    ASSERT_NE(list, nullptr);
    const platform::menu_chooser before = platform::set_menu_chooser([](const std::vector<wxString>& labels) {
        auto found = std::find(labels.begin(), labels.end(), "Copy &Title");
        return found == labels.end() ? -1 : static_cast<int>(found - labels.begin());
    });
    click_tool(frame, banner_tool::next);
    ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
    const wxString title = page->form()->title_box()->GetValue();

    list->SetItemState(1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, list->GetId());
    menu.SetEventObject(list);
    list->ProcessWindowEvent(menu);
    pump_events();
    platform::set_menu_chooser(before);
    EXPECT_EQ(page->form()->title_box()->GetValue(), title);
    EXPECT_EQ(status_of(frame), "The title was not copied: the listing is being prepared.");

    // A row picked (the first click of a double-click) proposes its price:
    // not into the held form.
    const wxString price = page->form()->price_box()->GetValue();
    wxListEvent picked(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    picked.SetEventObject(list);
    picked.SetIndex(1);
    list->ProcessWindowEvent(picked);
    pump_events();
    EXPECT_EQ(page->form()->price_box()->GetValue(), price);
    EXPECT_EQ(status_of(frame), "The price was not taken from the row: the listing is being prepared.");

    hold->release();
    EXPECT_TRUE(wait_until([&] { return hold->uploads == 1; }));
}

// The end on a signal while Next prepares the listing: the window stays and
// says what it waits for; the listing reaches its upload when it is ready
// within the end's bound, else the window goes and the program's last word
// says the part was not listed.
TEST(SellerWork, TheEndOnASignalWaitsForNextOrSaysThePartWasNotListed)
{
    work_env env;
    for (const bool ready_in_time : {true, false}) {
        SCOPED_TRACE(ready_in_time ? "ready within the bound" : "not ready");
        write_down_open_work();
        const std::size_t told_before = env.notices.texts().size();
        work_frame open;
        mainframe& frame = *open.frame;
        auto hold = std::make_shared<held_next>();
        choose_vehicle_and_part(frame);
        held_listing_page(frame, hold, true);
        click_tool(frame, banner_tool::next);
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        frame.end_on_signal(ready_in_time ? std::chrono::seconds(20) : std::chrono::milliseconds(600));
        pump_events();
        ASSERT_TRUE(open.window);
        EXPECT_EQ(status_of(frame), "Partwright ends once the listing is handed to its upload.");
        if (ready_in_time)
            hold->release();
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        hold->release();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        write_down_open_work();
        const bool told = env.told_since(
            told_before, "\"Front Brake Caliper\" was not listed: Partwright ended while its listing was being prepared.");
        EXPECT_EQ(hold->uploads, ready_in_time ? 1 : 0);
        EXPECT_EQ(told, !ready_in_time);
    }
}

// The end on a signal that can wait no longer once the preparation has begun
// to write: the preparation cannot be stopped then and goes on to its upload
// after the window went; the program's last word says the part was not
// listed only when it never got there.
TEST(SellerWork, TheEndCuttingOffAPreparationThatWritesSaysNotListedOnlyWhenItWasNot)
{
    work_env env;
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "it reaches its upload after the window went" : "still running at the last word");
        write_down_open_work();
        const std::size_t told_before = env.notices.texts().size();
        auto hold = std::make_shared<held_next>();
        work_frame open;
        mainframe& frame = *open.frame;
        choose_vehicle_and_part(frame);
        held_listing_page(frame, hold, false);
        click_tool(frame, banner_tool::next);
        ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
        frame.end_on_signal(std::chrono::milliseconds(300));
        ASSERT_TRUE(wait_until([&] { return !open.window; }));
        if (ready) {
            hold->release();
            ASSERT_TRUE(wait_until([&] { return hold->uploads == 1; }));
        }
        write_down_open_work();
        hold->release();
        const bool told = env.told_since(
            told_before, "\"Front Brake Caliper\" was not listed: Partwright ended while its listing was being prepared.");
        EXPECT_EQ(told, !ready) << testing::PrintToString(env.notices.texts());
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        pump_events();
    }
}

// The end on a signal during an upload: the window stays until the upload
// has ended (within the end's bound), saying what it waits for.
TEST(SellerWork, TheEndOnASignalKeepsTheWindowWhileAnUploadRuns)
{
    work_env env;
    work_frame open;
    mainframe& frame = *open.frame;
    auto upload = std::make_unique<running_upload_entry>("Honda fender");
    frame.end_on_signal(std::chrono::seconds(20));
    pump_events();
    ASSERT_TRUE(wait_until([&] { return status_of(frame).StartsWith("Partwright ends when"); }));
    EXPECT_TRUE(open.window);
    EXPECT_EQ(status_of(frame), "Partwright ends when the running uploads finish: \"Honda fender\"");
    upload.reset();
    EXPECT_TRUE(wait_until([&] { return !open.window; }));
}

// Home, then Back, pressed while the listing is handed to its upload: the
// first is kept and carried out once the hand-over has ended; the second
// says it was not carried out; the waiting text goes with the wait.
TEST(SellerWork, TheFirstMoveAskedDuringTheHandOverIsKept)
{
    work_env env;
    work_frame open;
    mainframe& frame = *open.frame;
    auto hold = std::make_shared<held_next>();
    choose_vehicle_and_part(frame);
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    edit_session(frame)->vehicle.keywords = "Honda CBR600RR";   // the hand-over leads to the parts page
    click_tool(frame, banner_tool::next);
    ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
    click_tool(frame, banner_tool::home);
    pump_events();
    EXPECT_EQ(status_of(frame), "Handing the listing to its upload...");
    click_tool(frame, banner_tool::back);
    pump_events();
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(status_of(frame), "Back was not carried out: Home comes once the listing is handed to its upload.");
    hold->release();
    ASSERT_TRUE(wait_until([&] { return hold->uploads == 1 && frame.kind() == page_kind::home; }));
    pump_events();
    EXPECT_EQ(frame.kind(), page_kind::home);
    EXPECT_NE(status_of(frame), "Handing the listing to its upload...");
}

namespace {

// Ticks the first tag on the conditions page whose title goes into the
// listing title; returns its title (empty when there is none).
wxString tick_title_tag(mainframe& frame)
{
    checklist* tags = tags_list_of(frame);
    const std::vector<tag> stored = get_tags();
    for (unsigned row = 0; tags && row < tags->GetCount(); ++row) {
        if (tags->is_header(row))
            continue;
        const tag* entry = find_tag(stored, tags->row_hash(row));
        if (!entry || entry->order == -2 || entry->title.empty() || entry->title.Lower().Contains("oem"))
            continue;
        tags->Check(row);
        return entry->title;
    }
    return wxString();
}

wxString listing_title(const mainframe& frame)
{
    listing_page* page = frame.listing_in_view();
    return page ? page->form()->title_box()->GetValue() : wxString("<no listing page>");
}

}

// A tag edited while the title is composed (taken out of titles): the
// conditions page is rebuilt with the edit, and the listing page comes with
// the title composed from the words as they are then.
TEST(SellerWork, ATagEditedWhileTheTitleIsComposedIsInTheTitle)
{
    work_env env;
    wxString word;
    {
        SCOPED_TRACE("no edit: the tag's title is in the listing title");
        work_frame open;
        conditions_ready(*open.frame);
        word = tick_title_tag(*open.frame);
        ASSERT_FALSE(word.empty());
        click_tool(*open.frame, banner_tool::next);
        ASSERT_TRUE(wait_until([&] { return open.frame->listing_in_view() != nullptr; }));
        ASSERT_NE(listing_title(*open.frame).Find(word), wxNOT_FOUND) << listing_title(*open.frame);
    }
    work_frame open;
    mainframe& frame = *open.frame;
    conditions_ready(frame);
    ASSERT_EQ(tick_title_tag(frame), word);
    hold_outcome(1, [&] { click_tool(frame, banner_tool::next); });
    // The edit, as the tag menu's editor saves it: the list changes at once,
    // and the page is rebuilt with its ticks.
    std::vector<tag> list = get_tags();
    auto edited = std::find_if(list.begin(), list.end(), [&](const tag& t) { return t.title == word; });
    ASSERT_NE(edited, list.end());
    edited->order = -2;   // no longer in titles
    queue_tag_list_save("tags", list);
    conditions_shown(frame)->rebuild(false);
    pump_events();
    platform::release_outcomes_for_tests();
    ASSERT_TRUE(wait_until([&] { return frame.listing_in_view() != nullptr; }));
    EXPECT_EQ(listing_title(frame).Find(word), wxNOT_FOUND) << listing_title(frame);
    EXPECT_TRUE(wait_until([] { return save_queues::current().idle(); }));
}

// "Save for part" of the listing page's shipping with the templates
// downloaded first (after a reset of the catalogue), the listing page gone
// meanwhile: the save is a change the seller confirmed, and it is made
// whatever page is in view; a close meanwhile waits for it.
TEST(SellerWork, TheShippingSavedForAPartIsSavedAfterItsPageWent)
{
    work_env env;
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "the window closed" : "the listing page gone");
        const std::size_t told_before = env.notices.texts().size();
        work_cell c(env);
        {
            // A template of the catalogue is the part listed.
            parts_ref parts = get_parts(false);
            auto plain = std::find_if(parts->begin(), parts->end(),
                                      [](const part& p) { return p.variations.empty() && !p.hidden; });
            ASSERT_NE(plain, parts->end());
            edit_session(c.frame)->chosen_part = *plain;
        }
        listing_page* page = page_work::filled_listing_page(c.frame, {});
        ASSERT_NE(page, nullptr);
        const wxString title = c.frame.current_session().chosen_part->title;
        reset_parts_for_tests();
        reset_database();
        hold_outcome(0, [&] { page->on_save_shipping_for_part(); });
        c.frame.delete_page_in_view();
        pump_events();
        if (close) {
            c.frame.Close();
            pump_events();
            ASSERT_TRUE(c.open.window) << "the window went before the shipping settings reached the server";
        }
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([&] { return env.told_since(told_before, "Shipping settings saved for " + title); }))
            << testing::PrintToString(env.notices.texts());
        if (close)
            EXPECT_TRUE(wait_until([&] { return !c.open.window; }));
    }
}

// The end on a signal that can wait no longer while the template editor's
// OK is under way: the window goes first; the edit is made all the same,
// and its outcome, come after the window, touches nothing of it.
TEST(SellerWork, AnEditorsOutcomeThatComesAfterTheWindowWentTouchesNothingOfIt)
{
    work_env env;
    work_cell c(env);
    edit_riding_jacket(c);
    if (testing::Test::HasFatalFailure())
        return;
    c.frame.end_on_signal(std::chrono::milliseconds(300));
    ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
    platform::release_outcomes_for_tests();
    EXPECT_TRUE(wait_until([&] { return template_edit_done(c.chosen.hash, c.make); }));
}

namespace {

// A change the seller confirmed whose save its work queues only once that
// work is done, started with that work held.
struct confirmed_row {
    const char* what;
    std::function<void(work_cell&)> start;
    std::function<bool(work_cell&)> made;
    // What the program's last word says when the change was not made.
    std::function<wxString(work_cell&)> not_made;
    // The sentence of the page's work that says the change was not made,
    // when a page's work carries it as well (else empty): never told for a
    // change that was made, nor beside the change's own word.
    std::function<wxString(work_cell&)> not_done = [](work_cell&) { return wxString(); };
};

// How many copies of the template titled `title` the catalogue at hand holds.
std::size_t copies_of(const wxString& title)
{
    const parts_ref parts = get_parts(false);
    return std::count_if(parts->begin(), parts->end(), [&](const part& p) { return p.title == title + " (Copy)"; });
}

const std::vector<confirmed_row>& confirmed_rows()
{
    static const std::vector<confirmed_row> all{
        {"the Show filter's OK (the templates downloaded first)",
         show_filter_ok, show_filter_applied,
         [](work_cell&) { return wxString("The groups chosen in \"Show\""); }},
        {"the parts duplicated (their pictures written first)",
         [](work_cell& c) {
             ASSERT_NE(parts_ready(c.frame), nullptr);
             auto* list = dynamic_cast<icon_grid*>(c.frame.FindWindow("listCtrl"));
             ASSERT_TRUE(list && list->GetItemCount() > 0);
             list->Select(0);
             c.chosen = {0, list->GetItemText(0), wxString()};
             c.copies_before = copies_of(c.chosen.title);
             hold_outcome(0, [&] { run_parts_entry(c.frame.context(), list, parts_entry::duplicate); });
         },
         [](work_cell& c) { return copies_of(c.chosen.title) > c.copies_before; },
         [](work_cell& c) { return "The copy of \"" + c.chosen.title + "\""; }},
        {"the template editor's OK (the templates downloaded first)",
         [](work_cell& c) { edit_riding_jacket(c, true); },
         [](work_cell& c) {
             return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.stock_location == c.make; });
         },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\""; },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\" was not saved"; }},
        {"the template editor's OK (the templates at hand: its catalogue step held)",
         [](work_cell& c) { edit_riding_jacket(c); },
         [](work_cell& c) {
             return catalogue_has([&](const part& p) { return p.hash() == c.chosen.hash && p.stock_location == c.make; });
         },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\""; },
         [](work_cell& c) { return "The edit of \"" + c.chosen.title + "\" was not saved"; }},
        {"the model editor's Add (the models downloaded first)",
         [](work_cell& c) {
             c.make = next_stock_location();   // a title no other model has
             const model_editor_adds ok(c.make);
             (void)model_list_page::add_model(c.frame.context());
             ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
         },
         [](work_cell& c) {
             const std::optional<std::vector<model>> models = models_at_hand();
             return models && std::any_of(models->begin(), models->end(), [&](const model& m) { return m.title == c.make; });
         },
         [](work_cell& c) { return "The new model \"" + c.make + "\""; }},
        {"the group's \"&Hide\" (the templates downloaded first)",
         hide_group, group_hidden,
         [](work_cell& c) { return "The group \"" + c.chosen.group + "\" hidden"; },
         [](work_cell& c) { return "The group \"" + c.chosen.group + "\" was not hidden"; }},
        {"the listing page's \"Save for part\" (the templates downloaded first)",
         [](work_cell& c) {
             {
                 parts_ref parts = get_parts(false);
                 auto plain = std::find_if(parts->begin(), parts->end(),
                                           [](const part& p) { return p.variations.empty() && !p.hidden; });
                 ASSERT_NE(plain, parts->end());
                 edit_session(c.frame)->chosen_part = *plain;
                 c.chosen = {plain->hash(), plain->title, wxString()};
             }
             listing_page* page = page_work::filled_listing_page(c.frame, {});
             ASSERT_NE(page, nullptr);
             reset_parts_for_tests();
             reset_database();
             hold_outcome(0, [&] { page->on_save_shipping_for_part(); });
         },
         [](work_cell& c) {
             return c.env.told_since(0, "Shipping settings saved for " + c.chosen.title);
         },
         [](work_cell& c) { return "The shipping settings of \"" + c.chosen.title + "\""; }},
    };
    return all;
}

// Everything told since `from`, the program's last word included.
std::vector<std::string> told_at_end(work_env& env, std::size_t from)
{
    std::vector<std::string> told = env.notices.texts();
    told.erase(told.begin(), told.begin() + std::min(from, told.size()));
    for (std::string& kept : platform::take_untold_notices())
        told.push_back(std::move(kept));
    return told;
}

}

// The end on a signal that can wait no longer while a confirmed change's
// work is held: the window goes first. Its work's outcome then comes while
// the main loop still runs (its window gone), or once the program's end
// began, or not before the end's wait is over. In each case the change is
// made, or the program's last word says once that it did not reach the
// server; it never leaves the list of changes under way as though it had,
// and the page's work that carries it never says it was not made beside it
// or when it was.
TEST(SellerWork, AConfirmedChangeTheEndCutsOffIsMadeOrWrittenDownOnce)
{
    work_env env;
    enum class outcome { before_the_end, in_the_end, after_the_wait };
    for (const confirmed_row& row : confirmed_rows()) {
        for (outcome when : {outcome::before_the_end, outcome::in_the_end, outcome::after_the_wait}) {
            SCOPED_TRACE(testing::Message() << row.what << ", outcome "
                                            << (when == outcome::before_the_end ? "before the end"
                                                : when == outcome::in_the_end ? "in the end"
                                                                                : "after the end's wait"));
            write_down_open_work();
            platform::take_untold_notices();
            const std::size_t told_before = env.notices.texts().size();
            work_cell c(env);
            row.start(c);
            if (testing::Test::HasFatalFailure())
                return;
            c.frame.end_on_signal(std::chrono::milliseconds(100));
            ASSERT_TRUE(wait_until([&] { return !c.open.window; }));
            if (when == outcome::before_the_end) {
                platform::release_outcomes_for_tests();
                ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
                pump_events();
            }
            // The program's end, as it follows the main loop: the wait for
            // the changes at a peer, then the seller's work written down.
            platform::begin_application_end();
            std::thread late;
            if (when == outcome::in_the_end)
                late = std::thread([] { platform::release_outcomes_for_tests(); });
            const bool all_arrived = finish_uploads_at_end(when == outcome::after_the_wait
                                                               ? std::chrono::milliseconds(50)
                                                               : testing_support::fault_deadline);
            if (late.joinable())
                late.join();
            write_down_open_work();
            platform::release_outcomes_for_tests();
            platform::wait_for_background_work();
            std::vector<std::string> told = told_at_end(env, told_before);
            platform::end_application_end();
            pump_events();
            EXPECT_TRUE(peer_change_list::current().all().empty());
            const wxString sentence = row.not_made(c) + " did not reach the server: Partwright ended first.";
            const auto count = std::count(told.begin(), told.end(), sentence.utf8_string());
            const std::string not_done = row.not_done(c).utf8_string();
            const auto denied = not_done.empty() ? 0 : std::count_if(told.begin(), told.end(), [&](const std::string& t) {
                return t.rfind(not_done, 0) == 0;
            });
            if (row.made(c)) {
                EXPECT_EQ(count + denied, 0) << testing::PrintToString(told);
                EXPECT_TRUE(all_arrived);
            } else {
                // One word: the change's, or that of the page's work carrying it.
                EXPECT_EQ(count + denied, 1) << sentence << "\n" << testing::PrintToString(told);
            }
            for (const std::string& t : told)
                EXPECT_EQ(t.find("did not finish"), std::string::npos) << t;
            // Nothing is made after the end went by.
            platform::wait_for_background_work();
            pump_events();
        }
    }
}

namespace {

// Work of the program's own that a menu command starts, with its outcome
// held: the answer it gives the seller.
struct answer_row {
    const char* what;
    std::function<void(work_frame&)> start;
    const char* answer;
};

// The Reset dialog, as the seller uses it: "Reset Vehicles" pressed and
// confirmed, the dialog closed with the reset's answer still to come. What
// else is shown in a box is recorded.
class reset_seller : public wxModalDialogHook {
public:
    reset_seller() { Register(); }
    ~reset_seller() override { Unregister(); }
    std::vector<std::string> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* reset = dynamic_cast<backup*>(dialog)) {
            reset->CallAfter([reset] {
                for (wxWindow* child : reset->GetChildren())
                    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Reset Vehicles") {
                        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                        click.SetEventObject(button);
                        button->GetEventHandler()->ProcessEvent(click);
                    }
                wait_until([] { return platform::outcomes_held_for_tests() == 1; });
                reset->EndModal(wxID_OK);
            });
            return wxID_NONE;
        }
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        if (box->GetMessageDialogStyle() & wxYES_NO)
            return wxID_YES;
        boxes.push_back(box->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

std::vector<answer_row> answer_rows()
{
    return {
        {"File > \"Update categories\"",
         [](work_frame& open) { hold_outcome(0, [&] { menu_command(*open.frame, "File", "Update categories"); }); },
         "Categories updated."},
        {"File > Reset, \"Reset Vehicles\"",
         [](work_frame& open) {
             platform::hold_outcomes_for_tests(0);
             menu_command(*open.frame, "File", "Reset");
             ASSERT_EQ(platform::outcomes_held_for_tests(), 1);
         },
         "Reset succeeded."},
    };
}

}

// Work the program owns that a menu command starts (File > "Update
// categories", File > Reset): its answer is told above the window while
// that lives, else once, in a box or in the program's last word, whether it
// comes while the main loop still runs after the window went or once the
// program's end began.
TEST(SellerWork, TheAnswerOfTheProgramsOwnWorkAfterTheWindowWentIsTheLastWord)
{
    work_env env;
    for (const answer_row& row : answer_rows()) {
        for (const bool in_the_end : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << ", "
                                            << (in_the_end ? "the answer once the end began" : "the answer before the end"));
            write_down_open_work();
            platform::take_untold_notices();
            const std::size_t told_before = env.notices.texts().size();
            reset_seller seller;
            work_frame open;
            row.start(open);
            if (testing::Test::HasFatalFailure())
                return;
            open.frame->end_on_signal(std::chrono::milliseconds(100));
            ASSERT_TRUE(wait_until([&] { return !open.window; }));
            if (!in_the_end) {
                platform::release_outcomes_for_tests();
                ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
                pump_events();
            }
            platform::begin_application_end();
            platform::release_outcomes_for_tests();
            platform::wait_for_background_work();
            write_down_open_work();
            std::vector<std::string> told = told_at_end(env, told_before);
            platform::end_application_end();
            pump_events();
            told.insert(told.end(), seller.boxes.begin(), seller.boxes.end());
            EXPECT_EQ(std::count(told.begin(), told.end(), row.answer), 1) << testing::PrintToString(told);
            EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
        }
    }
}
