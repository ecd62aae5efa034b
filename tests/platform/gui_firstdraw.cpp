// Work that waits for a window's first drawing (platform/firstdraw.h): it
// runs once the window is on the screen, never for a window that went
// before it was drawn.
#include "platform/firstdraw.h"

#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

using testing_support::pump_events;
using testing_support::wait_until;

TEST(FirstDraw, WorkWaitsUntilTheWindowIsOnTheScreen)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drawn");
    frame->SetSize(400, 300);
    int ran = 0;
    bool on_screen_then = false;
    platform::after_first_draw(frame, [&] {
        ++ran;
        on_screen_then = frame->IsShownOnScreen();
    });
    pump_events();
    EXPECT_EQ(ran, 0) << "ran before the window was shown";
    frame->Show();
    ASSERT_TRUE(wait_until([&] { return ran > 0; }));
    EXPECT_TRUE(on_screen_then);
    // Later drawings do not run it again.
    frame->Refresh();
    frame->Update();
    pump_events();
    EXPECT_EQ(ran, 1);
    frame->Destroy();
    pump_events();
}

TEST(FirstDraw, AWindowThatGoesBeforeItIsDrawnRunsNothing)
{
    auto ran = std::make_shared<bool>(false);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "never drawn");
    platform::after_first_draw(frame, [ran] { *ran = true; });
    frame->Destroy();
    pump_events();
    EXPECT_FALSE(*ran);
}
