// The listing page's own hazards while Next prepares and hands the listing
// over: a worker's move asks the page's question first, a form held for
// Next takes no writes, the moves asked during the hand-over, and a tag
// edited while the title is composed.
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

// An upload's "Edit model" answered OK while the seller fills in a listing
// page: the worker has its answer at once (its upload saves the model), and
// the parts page of the edited model comes only after the listing page's
// own question; answered No, the page and what was typed stay.
TEST(SellerWork, AnUploadsEditModelAsksTheListingPagesQuestionFirst)
{
    work_env env;
    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        held_listing_window w(true);
        auto& [hold, open, frame, page] = w;
        const testing_support::page_seen seen(page);
        page->form()->title_box()->SetValue("Caliper, typed by the seller");
        testing_support::question_answers questions;
        questions.answers = {answer};
        EXPECT_EQ(upload_edits_model("Yamahaa"), wxID_OK);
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
    held_listing_window w(true);
    auto& [hold, open, frame, page] = w;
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

// Home, then Back, pressed while the listing is handed to its upload: the
// first is kept and carried out once the hand-over has ended; the second
// says it was not carried out; the waiting text goes with the wait.
TEST(SellerWork, TheFirstMoveAskedDuringTheHandOverIsKept)
{
    work_env env;
    held_listing_window w(false);
    auto& [hold, open, frame, page] = w;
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

}  // namespace seller_work_test
