// The starting window and start-up off the GUI thread, under a display.
#include "app/startingwindow.h"
#include "app/startupthread.h"

#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

using clock_type = std::chrono::steady_clock;

// Pumps for the given time.
void pump_for(int ms)
{
    const auto until = clock_type::now() + std::chrono::milliseconds(ms);
    while (clock_type::now() < until) {
        pump_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

wxString text_of(wxFrame* window)
{
    auto* text = dynamic_cast<wxStaticText*>(window->FindWindow("text"));
    return text ? text->GetLabel() : wxString();
}

}

TEST(StartingWindow, ShowsOnlyAfterTheDelayWithItsTextAndGoesOnClose)
{
    int cancelled = 0;
    const auto made = clock_type::now();
    starting_window starting("Connecting to example.com...", 300, [&] { ++cancelled; });
    pump_for(150);   // the program's own delay is what is checked: only a look taken before it ends counts
    if (clock_type::now() - made < std::chrono::milliseconds(300)) {
        EXPECT_EQ(starting.shown(), nullptr) << "shown before the delay";
    }
    ASSERT_TRUE(wait_until([&] { return starting.shown() != nullptr; }));
    wxFrame* window = starting.shown();
    EXPECT_EQ(window->GetTitle(), "Partwright");
    EXPECT_EQ(text_of(window), "Connecting to example.com...");
    EXPECT_NE(window->FindWindow(wxID_CANCEL), nullptr);
    wxWeakRef<wxFrame> gone(window);
    starting.close();
    pump_events();
    EXPECT_FALSE(gone);
    EXPECT_EQ(cancelled, 0);
}

TEST(StartingWindow, ClosedBeforeTheDelayNeverShows)
{
    const size_t windows = wxTopLevelWindows.size();
    starting_window starting("x", 100, [] {});
    starting.close();   // before the loop ever runs its timer
    pump_for(300);   // an absence has no condition: past the delay, nothing may show
    EXPECT_EQ(starting.shown(), nullptr);
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

TEST(StartingWindow, MakesNoWindowUntilItIsDue)
{
    // A normal start ends long before the delay: the loop runs its timers
    // meanwhile, and no window is made, hidden or not.
    const size_t windows = wxTopLevelWindows.size();
    starting_window starting("x", 60000, [] {});
    bool later_timer_ran = false;
    wxTimer later;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { later_timer_ran = true; });
    later.StartOnce(50);
    ASSERT_TRUE(wait_until([&] { return later_timer_ran; }));
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    EXPECT_EQ(starting.shown(), nullptr);
}

TEST(StartingWindow, StepsAsideForStartUpsDialogs)
{
    starting_window starting("x", 100, [] {});
    starting.suspend();   // a dialog before the delay: nothing shows meanwhile
    pump_for(300);   // an absence has no condition: past the delay, nothing may show
    EXPECT_EQ(starting.shown(), nullptr);
    starting.resume();
    EXPECT_NE(starting.shown(), nullptr);
    starting.suspend();   // and one while it shows
    EXPECT_EQ(starting.shown(), nullptr);
    starting.resume();
    EXPECT_NE(starting.shown(), nullptr);
}

TEST(StartingWindow, CancelAndTheCloseBoxCancel)
{
    int cancelled = 0;
    starting_window starting("x", 0, [&] { ++cancelled; });
    ASSERT_TRUE(wait_until([&] { return starting.shown() != nullptr; }));
    wxFrame* window = starting.shown();
    auto* cancel = dynamic_cast<wxButton*>(window->FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(cancelled, 1);
    window->Close();   // the close box
    pump_events();
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(starting.shown(), window) << "only start-up closes the window";
}

TEST(StartupThread, WorkRunsOffTheGuiThreadWhileTheLoopRuns)
{
    bool gui_call_ran_on_gui_thread = false;
    bool loop_ran_meanwhile = false;
    wxTheApp->CallAfter([&] { loop_ran_meanwhile = true; });
    const bool result = run_beside_event_loop([&] {
        EXPECT_FALSE(wxIsMainThread());
        // The GUI thread answers while work waits.
        const auto until = clock_type::now() + std::chrono::seconds(5);
        while (clock_type::now() < until) {
            bool seen = false;
            call_on_gui_thread([&] { seen = loop_ran_meanwhile; });
            if (seen)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        call_on_gui_thread([&] { gui_call_ran_on_gui_thread = wxIsMainThread(); });
        return true;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(loop_ran_meanwhile);
    EXPECT_TRUE(gui_call_ran_on_gui_thread);
    EXPECT_FALSE(run_beside_event_loop([] { return false; }));
}

TEST(StartupThread, ExceptionsComeBackToTheCaller)
{
    // From a GUI call to the work, and from the work to the GUI thread.
    std::string seen_in_work;
    EXPECT_THROW(run_beside_event_loop([&]() -> bool {
                     try {
                         call_on_gui_thread([] { throw std::runtime_error("dialog failed"); });
                     } catch (const std::runtime_error& e) {
                         seen_in_work = e.what();
                     }
                     throw std::logic_error("start-up failed");
                 }),
                 std::logic_error);
    EXPECT_EQ(seen_in_work, "dialog failed");
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty()) << "not the main loop's to show";
}
