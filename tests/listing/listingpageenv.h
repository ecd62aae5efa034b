/*
 * Builds what the listing page's window tests share: fake_services gives the page closures that
 * answer from fixed values, and next_env wires a real assembly whose condition lookup or
 * stock-number report can park on a thread_hold. The counters and the status line are shared_ptrs
 * captured by value in each closure, so the closures update them on whatever thread they run and
 * the test reads the same objects. next_env's constructor stores the seller's settings and eBay's
 * details before it builds the page, then fills in a price and a first shipping service; its
 * destructor releases the hold before it tears the window down and drains background work.
 */
#pragma once
// What the tests of the listing page's window share: a page without network,
// cameras or capture server, the demo session it starts from, and a page
// whose Next assembles for real, its assembly held where the test asks.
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

// A page without network, cameras or capture server; the counters show
// what it asked.
struct fake_services {
    // Shared so that the lookup closure built by make() keeps counting into the object the test
    // reads, even after this struct is copied.
    std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0);
    std::string stock_number = "123";
    bool stock_fails = false;

    // Copies stock_number and stock_fails when it is called: changing them afterwards does not
    // reach services already made.
    listing_page_services make() const
    {
        listing_page_services s;
        s.access_token = [] { return std::string("token"); };
        auto number = stock_number;
        bool fails = stock_fails;
        s.next_stock_number = [number, fails]() -> std::string {
            if (fails)
                throw std::runtime_error("Failed to get the next stock number: 500");
            return number;
        };
        auto counter = lookups;
        // Every call counts, even with an empty set; each number inserts the same row, so
        // {"A","B"} gives one row and an empty set gives none.
        s.lookup_fitment = [counter](const std::set<wxString>& numbers) {
            ++*counter;
            std::set<fitmentrow> rows;
            for (const wxString& n : numbers)
                rows.insert({"Honda", "CBR600RR", "", 2007, "Motorcycle"}), (void)n;
            return rows;
        };
        s.compatibility_values = [](const std::string&, const std::string&, const std::string&,
                                    const std::string&) { return std::vector<std::string>{"ABS"}; };
        s.condition_values = [] { return std::map<int, std::string>{{1000, "New"}, {3000, "Used"}}; };
        s.store_categories = [] { return std::map<wxString, std::string>{{"Brakes", "17"}, {"Engine", "18"}}; };
        s.under_6747 = [](const std::string&) { return false; };
        s.capture_server = false;
        s.cameras = false;
        s.first_research = false;
        return s;
    }
};

// A Honda session with a chosen caliper, an MPN and a "Used" condition, which next_env's condition
// lookup answers with {3000, "Used"}.
inline listing_session demo_session()
{
    listing_session s;
    s.vehicle.make = "Honda";
    s.vehicle.title = "Honda CBR600RR";
    s.chosen_part.emplace();
    s.chosen_part->title = "Front Brake Caliper";
    s.chosen_part->category = "33564";
    s.chosen_part->group = "Motorcycle";
    s.chosen_part->store_category = "17";
    s.chosen_part->length = 10;
    s.chosen_part->weight_major = 3;
    s.specifics["Manufacturer Part Number"] = "45150-MEE-003";
    s.specifics["Brand"] = "Honda";
    s.condition.condition = "Used";
    return s;
}

inline wxString label_of(wxWindow* page, const char* name)
{
    auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, page));
    return text ? text->GetLabel() : wxString("<none>");
}

// Holds the assembly at one step until the test lets it go on.
using assembly_hold = testing_support::thread_hold;

// Waits for the work started off the GUI thread, the GUI thread answering
// what that work asks of it meanwhile.
inline bool background_work_done()
{
    // The future is polled with a zero timeout so that each check returns at once; the result is
    // false when wait_until gives up before the work ends.
    auto done = testing_support::bounded_async([] { platform::wait_for_background_work(); });
    return testing_support::wait_until(
        [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
}

// Where the assembly parks: nowhere, in its condition lookup, or in its stock-number report.
enum class hold_at { nowhere, lookups, stock_number };

// A page whose Next assembles for real from the form and the settings; the
// lookups are local, the stock number and the upload are counted.
struct next_env {
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    std::shared_ptr<assembly_hold> hold = std::make_shared<assembly_hold>();
    std::shared_ptr<std::atomic<int>> told = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> uploads = std::make_shared<std::atomic<int>>(0);
    // Runs as the assembly looks the item's conditions up (a failure of the lookup).
    std::shared_ptr<std::function<void()>> lookup = std::make_shared<std::function<void()>>();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
    listing_page* page = nullptr;
    // The status line the page writes.
    std::shared_ptr<wxString> status_line = std::make_shared<wxString>();

    // entries: the part's MPN entries as Next reads them (none: not asked).
    explicit next_env(hold_at where, std::function<std::vector<mpnentry>()> entries = {})
    {
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        listing_page_services s = fake.make();
        s.mpn_entries = std::move(entries);
        auto held = hold;
        auto stock = told;
        // Starts from the default services for the question parent and overrides only the lookups
        // and reports, so the rest of the assembly runs for real.
        s.assembly = [held, stock, where, lookup = lookup](question_parent parent) {
            listing_services a = default_listing_services(std::move(parent));
            a.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>{}; };
            // Waits at the hold first, then runs the test's lookup hook, and only then returns the
            // condition values.
            a.condition_values = [held, where, lookup] {
                if (where == hold_at::lookups)
                    held->wait();
                if (*lookup)
                    (*lookup)();
                return std::map<int, std::string>{{3000, "Used"}};
            };
            a.store_categories = [] { return std::map<wxString, std::string>{}; };
            a.needs_upc = [](const std::string&) { return false; };
            a.upc_unavailable_text = [] { return std::string(); };
            // The count rises only after the hold is passed, so told stays 0 while the assembly is
            // parked here.
            a.tell_stock_number = [held, stock, where](const std::string&) {
                if (where == hold_at::stock_number)
                    held->wait();
                ++*stock;
            };
            return a;
        };
        auto started = uploads;
        s.start_upload = [started](const listing&, const std::string&, const listing_session&) { ++*started; };
        // The first function sets the line; the second clears it only while it still shows that
        // same text, so clearing an older message does not wipe out a newer one.
        s.status = {[line = status_line](const wxString& text) { *line = text; },
                    [line = status_line](const wxString& text) {
                        if (*line == text)
                            line->clear();
                    }};
        page = new listing_page(frame, demo_session(), "Caliper", "Good", s);
        frame->Show();
        page->form()->price_box()->ChangeValue("49.99");
        // Picks a domestic service so that Next has one to assemble with; headers carry no code
        // and are skipped.
        choose_first_service(page->form()->shipping()->service_box(false, 0));
    }
    ~next_env()
    {
        // Released first, so that an assembly parked on the hold can end; otherwise the background
        // work waited for below would never finish.
        hold->release();
        if (frame)
            frame->Destroy();
        testing_support::pump_events();
        background_work_done();
        testing_support::pump_events();
    }

    // Selects the first item that carries a code and returns that code; empty when the box is null
    // or no item carries one.
    static wxString choose_first_service(wxChoice* box)
    {
        if (!box)
            return wxString();
        for (unsigned i = 0; i < box->GetCount(); ++i)
            if (auto* code = dynamic_cast<wxStringClientData*>(box->GetClientObject(i))) {
                box->SetSelection(static_cast<int>(i));
                return code->GetData();
            }
        return wxString();
    }

    // Polls until the assembly has reached the hold; false if wait_until gives up.
    bool reached() { return testing_support::wait_until([this] { return hold->reached.load(); }); }
};

}  // namespace listing_page_test
