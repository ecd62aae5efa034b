// The GUI sink of the program's notices: shown on the GUI thread, the raising
// thread going on at once, "Do No Show Again" where it belongs.
#include "app/guinotices.h"

#include "app/openframe.h"
#include "app/windowenv.h"
#include "support/guitest.h"

#include <wx/modalhook.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct shown_notice {
    platform::notice_kind kind;
    std::string text;
    std::string caption;
    std::thread::id thread;
};

// Installs the GUI sink with a recording presenter for one test.
struct gui_sink {
    explicit gui_sink(std::function<bool(const platform::notice&)> answer)
    {
        install_gui_notices();
        previous = set_notice_presenter([this, answer](const platform::notice& n) {
            shown.push_back({n.kind, n.text, n.caption, std::this_thread::get_id()});
            return answer(n);
        });
    }
    ~gui_sink()
    {
        testing_support::pump_events();
        set_notice_presenter(previous);
        platform::set_notice_sink(nullptr);
    }
    notice_presenter previous;
    std::vector<shown_notice> shown;
};

}

TEST(GuiNotices, ShownOnTheGuiThreadWhileTheWorkerGoesOn)
{
    // The presenter blocks until the worker has finished: a sink that waited
    // for the dialog would never let it finish.
    std::promise<void> worker_done;
    std::shared_future<void> finished = worker_done.get_future().share();
    gui_sink sink([&](const platform::notice&) {
        EXPECT_EQ(finished.wait_for(testing_support::fault_deadline), std::future_status::ready);
        return false;
    });
    std::thread worker([&] {
        platform::notice n;
        n.text = "Failed to process reply from example.com/path:\nbad";
        platform::show_notice(n);
        worker_done.set_value();
    });
    EXPECT_TRUE(testing_support::wait_until([&] { return !sink.shown.empty(); }));
    worker.join();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Failed to process reply from example.com/path:\nbad");
    EXPECT_EQ(sink.shown[0].caption, "Message");
    EXPECT_EQ(sink.shown[0].thread, std::this_thread::get_id());
}

TEST(GuiNotices, DoNotShowAgainCallsBackOnlyWhenChosen)
{
    std::vector<bool> answers{true, false};
    size_t next = 0;
    gui_sink sink([&](const platform::notice&) { return answers[next++]; });
    std::atomic<int> silenced{0};
    for (int i = 0; i < 2; ++i) {
        std::thread([&] {
            platform::notice n;
            n.kind = platform::notice_kind::send_failure;
            n.text = "Failed to send request to example.com/x";
            n.on_do_not_show_again = [&] { ++silenced; };
            platform::show_notice(n);
        }).join();
    }
    EXPECT_TRUE(testing_support::wait_until([&] { return sink.shown.size() == 2; }));
    EXPECT_EQ(silenced, 1);
}

namespace {

// Counts the modal dialogs that are about to be shown and answers them at
// once, so that a modal box cannot hold the test up.
struct modal_counter : wxModalDialogHook {
    int modal = 0;
    modal_counter() { Register(); }
    ~modal_counter() override { Unregister(); }
    int Enter(wxDialog*) override
    {
        ++modal;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}

TEST(GuiNotices, NotificationsAreNeverModal)
{
    install_gui_notices();
    modal_counter counter;
    // A refused listing: one notification per error and per warning.
    for (const char* text : {"Error 1", "Error 2", "Warning 1"}) {
        platform::notice n;
        n.kind = platform::notice_kind::notification;
        n.caption = "eBay";
        n.text = text;
        platform::show_notice(n);
    }
    testing_support::pump_events();
    EXPECT_EQ(counter.modal, 0);

    platform::notice box;
    box.text = "A message box stays a box";
    platform::show_notice(box);
    testing_support::pump_events();
    EXPECT_EQ(counter.modal, 1);
    platform::set_notice_sink(nullptr);
}

TEST(GuiNotices, WithoutANotificationServiceTheStatusLineShowsTheNoticeForItsSeconds)
{
    window_env env;
    open_frame frame;
    install_gui_notices();
    bool service = false;
    const desktop_notifier previous = set_desktop_notifier([&](const platform::notice&) { return service; });
    auto notify = [](const char* caption, const char* text) {
        platform::notice n;
        n.kind = platform::notice_kind::notification;
        n.caption = caption;
        n.text = text;
        platform::show_notice(n);
        testing_support::pump_events();
    };
    frame->show_waiting("Waiting for eBay");

    notify("Partwright", "Shipping settings saved for Front Brake Caliper");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Shipping settings saved for Front Brake Caliper");
    // A second one within the first's seconds; another caption is named.
    notify("eBay", "Warning 1\nof two lines");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "eBay: Warning 1 of two lines");
    // Its time up, the line shows what it showed before.
    EXPECT_TRUE(testing_support::wait_until([&] { return frame->GetStatusBar()->GetStatusText() == "Waiting for eBay"; }));

    // What was put on the line meanwhile stays.
    notify("Partwright", "Saved");
    frame->show_waiting("Handing the listing to its upload...");
    testing_support::pump_events();
    EXPECT_TRUE(testing_support::wait_until([&] { return !frame->notice_line_shown(); }));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");

    // Where the desktop shows it, the status line is left alone.
    service = true;
    notify("Partwright", "Shown on the desktop");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");

    set_desktop_notifier(previous);
    platform::set_notice_sink(nullptr);
}
