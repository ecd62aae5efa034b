// The listing page's form under a display: filled from the session and the
// settings, the stock number and the MPN lookups it asks off the GUI thread,
// the fitment check and its question, and late answers beside what the
// seller typed.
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
#include <set>
#include <thread>
#include <vector>

namespace listing_page_test {

TEST(ListingPage, FormStartsFromTheSessionAndTheSettings)
{
    testing_support::temp_home home;
    write_registry_dword("Incremental Inventory", 1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
    fake_services fake;
    const wxString long_title = "Honda CBR600RR 2007 2008 2009 2010 2011 2012 Front Brake Caliper Right Tokico OEM Good";
    auto* page = new listing_page(frame, demo_session(), long_title, "Good condition", fake.make());
    frame->Show();
    listing_form_panel* form = page->form();

    // Title cut at a word, with its counter; the extra texts are absent by default.
    EXPECT_EQ(form->title_box()->GetValue(), "Honda CBR600RR 2007 2008 2009 2010 2011 2012 Front Brake Caliper Right Tokico");
    EXPECT_EQ(form->title_counter_label()->GetLabel(), "77/80");
    EXPECT_EQ(form->buy_it_now_box(), nullptr);
    EXPECT_EQ(form->subtitle_box(), nullptr);
    // Pasting 100 characters keeps 80.
    form->title_box()->SetValue(wxString('x', 100));
    EXPECT_EQ(form->title_box()->GetValue().length(), 80u);
    EXPECT_EQ(form->title_counter_label()->GetLabel(), "80/80");

    // Research boxes: no model keywords and an MPN: the OR box holds it.
    EXPECT_EQ(page->or_box()->GetValue(), "(45150-MEE-003)");
    // The store category id became its path.
    const listing_form values = form->values();
    EXPECT_EQ(values.field(listing_fields::store_category), "Brakes");
    EXPECT_EQ(values.package().length, "10");
    EXPECT_EQ(values.package().pounds, "3");
    EXPECT_EQ(values.field(listing_fields::mpn), "45150-MEE-003");
    EXPECT_EQ(values.field(listing_fields::brand), "Honda");
    EXPECT_EQ(values.field(listing_fields::quantity), "1");
    EXPECT_EQ(form->shipping()->rows().domestic.size(), 1u);   // one empty row for a template without options

    // The stock number and the first "Fits: " count arrive from their threads.
    ASSERT_TRUE(testing_support::wait_until([&] { return !form->stock_number_box()->GetValue().empty(); }));
    EXPECT_EQ(form->stock_number_box()->GetValue(), "123");
    ASSERT_NE(form->fits_button(), nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return form->fits_button()->GetLabel() == "Fits: 1"; }));
    EXPECT_EQ(label_of(page, "pictureStatus"), "0 pictures added.");
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, StockNumberWithoutServerOrAfterAFailure)
{
    testing_support::temp_home home;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    // Salvagedesk: empty and disabled, nothing asked.
    write_registry_dword("Incremental Inventory", 1);
    write_registry_dword("Use Salvagedesk", 1);
    fake_services fake;
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    EXPECT_FALSE(page->form()->stock_number_box()->IsEnabled());
    page->Destroy();

    // A failed request leaves it empty and enabled, and says why.
    write_registry_dword("Use Salvagedesk", 0);
    fake.stock_fails = true;
    testing_support::notice_recorder notices;
    page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    ASSERT_TRUE(testing_support::wait_until([&] { return !notices.texts().empty(); }));
    EXPECT_TRUE(page->form()->stock_number_box()->IsEnabled());
    EXPECT_EQ(page->form()->stock_number_box()->GetValue(), "");
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, ASilentServerLeavesTheWindowResponsive)
{
    testing_support::temp_home home;
    write_registry_dword("Incremental Inventory", 1);
    // "/nextnumber" that answers only when the test lets it.
    // It opens on its own after the fault deadline, so that a page that
    // waited for it fails the test instead of hanging it.
    struct gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        bool gave_up = false;
    };
    auto g = std::make_shared<gate>();
    fake_services fake;
    listing_page_services s = fake.make();
    s.next_stock_number = [g] {
        std::unique_lock lock(g->m);
        if (!g->cv.wait_for(lock, testing_support::fault_deadline, [&] { return g->open; }))
            g->gave_up = true;
        return std::string("999");
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
    // Built while the server is still silent, and the window keeps handling events.
    {
        std::lock_guard lock(g->m);
        EXPECT_FALSE(g->gave_up) << "the page waited for the server";
    }
    bool handled = false;
    frame->CallAfter([&] { handled = true; });
    EXPECT_TRUE(testing_support::wait_until([&] { return handled; }));
    EXPECT_EQ(page->form()->stock_number_box()->GetValue(), "");
    // The page goes before the answer comes: the late answer is dropped.
    frame->Destroy();
    testing_support::pump_events();
    {
        std::lock_guard lock(g->m);
        g->open = true;
    }
    g->cv.notify_all();
    // The request has ended once only the test and its services hold the gate.
    EXPECT_TRUE(testing_support::wait_until([&] { return g.use_count() == 2; }));
}

TEST(ListingPage, ThreeQuickMpnEditsMakeOneLookup)
{
    testing_support::temp_home home;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    listing_form_panel* form = page->form();
    ASSERT_TRUE(testing_support::wait_until([&] { return *fake.lookups == 1; }));   // the first count
    for (const char* text : {"45150-MEE-00", "45150-MEE-0", "45150-MEE-01"}) {
        form->mpn_box()->SetValue(text);
        testing_support::pump_events();
    }
    EXPECT_EQ(*fake.lookups, 1);
    ASSERT_TRUE(testing_support::wait_until([&] { return *fake.lookups == 2; }));
    // A pause to show that no later tick starts a third lookup: an absence has no condition to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing_support::pump_events();
    EXPECT_EQ(*fake.lookups, 2);
    EXPECT_EQ(form->fitment_lookups(), 2);
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, FitmentAnswersOfAnotherGenerationChangeNothing)
{
    testing_support::temp_home home;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};
    // eBay knows the vehicle: nothing asked.
    page->on_compatibility_values({"ABS"}, rows, page->generation());
    // An answer asked for by an earlier page or before a submit: dropped,
    // without a dialog (a modal dialog would hold this test).
    page->on_compatibility_values({}, rows, page->generation() - 1);
    EXPECT_FALSE(page->without_compatibility());
    EXPECT_EQ(page->session().chosen_part->category, "33564");
    frame->Destroy();
    testing_support::pump_events();
}

namespace {

wxButton* mismatch_button(const wxString& label)
{
    wxWindow* dialog = wxWindow::FindWindowByName("fitment mismatch");
    if (!dialog)
        return nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            return button;
    return nullptr;
}

// The vehicle rows the page is given do not match its vehicle: the page asks
// about the mismatch. Its button that goes on without compatibility.
wxButton* ask_about_mismatch(listing_page* page, const std::set<fitmentrow>& rows)
{
    page->on_compatibility_values({}, rows, page->generation());
    return mismatch_button("Continue without compatibility");
}

void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

}

TEST(ListingPage, FitmentMismatchAsksWithoutHoldingTheLoop)
{
    testing_support::temp_home home;
    fake_services fake;
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};

    // The answer comes back from the button to the page that asked.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    frame->Show();
    wxButton* go_on = ask_about_mismatch(page, rows);
    ASSERT_NE(go_on, nullptr);
    wxWeakRef<wxWindow> dialog(wxGetTopLevelParent(go_on));
    EXPECT_FALSE(page->without_compatibility());
    press(go_on);
    EXPECT_TRUE(page->without_compatibility());
    testing_support::pump_events();
    EXPECT_FALSE(dialog);

    // The page goes while the question is up: the question goes with it.
    go_on = ask_about_mismatch(page, rows);
    ASSERT_NE(go_on, nullptr);
    dialog = wxGetTopLevelParent(go_on);
    page->Destroy();
    testing_support::pump_events();
    EXPECT_FALSE(dialog);

    // The main window closes while the question is up (it used to abort the
    // program: the window's end destroyed a dialog living in a modal loop).
    page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    wxWeakRef<wxFrame> window(frame);
    wxTheApp->CallAfter([window] {
        if (window)
            window->Close(true);
    });
    go_on = ask_about_mismatch(page, rows);
    ASSERT_NE(go_on, nullptr);
    dialog = wxGetTopLevelParent(go_on);
    testing_support::pump_events();
    testing_support::pump_events();
    EXPECT_FALSE(window);
    EXPECT_FALSE(dialog);
}

// The seller's answer to the mismatch question counts for the page, also
// when a Next stopped while the question was open.
TEST(ListingPage, TheMismatchAnswerHoldsAfterANextThatStopped)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    frame->Show();
    wxButton* go_on = ask_about_mismatch(page, rows);
    ASSERT_NE(go_on, nullptr);
    // No PayPal address: this Next stops with its message.
    page->list_item(nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    ASSERT_EQ(notices.texts().size(), 1u);
    press(go_on);
    EXPECT_TRUE(page->without_compatibility());
    frame->Destroy();
    testing_support::pump_events();
}

// Every completion that proposes a value into a box the seller can edit,
// held on its way while the seller works in the box: once the answers have
// come and the page handled them, what the seller typed stands and the
// seller types on; a box the seller emptied stays empty; a box left alone
// takes the proposal.
TEST(ListingPage, ALateAnswerLeavesWhatTheSellerTyped)
{
    struct row {
        const char* completion;
        wxTextCtrl* (*box)(listing_page&);
        const char* proposed;
    };
    const row rows[] = {
        {"the first research's price", [](listing_page& p) { return p.form()->price_box(); }, "42.11"},
        {"the first research's Buy It Now price", [](listing_page& p) { return p.form()->buy_it_now_box(); }, "63.17"},
        {"the next stock number", [](listing_page& p) { return p.form()->stock_number_box(); }, "123"},
    };
    enum class seller { types_on, empties, leaves_alone };
    for (const row& r : rows)
    for (const seller edit : {seller::types_on, seller::empties, seller::leaves_alone}) {
        SCOPED_TRACE(testing::Message() << r.completion << ", seller " << int(edit));
        testing_support::temp_home home;
        write_registry_dword("Incremental Inventory", 1);
        write_registry_dword("Buy It Now", 0);   // an auction: the page shows "BIN Price:"
        auto hold = std::make_shared<testing_support::thread_hold>();
        auto searched = std::make_shared<std::atomic<int>>(0);
        auto numbered = std::make_shared<std::atomic<int>>(0);
        fake_services fake;
        listing_page_services s = fake.make();
        s.first_research = true;
        s.research = [hold, searched] {
            research_services services;
            services.active_search = [hold, searched](const std::string&, money, money, bool) {
                hold->wait();
                ++*searched;
                std::vector<searchresult> offers;
                for (int price : {40, 42, 44}) {
                    searchresult offer;
                    offer.item_id = std::to_string(price);
                    offer.price = money::from_cents(price * 100);
                    offers.push_back(offer);
                }
                return offers;
            };
            services.sold.fetch = [](const std::string&) { return std::string("<html><body></body></html>"); };
            return services;
        };
        s.next_stock_number = [hold, numbered] {
            hold->wait();
            ++*numbered;
            return std::string("123");
        };
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
        auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
        wxTextCtrl* box = r.box(*page);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
        if (edit == seller::types_on) {
            box->SetValue("77");   // typed: the box's change event, the caret after the text
            box->SetInsertionPointEnd();
        } else if (edit == seller::empties) {
            box->SetValue("7");
            box->SetValue("");
        }
        hold->release();
        const auto searching = [page] {
            return page->research()->header(research_kind::active)->GetLabel().Find("searching") != wxNOT_FOUND;
        };
        ASSERT_TRUE(testing_support::wait_until([&] { return searched->load() > 0 && numbered->load() > 0 && !searching(); }));
        ASSERT_TRUE(testing_support::wait_until([] { return platform::background_work_idle(); }));
        testing_support::pump_events();
        if (edit == seller::types_on) {
            box->WriteText("5");   // the seller goes on typing
            EXPECT_EQ(box->GetValue(), "775");
        } else {
            EXPECT_EQ(box->GetValue(), edit == seller::empties ? "" : r.proposed);
        }
        frame->Destroy();
        testing_support::pump_events();
    }
}

}  // namespace listing_page_test
