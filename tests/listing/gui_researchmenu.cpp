// The research rows' menu under a display: the row it is for, switching the
// titles, and changing the price of the seller's own listing on the
// stand-in's eBay.
#include "core/settings.h"
#include "core/money.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchpanel.h"
#include "listing/researchmenu.h"
#include "platform/contextmenu.h"
#include "platform/weblinks.h"
#include "standin/standin.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// A listing page without network, cameras or capture server, whose current
// offers list shows two results: one of the seller "me", one of another.
struct research_window {
    testing_support::temp_home home;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "research", wxDefaultPosition, wxSize(1280, 800));
    listing_page* page = nullptr;
    wxListCtrl* list = nullptr;
    std::vector<std::vector<wxString>> offered;
    wxString pick;
    platform::menu_chooser previous;

    research_window()
    {
        page = new listing_page(frame, honda_caliper_session(), "Honda Front Brake Caliper", "", offline_listing_services());
        searchresult own;
        own.item_id = "335207641982";
        own.title = "Honda CBR600RR Front Brake Caliper OEM";
        own.seller = "me";
        own.price = 1234.5_usd;
        searchresult other = own;
        other.item_id = "2";
        other.seller = "someone";
        page->research()->show_results({own, other}, {}, "caliper", false, [] { return false; });
        list = page->research()->list(research_kind::active);
        previous = platform::set_menu_chooser([this](const std::vector<wxString>& labels) {
            offered.push_back(labels);
            auto found = std::find(labels.begin(), labels.end(), pick);
            return found == labels.end() ? -1 : static_cast<int>(found - labels.begin());
        });
    }
    ~research_window()
    {
        platform::set_menu_chooser(previous);
        frame->Destroy();
        pump_events();
    }
    void menu_on(long row)
    {
        list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, list->GetId());
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
        pump_events();
    }
};

// Answers the price question from a queue and keeps the messages shown.
struct price_answers : wxModalDialogHook {
    std::deque<wxString> answers;
    std::vector<wxString> questions;
    std::vector<std::string> messages;
    price_answers() { Register(); }
    ~price_answers() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            questions.push_back(entry->GetValue());
            if (answers.empty())
                return wxID_CANCEL;
            entry->SetValue(answers.front());
            answers.pop_front();
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            messages.push_back(dialog->GetTitle().utf8_string() + ": " + box->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

void edit_price(listing_page* page, const research_row& record)
{
    research_payload payload(record);
    wxCommandEvent event(wxEVT_MENU);
    event.SetClientObject(&payload);
    page->on_edit_price(event);
}

}

TEST(ResearchMenu, TheFocusedRowsMenuCopiesTheTitleAndSwitchesTheTitles)
{
    research_window w;
    write_registry_string("me", "eBay user");
    ASSERT_EQ(w.list->GetItemCount(), 3);
    w.menu_on(0);   // eBay's own search: no menu
    EXPECT_TRUE(w.offered.empty());

    // Another seller's row: no edit entries.
    w.pick = "Copy &Title";
    w.menu_on(2);
    ASSERT_EQ(w.offered.size(), 1u);
    EXPECT_EQ(w.offered[0], (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
    EXPECT_EQ(w.page->form()->title_box()->GetValue(), "Honda CBR600RR Front Brake Caliper OEM");

    // The seller's own row: both.
    w.pick = "&Show Titles";
    w.menu_on(1);
    EXPECT_EQ(w.offered.back(),
              (std::vector<wxString>{"Copy &Title", "&Show Titles", "&Edit price", "Edit &listing"}));
    EXPECT_EQ(read_registry_dword("Show Titles", 0), 1);

    w.pick = "&Hide Titles";
    w.menu_on(1);
    EXPECT_EQ(w.offered.back().at(1), "&Hide Titles");
    EXPECT_EQ(read_registry_dword("Show Titles", 1), 0);

    // Without a stored user no row is the seller's own.
    write_registry_string("", "eBay user");
    w.pick.clear();
    w.menu_on(1);
    EXPECT_EQ(w.offered.back(), (std::vector<wxString>{"Copy &Title", "&Show Titles"}));
}

TEST(ResearchMenu, NewPriceIsCheckedThenSentToEbay)
{
    research_window w;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    price_answers dialogs;
    research_row record;
    record.item_id = "335207641982";
    record.price = 1234.5_usd;

    // No amount, or 0: nothing is sent.
    dialogs.answers = {"abc", "0", "12.5x", "-5"};
    for (int i = 0; i < 4; ++i)
        edit_price(w.page, record);
    EXPECT_EQ(dialogs.questions, (std::vector<wxString>(4, "1234.50")));
    const std::string range = "Message: The new price must be more than 0 and at most 21474836.47.";
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Message: The new price is invalid.", range,
                                                          "Message: The new price is invalid.", range}));
    // Cancel: nothing either.
    edit_price(w.page, record);
    EXPECT_EQ(dialogs.messages.size(), 4u);
    EXPECT_TRUE(standin.server().received("/ws/api.dll").empty());

    dialogs.answers = {"$12.50"};
    edit_price(w.page, record);
    ASSERT_TRUE(wait_until([&] { return dialogs.messages.size() == 5; }));
    EXPECT_EQ(dialogs.messages.back(), "Message: Price changed.");
    EXPECT_EQ(standin.server().get("ebay/item/335207641982/price").value_or(""), "12.5");

    // eBay's refusal is shown instead.
    record.item_id = "1";
    dialogs.answers = {"20"};
    edit_price(w.page, record);
    ASSERT_TRUE(wait_until([&] { return dialogs.messages.size() == 6; }));
    EXPECT_NE(dialogs.messages.back().find("invalid"), std::string::npos) << dialogs.messages.back();
}

TEST(ResearchMenu, RevisePageOpensOverHttps)
{
    research_window w;
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    research_row record;
    record.item_id = "335207641982";
    research_payload payload(record);
    wxCommandEvent event(wxEVT_MENU);
    event.SetClientObject(&payload);
    w.page->on_edit_listing(event);
    set_web_opener(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.ebay.com/ebaymotors/ws/eBayISAPI.dll?ReviseListing&itemid=335207641982");
}

// A right click on a row, as GTK delivers it (the button press and then the
// context-menu event), opens the row's menu once and leaves the Price and
// Buy It Now fields alone; a left click picks the row's price.
TEST(ResearchMenu, ARightClickOnlyOpensTheMenu)
{
    research_window w;
    w.frame->Show();
    w.frame->Raise();
    pump_events();
    wxTextCtrl* price = w.page->form()->price_box();
    price->ChangeValue("77");
    ASSERT_EQ(w.list->GetItemCount(), 3);
    wxRect row;
    ASSERT_TRUE(w.list->GetItemRect(2, row));
    wxUIActionSimulator input;
    input.MouseMove(w.list->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + 20)));
    pump_events();
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(wait_until([&] { return !w.offered.empty(); }));
    wait_until([&] { return w.offered.size() > 1; }, 500);
    EXPECT_EQ(w.offered.size(), 1u);
    EXPECT_EQ(price->GetValue(), "77");

    // A left click on another row picks its price.
    ASSERT_TRUE(w.list->GetItemRect(1, row));
    input.MouseMove(w.list->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + 20)));
    pump_events();
    input.MouseClick(wxMOUSE_BTN_LEFT);
    EXPECT_TRUE(wait_until([&] { return price->GetValue() != "77"; }));
    EXPECT_EQ(w.offered.size(), 1u);
}

// Two new prices for one item, the first held on its way (in its token
// reading): the price asked last is the last eBay receives, and the one it
// keeps.
TEST(ResearchMenu, NewPricesOfOneItemReachEbayInTheOrderAsked)
{
    research_window w;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    testing_support::thread_hold hold;
    std::atomic<int> reads{0};
    set_access_token_source([&]() -> wxString {
        if (reads++ == 0)
            hold.wait();
        return "seller-token";
    });
    price_answers dialogs;
    research_row record;
    record.item_id = "335207641982";
    record.price = 1234.5_usd;
    dialogs.answers = {"20", "30"};
    edit_price(w.page, record);
    ASSERT_TRUE(wait_until([&] { return hold.reached.load(); }));
    edit_price(w.page, record);
    // A second that does not wait for the first reaches eBay meanwhile; one
    // that waits has no condition to wait for: a while in which it may not.
    wait_until([&] { return !standin.server().received("/ws/api.dll").empty(); }, 500);
    hold.release();
    ASSERT_TRUE(wait_until([&] { return dialogs.messages.size() == 2; }));
    set_access_token_source({});
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Message: Price changed.", "Message: Price changed."}));
    const auto calls = standin.server().received("/ws/api.dll");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(standin.server().get("ebay/item/335207641982/price").value_or(""), "30");
}
