// A page handler that fails, through the real event loop: the main loop tells
// the user and the program and the page stay as they were.
#include "app/mainframe.h"
#include "app/homepage.h"

#include "core/settings.h"
#include "core/vehicles.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "windowenv.h"

#include "platform/background.h"
#include "platform/outages.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

using testing_support::box_recorder;
using testing_support::pump_events;
using testing_support::wait_until;

TEST(HandlerFailures, MpnSearchWithTheServerUnreachableKeepsThePageAndWhatWasTyped)
{
    window_env env;
    mainframe* frame = new mainframe;
    frame->Show();
    pump_events();
    // The maker's server goes away after the window's own downloads.
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    wxWeakRef<wxWindow> home(frame->page_in_view());
    ASSERT_TRUE(home);
    auto* box = dynamic_cast<wxTextCtrl*>(home->FindWindow("text"));
    ASSERT_NE(box, nullptr);
    box->ChangeValue("45100-MEE-013");

    box_recorder boxes;
    testing_support::notice_recorder notices;
    platform::forget_outages();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(key);   // queues the search
    // The server's outage is told once, by the outage place; the search's
    // failure adds no box of its own.
    ASSERT_TRUE(wait_until([&] { return !notices.texts().empty(); }));
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    pump_events();
    EXPECT_EQ(notices.texts().size(), 1u);
    EXPECT_NE(notices.texts()[0].find("The maker's server at 127.0.0.1:"), std::string::npos) << notices.texts()[0];
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    EXPECT_TRUE(boxes.boxes.empty());
    platform::forget_outages();
    EXPECT_TRUE(home);
    EXPECT_EQ(frame->page_in_view(), home.get());
    EXPECT_EQ(box->GetValue(), "45100-MEE-013");
    EXPECT_TRUE(frame->IsShown());

    frame->Destroy();
    pump_events();
}

namespace {

// The stand-in answers the path with a reply that is no JSON.
void break_reply(testing_support::standin_fixture& standin, const char* path)
{
    standin::scripted_reply broken;
    broken.body = "<html>Server error</html>";
    standin.server().script("GET", path, broken);
}

}

// A page builder whose data cannot be had throws before the page in view is
// touched: the same page stays, of the same kind, and the next page is built
// once the data is there.
TEST(HandlerFailures, PagesWhoseDataFailsLeaveThePageInView)
{
    window_env env;
    write_registry_string("demo-token", "eBay Access Token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    reset_vehicles_for_tests();
    mainframe* frame = new mainframe;
    frame->Show();
    pump_events();

    // The vehicles database of a type tile's road, read off the GUI thread:
    // its failure is reported from there.
    break_reply(env.standin, "/media/vehicles.json");
    wxWeakRef<wxWindow> home(frame->page_in_view());
    const tile_pick sportbike{"Sportbike", std::nullopt};
    homepage::on_vehicle_type(frame->context(), &sportbike);
    std::vector<std::string> thrown;
    ASSERT_TRUE(wait_until([&] {
        thrown = testing_support::take_handler_exceptions();
        return !thrown.empty();
    }));
    EXPECT_NE(thrown[0].find("the vehicles were not loaded"), std::string::npos) << thrown[0];
    EXPECT_TRUE(home);
    EXPECT_EQ(frame->page_in_view(), home.get());
    EXPECT_EQ(frame->kind(), page_kind::home);
    env.standin.server().clear_scripts();
    homepage::on_vehicle_type(frame->context(), &sportbike);
    EXPECT_TRUE(wait_until([&] { return frame->kind() == page_kind::tiles; }));
    EXPECT_FALSE(home);

    // The part templates of the parts page.
    wxWeakRef<wxWindow> years(frame->page_in_view());
    reset_parts_for_tests();
    break_reply(env.standin, "/parts.json");
    frame->show_parts();
    ASSERT_TRUE(wait_until([&] {
        thrown = testing_support::take_handler_exceptions();
        return !thrown.empty();
    }));
    EXPECT_NE(thrown[0].find("the part templates were not loaded"), std::string::npos) << thrown[0];
    EXPECT_EQ(frame->page_in_view(), years.get());
    EXPECT_EQ(frame->kind(), page_kind::tiles);

    frame->Destroy();
    pump_events();
    env.standin.server().clear_scripts();
    reset_vehicles_for_tests();
}
