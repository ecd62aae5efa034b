#pragma once
// What the tests of a page's work need: a window with the stand-in as eBay
// and the maker's server, a vehicle and part chosen, the conditions page
// ready for Next, a completion held until the test lets it go, and a
// listing page whose Next is held where the test asks.
#include "app/conditionspagetest.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "controls/checklist.h"
#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/peerchanges.h"
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "ebay/oauth.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/shippingsection.h"
#include "pictures/photopanel.h"
#include "platform/background.h"
#include "platform/offthread.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace page_work {

using testing_support::pump_events;
using testing_support::wait_until;

// The stand-in as eBay too, with a valid token; the wizard's questions
// answered without a dialog.
struct gate_env : window_env {
    testing_support::notice_recorder notices;
    gate_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("demo-token");
        write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
        wizard_dialogs dialogs;
        dialogs.message = [](const wxString&) {};
        dialogs.keep_oem = [] { return oem_answer{true, false}; };
        set_wizard_dialogs_for_tests(dialogs);
    }
    ~gate_env()
    {
        platform::release_outcomes_for_tests();
        set_wizard_dialogs_for_tests({});
        ebay::set_token_refresher_for_tests(nullptr);
        // The MPN data a row loaded and the catalogue a row changed go with
        // the cell.
        reset_mpn_for_tests();
        reset_database();
    }
};

// A main window of its own; destroyed at the end when the test left it.
struct gate_frame {
    mainframe* frame = new mainframe;
    wxWeakRef<wxWindow> window{frame};
    gate_frame() { pump_events(); }
    ~gate_frame()
    {
        platform::release_outcomes_for_tests();
        if (window)
            window->Destroy();
        pump_events();
        // The work the window's pages left running ends within the cell.
        wait_until([] { return platform::background_work_idle() && peer_change_list::current().all().empty(); });
    }
    gate_frame(const gate_frame&) = delete;
    gate_frame& operator=(const gate_frame&) = delete;
};

// The main window's menu command, as the seller picks it.
inline void menu_command(mainframe& frame, const char* menu, const char* item)
{
    const int id = frame.GetMenuBar()->FindMenuItem(menu, item);
    ASSERT_NE(id, wxNOT_FOUND) << item;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// The state the vehicle and parts pages leave for a chosen part (a front
// brake caliper of a 2005 Honda CBR600RR) in the category given.
inline void choose_vehicle_and_part(mainframe& frame, const char* category = "177945")
{
    model m;
    m.make = "Honda";
    m.ranges.push_back({"CBR600RR", "", 2005, 2006});
    edit_session(frame)->set_current_model(m);
    edit_session(frame)->range = 0;
    edit_session(frame)->choose_year_setting(2005);
    part p;
    p.title = "Front Brake Caliper";
    p.listing_title = "Front Brake Caliper";
    p.category = category;
    edit_session(frame)->chosen_part = p;
}

// The conditions page of the chosen part with a condition ticked: ready for
// Next.
inline void conditions_ready(mainframe& frame)
{
    choose_vehicle_and_part(frame);
    frame.show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(frame));
    checklist* list = conditions_list_of(frame);
    for (unsigned row = 0; row < list->GetCount(); ++row)
        if (!list->is_header(row) && list->GetString(row) == "Good")
            list->Check(row);
    ASSERT_FALSE(list->checked_rows().empty());
}

// Holds the next outcome handed back (after `skip` others) once `act` has
// asked for it.
inline void hold_outcome(int skip, const std::function<void()>& act)
{
    platform::hold_outcomes_for_tests(skip);
    act();
    ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
}

// Holds a listing page's assembly at its stock-number report (after it has
// begun to write) or in its lookups, until released.
struct held_next : testing_support::thread_hold {
    std::atomic<int> told{0};
    std::atomic<int> uploads{0};
    // What each upload got (GUI thread).
    std::vector<listing_session> sessions;
    std::vector<std::vector<wxString>> pictures;

    bool has_reached()
    {
        return testing_support::wait_until([this] { return reached.load(); });
    }
};

// The listing's price and its first domestic shipping service.
inline void fill_price_and_service(listing_page& page)
{
    page.form()->price_box()->ChangeValue("49.99");
    wxChoice* service = page.form()->shipping()->service_box(false, 0);
    for (unsigned i = 0; service && i < service->GetCount() && service->GetSelection() == wxNOT_FOUND; ++i)
        if (service->GetClientObject(i))
            service->SetSelection(static_cast<int>(i));
}

// What Next needs of the seller: the price, a service and as many pictures
// as the part and the settings ask for (at least one), written into `folder`.
inline void ready_to_list(listing_page& page, int part_min_pictures, const std::string& folder)
{
    fill_price_and_service(page);
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 40, 200, 40);
    const int required = std::max({1, setting::min_pictures.get(), part_min_pictures});
    for (int n = 0; static_cast<int>(page.photos()->pictures().size()) < required; ++n) {
        const wxString file = wxString::FromUTF8(folder + "/listed" + std::to_string(n) + ".png");
        ASSERT_TRUE(picture.SaveFile(file, wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(page.photos()->add_picture(file));
    }
}

// A listing page of the chosen part in the window, with the services given
// (no capture server, cameras or first research) and the price and a
// domestic service filled in.
inline listing_page* filled_listing_page(mainframe& frame, listing_page_services s)
{
    set_my_paypal("seller@example.com");
    set_my_postal_code("97201");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    s.capture_server = false;
    s.cameras = false;
    s.first_research = false;
    edit_session(frame)->condition.condition = "Used";
    auto* page = new listing_page(&frame, frame.current_session(), "Caliper", "Good", s);
    frame.show_listing_page(page);
    fill_price_and_service(*page);
    pump_events();
    return page;
}

// The same with its Next held where asked.
inline listing_page* held_listing_page(mainframe& frame, const std::shared_ptr<held_next>& hold, bool in_lookups)
{
    listing_page_services s;
    s.assembly = [hold, in_lookups](question_parent parent) {
        listing_services a = default_listing_services(std::move(parent));
        a.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>{}; };
        a.condition_values = [hold, in_lookups] {
            if (in_lookups)
                hold->wait();
            return std::map<int, std::string>{{3000, "Used"}};
        };
        a.store_categories = [] { return std::map<wxString, std::string>{}; };
        a.needs_upc = [](const std::string&) { return false; };
        a.upc_unavailable_text = [] { return std::string(); };
        a.tell_stock_number = [hold, in_lookups](const std::string&) {
            if (!in_lookups)
                hold->wait();
            ++hold->told;
        };
        return a;
    };
    s.start_upload = [hold](const listing& item, const std::string&, const listing_session& session) {
        hold->sessions.push_back(session);
        hold->pictures.push_back(item.item.picture_files);
        ++hold->uploads;
    };
    s.status = {[&frame](const wxString& text) { frame.show_waiting(text); },
                [&frame](const wxString& text) { frame.withdraw_waiting(text); }};
    return filled_listing_page(frame, std::move(s));
}

}
