// "Save for part" of the listing page's shipping under a display: said only
// once the server took it, and refused for a package box that holds no count.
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

// "Save for part" saves the rows into the catalogue's template and says so
// under the program's name (not the test executable's) once the server took
// the save; a refused save, or one that cannot reach the server, says only
// that; a template that left the catalogue since the listing began (renamed,
// deleted) is not saved, and the seller is told.
TEST(ListingPage, SaveForPartSaysSoOnlyOnceTheServerTookIt)
{
    testing_support::loopback_server server;
    server.http().Post("/parts.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content("42", "text/plain");
    });
    server.http().Post("/refused/parts.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content("not yours", "text/plain");
    });
    server.start();
    const struct {
        const char* what;
        std::string server_url;
        bool saved;
        bool in_catalogue = true;
    } cases[] = {
        {"taken", server.base_url(), true},
        {"refused", server.base_url() + "/refused", false},
        {"unreachable", testing_support::nowhere(), false},
        {"the template gone", server.base_url(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::temp_home home;
        testing_support::notice_recorder notices;
        write_registry_string(wxString::FromUTF8(c.server_url), "Server URL");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        fake_services fake;
        listing_session session = demo_session();
        {
            parts_ref parts;   // the catalogue, without a download
            parts->push_back(*session.chosen_part);
            if (!c.in_catalogue)
                parts->back().title = "Rear Brake Caliper";   // renamed since
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
        auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
        next_env::choose_first_service(page->form()->shipping()->service_box(false, 0));
        page->on_save_shipping_for_part();
        // The save's outcome comes from a network thread (the notice of a
        // taken save through the GUI thread).
        ASSERT_TRUE(testing_support::wait_until([&] { return !notices.notices().empty(); }));
        background_work_done();
        testing_support::pump_events();
        int saved = 0, failed = 0;
        for (const platform::notice& n : notices.notices()) {
            const bool said_saved = n.kind == platform::notice_kind::notification &&
                                    n.text == "Shipping settings saved for Front Brake Caliper" &&
                                    n.caption == "Partwright";
            saved += said_saved;
            failed += !said_saved;
        }
        EXPECT_EQ(saved, c.saved ? 1 : 0);
        EXPECT_EQ(failed > 0, !c.saved);
        if (!c.in_catalogue) {
            EXPECT_EQ(notices.texts(), std::vector<std::string>{not_saved_for_a_template_gone(*session.chosen_part)});
        }
        {
            // Taken, the template keeps the shipping; refused, it is as the
            // server holds it: not at all, as it never came from there.
            parts_ref parts;
            ASSERT_EQ(parts->size(), c.saved || !c.in_catalogue ? 1u : 0u);
            if (!parts->empty()) {
                EXPECT_EQ(parts->back().domestic.options.empty(), !c.saved);
            }
            parts->clear();
        }
        frame->Destroy();
        testing_support::pump_events();
    }
    platform::forget_outages();   // the unreachable server's outage ends with the test
}

// "Save for part" takes the package boxes as whole numbers: a box that holds
// none ("3 lb", once read as 3) saves nothing and says which.
TEST(ListingPage, SaveForPartRefusesAPackageBoxThatHoldsNoCount)
{
    testing_support::loopback_server server;
    std::atomic<int> posts{0};
    server.http().Post("/parts.json", [&posts](const httplib::Request&, httplib::Response& res) {
        ++posts;
        res.set_content("42", "text/plain");
    });
    server.start();
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    write_registry_string(wxString::FromUTF8(server.base_url()), "Server URL");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    fake_services fake;
    listing_session session = demo_session();
    {
        parts_ref parts;
        parts->push_back(*session.chosen_part);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
    next_env::choose_first_service(page->form()->shipping()->service_box(false, 0));
    auto* pounds = dynamic_cast<wxTextCtrl*>(page->form()->control_of(listing_fields::weight_major));
    ASSERT_NE(pounds, nullptr);
    pounds->ChangeValue("3 lb");
    page->on_save_shipping_for_part();
    background_work_done();
    testing_support::pump_events();
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Weight is invalid."});
    EXPECT_EQ(posts.load(), 0);
    {
        parts_ref parts;
        EXPECT_TRUE(parts->back().domestic.options.empty());
        EXPECT_EQ(parts->back().weight_major, 3);
        parts->pop_back();
    }
    frame->Destroy();
    testing_support::pump_events();
}

}  // namespace listing_page_test
