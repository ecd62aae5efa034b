// A page handler that fails, through the real event loop: the main loop tells
// the user and the program and the page stay as they were.
#include "app/mainframe.h"

#include "core/settings.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "windowenv.h"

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
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(key);   // queues the search
    ASSERT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }, 30000));

    const auto thrown = testing_support::take_handler_exceptions();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Exception: " + thrown[0]});
    EXPECT_TRUE(home);
    EXPECT_EQ(frame->page_in_view(), home.get());
    EXPECT_EQ(box->GetValue(), "45100-MEE-013");
    EXPECT_TRUE(frame->IsShown());

    frame->Destroy();
    pump_events();
}
