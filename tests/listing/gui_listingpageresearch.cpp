// The listing page's research rows under a display: their links and price
// proposals, and the headers of a search still under way.
#include "listing/listingpageenv.h"
#include "core/money.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/mpnselection.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/shippingsave.h"
#include "listing/shippingsection.h"
#include "pictures/pictureops.h"
#include "platform/knownfolders.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photolayout.h"
#include "pictures/photopanel.h"
#include "platform/background.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/gtkcriticals.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace listing_page_test {

// Calls the page's handlers directly with hand-made list events, and swaps the web opener for a
// recorder, so neither a browser nor a mouse is needed.
TEST(ListingPage, ResearchRowsOpenPagesAndProposePrices)
{
    testing_support::temp_home home;
    std::vector<wxString> opened;
    // set_web_opener returns the opener it replaces; it is put back at the end so later tests do
    // not record into this vector.
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "research");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    searchresult sold;
    sold.item_id = "1";
    sold.url = "https://www.ebay.com/itm/1";
    sold.price = 4_usd;
    sold.shipping = 1_usd;
    searchresult script = sold;
    script.url = "javascript:alert(1)";
    script.price = 0_usd;
    script.shipping = 0_usd;
    // The active list gets nothing and the sold list gets both results, so the sold list holds
    // eBay's search tile at row 0 and the results at rows 1 and 2.
    page->research()->show_results({}, {sold, script}, "caliper", false, [] { return false; });
    wxListCtrl* list = page->research()->list(research_kind::sold);
    // The form's price and first domestic rate are set before any row is picked, so the proposal
    // is made against a known form.
    page->form()->price_box()->ChangeValue("4.99");
    page->form()->shipping()->rate_box(false, 0)->ChangeValue("1");

    // Builds the event a list control would send for a row, carrying both its index and its item
    // data.
    auto event = [&](wxEventType type, long row) {
        wxListEvent e(type, list->GetId());
        e.SetEventObject(list);
        e.m_itemIndex = row;
        e.m_item.m_data = list->GetItemData(row);
        return e;
    };
    // The tile opens eBay's search; a sold row proposes its price.
    wxListEvent tile = event(wxEVT_LIST_ITEM_SELECTED, 0);
    page->on_research_activated(tile);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("caliper"), wxString::npos);
    wxListEvent picked = event(wxEVT_LIST_ITEM_SELECTED, 1);
    page->on_research_activated(picked);
    // With the row at 4.00 plus 1.00 shipping and the form's rate at 1.00, the proposal is 3.99,
    // one cent under the row's price, and it replaces the 4.99 typed earlier.
    EXPECT_EQ(page->form()->price_box()->GetValue(), "3.99");
    // Opening a row opens its page, http(s) only.
    wxListEvent activated = event(wxEVT_LIST_ITEM_ACTIVATED, 1);
    page->on_link(activated);
    EXPECT_EQ(opened.back(), "https://www.ebay.com/itm/1");
    // Row 2 carries a javascript: URL; the count staying at 2 shows the opener was not called for
    // it.
    wxListEvent hostile = event(wxEVT_LIST_ITEM_ACTIVATED, 2);
    page->on_link(hostile);
    EXPECT_EQ(opened.size(), 2u);

    set_web_opener(previous);
    // Destroy on a top-level frame is deferred; pumping events lets the deletion finish while the
    // temporary home still exists.
    frame->Destroy();
    testing_support::pump_events();
}

// A search held by a silent server: both research headers say it is
// searching until it answers.
TEST(ListingPage, AHeldSearchSaysItIsSearching)
{
    testing_support::temp_home home;
    // The search lambdas copy this pointer, so the hold stays alive as long as any copy does, even
    // on another thread.
    auto hold = std::make_shared<testing_support::thread_hold>();
    fake_services fake;
    listing_page_services s = fake.make();
    s.research = [hold] {
        research_services r;
        // The active search blocks in wait() until release(), then answers with one 20 USD offer.
        r.active_search = [hold](const std::string&, money, money, bool) {
            hold->wait();
            searchresult offer;
            offer.item_id = "1";
            offer.price = 20_usd;
            return std::vector<searchresult>{offer};
        };
        // The sold search answers at once with an empty page, so only the active search is held.
        r.sold.fetch = [](const std::string&) { return std::string("<html><body></body></html>"); };
        return r;
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "research");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
    auto header = [&](research_kind kind) { return page->research()->header(kind)->GetLabel().utf8_string(); };
    page->search_box()->ChangeValue("caliper");
    page->search_prices();
    EXPECT_EQ(header(research_kind::active), "Active: searching...");
    EXPECT_EQ(header(research_kind::sold), "Sold: searching...");
    // Once the search thread is inside the hold and pending events have run, the active header
    // must still say searching.
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
    testing_support::pump_events();
    EXPECT_EQ(header(research_kind::active), "Active: searching...");

    hold->release();
    // The searches answered: the headers count what came.
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return header(research_kind::active).find("searching") == std::string::npos; }, 30000));
    // rfind from position 0 returns 0 only when the header begins with "Active (".
    EXPECT_EQ(header(research_kind::active).rfind("Active (", 0), 0u) << header(research_kind::active);
    EXPECT_EQ(header(research_kind::sold).find("searching"), std::string::npos);
    frame->Destroy();
    testing_support::pump_events();
}

}  // namespace listing_page_test
