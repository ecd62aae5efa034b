// Work the seller started on a page outlives the page's window. The matrix:
// its rows are the pieces of the seller's work a page starts whose outcome
// comes back later (every run_off_gui_thread, with_parts, with_models,
// with_tag_list, CallAfter and worker request of src/app whose outcome is
// for a page or is a change the seller confirmed), its columns the hazards
// met meanwhile (sellerworkcell.h).
#include "app/sellerworkcell.h"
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

namespace seller_work_test {

namespace {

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
             icon_grid* list = nullptr;
             ASSERT_NO_FATAL_FAILURE(every_group_list(c, list));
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

}

// Each row under one hazard (check_cell): one test a hazard, so that the
// matrix runs in shares.
class SellerWorkMatrix : public testing::TestWithParam<hazard> {};

TEST_P(SellerWorkMatrix, EveryPieceOfWorkReachesItsPageOrSaysWhatWasNotDone)
{
    work_env env;
    for (const work_row& row : rows()) {
        check_cell(env, row, GetParam());
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Hazards, SellerWorkMatrix,
                         testing::Values(hazard::rebuilt, hazard::replaced, hazard::home_back, hazard::closed,
                                         hazard::signal),
                         [](const testing::TestParamInfo<hazard>& info) -> std::string {
                             switch (info.param) {
                             case hazard::rebuilt:
                                 return "rebuilt";
                             case hazard::replaced:
                                 return "replaced";
                             case hazard::home_back:
                                 return "home_back";
                             case hazard::closed:
                                 return "closed";
                             case hazard::signal:
                                 return "signal";
                             }
                             return "unknown";
                         });

}  // namespace seller_work_test
