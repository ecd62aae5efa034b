// The window first-run setup shows while it waits for the browser: a normal
// width whatever the address, Copy when the browser did not open, Cancel,
// and an end of its own when setup's outcome is known.
#include "app/consentwait.h"

#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/textctrl.h>

namespace {

struct waiting {
    testing_support::temp_home home;
    setup_server server;
    waiting() : server(options()) { EXPECT_TRUE(server.listen()); }
    static setup_server_options options()
    {
        setup_server_options o;
        o.port = testing_support::unused_port();
        return o;
    }
};

}

TEST(ConsentWait, WithoutABrowserTheAddressShowsInANormalWindow)
{
    waiting w;
    const std::string address = "http://127.0.0.1:1/oauth2/authorize?client_id=x&scope=" + std::string(9000, 's');
    consent_wait_dialog dialog(nullptr, w.server, address, false);
    EXPECT_LE(dialog.GetSize().GetWidth(), 700);
    EXPECT_LE(dialog.GetSize().GetHeight(), 500);
    ASSERT_NE(dialog.address_box(), nullptr);
    EXPECT_EQ(dialog.address_box()->GetValue().utf8_string(), address);
    EXPECT_NE(dialog.FindWindow(wxID_COPY), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    EXPECT_FALSE(dialog.poll());   // still waiting

    consent_wait_dialog opened(nullptr, w.server, address, true);
    EXPECT_EQ(opened.address_box(), nullptr);
    EXPECT_EQ(opened.FindWindow(wxID_COPY), nullptr);
    EXPECT_NE(opened.FindWindow(wxID_CANCEL), nullptr);
}

TEST(ConsentWait, CancelEndsTheWaitAsCancelled)
{
    waiting w;
    consent_wait_dialog dialog(nullptr, w.server, "http://127.0.0.1:1/", false);
    dialog.cancel();
    EXPECT_EQ(w.server.wait_for(std::chrono::milliseconds(0)), setup_server::outcome::cancelled);
    EXPECT_TRUE(dialog.poll());
}

TEST(ConsentWait, ShowModalEndsByItselfWhenSetupIsDecided)
{
    waiting w;
    // The outcome arrives while the window is up (here: from a timer, as the
    // browser's request would on the server's thread).
    wxTimer later;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { w.server.cancel(); });
    later.StartOnce(300);
    const auto t0 = std::chrono::steady_clock::now();
    wait_for_consent(nullptr, w.server, "http://127.0.0.1:1/", false);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(w.server.wait_for(std::chrono::milliseconds(0)), setup_server::outcome::cancelled);
}
