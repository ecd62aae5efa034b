// Tag printing from the History and inventory dialogs runs off the GUI
// thread: a printing system that is slow to connect (CUPS may take its whole
// connect time-out) leaves the window answering, and the tag prints once it
// answers. A dialog closed before then leaves nothing behind.
#include "core/settings.h"
#include "platform/background.h"
#include "settings/history.h"
#include "settings/inventory.h"
#include "support/guiprobe.h"
#include "support/guitest.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using label_test::label_env;
using namespace std::chrono_literals;

// The printing system as CUPS looks while it is slow to connect: the
// connection waits until the test lets it (or a few seconds pass, so that a
// window that waits for it fails the test instead of hanging it).
struct slow_printing {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<int> connecting{0};
    label::printing_system_factory fake;
    label::printing_system_factory previous;

    explicit slow_printing(label::printing_system_factory fake_one) : fake(std::move(fake_one))
    {
        previous = label::set_printing_system_factory([this]() -> std::unique_ptr<label::printing_system> {
            ++connecting;
            {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, 3s, [this] { return released; });
            }
            return fake();
        });
    }
    ~slow_printing()
    {
        release();
        platform::wait_for_background_work();
        label::set_printing_system_factory(previous);
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

struct print_action {
    const char* name;
    std::function<wxDialog*()> open;            // the window is the caller's
    std::function<void(wxDialog*)> print;       // what the seller clicks
};

const print_action print_actions[] = {
    {"History Reprint",
     [] {
         write_registry_string("History\\1700000200", "335207641982", "id");
         write_registry_string("History\\1700000200", "Honda VTX1300 Rear Fender", "title");
         write_registry_string("History\\1700000200", "https://www.ebay.com/itm/335207641982", "url");
         return static_cast<wxDialog*>(new history(0));
     },
     [](wxDialog* dialog) { static_cast<history*>(dialog)->on_reprint("1700000200"); }},
    {"location tag", [] { return static_cast<wxDialog*>(new inventory(nullptr)); },
     [](wxDialog* dialog) {
         auto* window = static_cast<inventory*>(dialog);
         window->location_tag->ChangeValue("#B_123");
         wxCommandEvent click;
         window->on_print_location_tag(click);
     }},
};

}

TEST(PrintingOffTheGuiThread, ASlowPrintingSystemLeavesTheWindowAnswering)
{
    for (const print_action& action : print_actions) {
        SCOPED_TRACE(action.name);
        label_env env;
        // The fake the environment installed, behind the slow connection.
        slow_printing printing(label::set_printing_system_factory({}));
        wxDialog* dialog = action.open();
        testing_support::pump_events();
        testing_support::gui_thread_probe probe;
        action.print(dialog);
        ASSERT_TRUE(testing_support::wait_until([&] { return printing.connecting > 0; }));
        probe.watch_for(300ms);
        EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap) << "the GUI thread waited for the printing system";
        printing.release();
        platform::wait_for_background_work();
        testing_support::pump_events();
        EXPECT_EQ(env.printing->jobs.size(), 1u);
        EXPECT_TRUE(env.prompts->messages.empty());
        dialog->Destroy();
        testing_support::pump_events();
    }
}

TEST(PrintingOffTheGuiThread, ADialogClosedBeforeThePrintEndsLeavesNothingBehind)
{
    for (const print_action& action : print_actions) {
        SCOPED_TRACE(action.name);
        label_env env;
        slow_printing printing(label::set_printing_system_factory({}));
        wxDialog* dialog = action.open();
        action.print(dialog);
        ASSERT_TRUE(testing_support::wait_until([&] { return printing.connecting > 0; }));
        dialog->Destroy();
        testing_support::pump_events();
        printing.release();
        platform::wait_for_background_work();
        testing_support::pump_events();
        // The tag the seller asked for still prints; nothing reaches the gone window.
        EXPECT_EQ(env.printing->jobs.size(), 1u);
        EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    }
}
