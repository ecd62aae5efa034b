// Worker-to-window requests under a display: a worker thread asks the main
// window, which runs the dialog on the GUI thread and answers. Every case
// must end with the worker released: a hang fails the test by its time-out.
#include "app/workerrequests.h"

#include "app/cataloguequestion.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "core/cataloguereset.h"
#include "support/pageseen.h"
#include "support/guitest.h"
#include "support/waiting.h"
#include "windowenv.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// Puts dialog runners in place for one test and restores the defaults.
struct fake_dialogs {
    explicit fake_dialogs(worker_request_dialogs d) : previous(set_worker_request_dialogs(std::move(d))) {}
    ~fake_dialogs() { set_worker_request_dialogs(previous); }
    worker_request_dialogs previous;
};


}

TEST(WorkerRequests, AcceptedModelEditReachesWorkerAndWindow)
{
    window_env env;
    open_frame open;
    edit_session(*open.frame)->range = 0;
    bool page_replaced = false;
    open.frame->page_in_view()->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        page_replaced = true;
        e.Skip();
    });
    std::thread::id dialog_thread;
    fake_dialogs fake({[&](mainframe& f, model& m) {
                           dialog_thread = std::this_thread::get_id();
                           EXPECT_EQ(&f, open.frame);
                           m.make = "Yamaha";
                           return int(wxID_OK);
                       },
                       nullptr, nullptr, nullptr});

    model worker_model;
    worker_model.make = "Yamahaa";
    worker_model.ranges.push_back({"YZF-R6", "", 2006, 2007});
    const int code = testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, worker_model); });
    // The parts page of the edited model is built once its templates came.
    EXPECT_TRUE(testing_support::wait_until([&] { return page_replaced; }));

    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog_thread, std::this_thread::get_id());   // the GUI thread ran the dialog
    EXPECT_EQ(worker_model.make, "Yamaha");
    EXPECT_EQ(open.frame->current_session().vehicle.make, "Yamaha");
    ASSERT_EQ(open.frame->current_session().vehicle.ranges.size(), 1u);
    EXPECT_FALSE(open.frame->current_session().range.has_value());     // the old index meant the old model
    EXPECT_TRUE(page_replaced);                              // the parts page was rebuilt
    EXPECT_NE(open.frame->page_in_view(), nullptr);
}

TEST(WorkerRequests, DeclinedRequestsAnswerWithTheDialogsCode)
{
    window_env env;
    open_frame open;
    fake_dialogs fake({[](mainframe&, model& m) {
                           m.make = "changed in a cancelled dialog";
                           return int(wxID_CANCEL);
                       },
                       [](mainframe&, part& p) {
                           p.title = "not kept";
                           return int(wxID_CANCEL);
                       },
                       [](unsigned& category) {
                           category = 33564;
                           return int(wxID_CANCEL);
                       }, nullptr});

    model m;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, m); }), wxID_CANCEL);
    // The window takes the worker's model over whatever the answer, with the
    // parts page of it once the templates came.
    EXPECT_TRUE(testing_support::wait_until(
        [&] { return open.frame->current_session().vehicle.make == "changed in a cancelled dialog"; }))
        << open.frame->current_session().vehicle.make;

    edited_template p;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_part_event, p); }), wxID_CANCEL);

    // A cancelled category chooser still hands over the category it held.
    unsigned category = 6755;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(choose_category_event, category); }), wxID_CANCEL);
    EXPECT_EQ(category, 33564u);
}

TEST(WorkerRequests, AcceptedPartAndCategory)
{
    window_env env;
    open_frame open;
    const model* seen_current = nullptr;
    fake_dialogs fake({nullptr,
                       [&](mainframe& f, part& p) {
                           seen_current = &f.current_session().vehicle;
                           p.category = "179753";
                           return int(wxID_OK);
                       },
                       [](unsigned& category) {
                           category = 43972;
                           return int(wxID_OK);
                       }, nullptr});
    edited_template p;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_part_event, p); }), wxID_OK);
    EXPECT_EQ(p.value.category, "179753");
    EXPECT_EQ(seen_current, &open.frame->current_session().vehicle);

    unsigned category = 0;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(choose_category_event, category); }), wxID_OK);
    EXPECT_EQ(category, 43972u);
}

TEST(WorkerRequests, AThrowingDialogStillAnswersDeclined)
{
    window_env env;
    open_frame open;
    testing_support::take_handler_exceptions();
    fake_dialogs fake({[](mainframe&, model&) -> int { throw std::runtime_error("editor failed"); },
                       [](mainframe&, part&) -> int { throw std::runtime_error("part editor failed"); }, nullptr, nullptr});
    edit_session(*open.frame)->vehicle.make = "kept";

    model m;
    m.make = "worker's";
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, m); }), wxID_CANCEL);
    EXPECT_EQ(open.frame->current_session().vehicle.make, "kept");
    edited_template p;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_part_event, p); }), wxID_CANCEL);

    // The exceptions went on to the main loop's notice.
    EXPECT_EQ(testing_support::take_handler_exceptions(),
              (std::vector<std::string>{"editor failed", "part editor failed"}));
}

// The window goes on with the worker's model through the parts page: when
// that page cannot be built (the part templates cannot be read), the page in
// view and the window's session stay as they were, and the failure goes on
// to the main loop's notice.
TEST(WorkerRequests, AModelWhosePartsPageFailsLeavesTheSession)
{
    window_env env;
    open_frame open;
    edit_session(*open.frame)->vehicle.make = "kept";
    const testing_support::page_seen page(open->page_in_view());
    const std::string before = session_text(open->current_session());
    testing_support::take_handler_exceptions();
    reset_parts_for_tests();
    reset_database();
    standin::scripted_reply broken;
    broken.body = "<html>Server error</html>";
    env.standin.server().script("GET", "/parts.json", broken);
    fake_dialogs fake({[](mainframe&, model& m) {
                           m.make = "Yamaha";
                           return int(wxID_OK);
                       },
                       nullptr, nullptr, nullptr});

    model m;
    testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, m); });
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    EXPECT_EQ(testing_support::take_handler_exceptions().size(), 1u);
    EXPECT_TRUE(page.in_view(*open.frame));
    EXPECT_EQ(session_text(open->current_session()), before);
    env.standin.server().clear_scripts();
    reset_parts_for_tests();
    reset_database();
}

TEST(WorkerRequests, WithoutAWindowNothingIsQueuedAndTheRequestIsDeclined)
{
    window_env env;
    std::atomic<int> dialogs_run{0};
    fake_dialogs fake({[&](mainframe&, model&) { return ++dialogs_run, int(wxID_OK); },
                       [&](mainframe&, part&) { return ++dialogs_run, int(wxID_OK); },
                       [&](unsigned&) { return ++dialogs_run, int(wxID_OK); }, nullptr});
    {
        open_frame open;   // a window that has come and gone
    }
    // The worker does not wait at all: no pumping here.
    model m;
    edited_template p;
    unsigned category = 7;
    auto asked = testing_support::bounded_async([&] {
        return std::vector<int>{send_worker_request(edit_model_event, m), send_worker_request(edit_part_event, p),
                                send_worker_request(choose_category_event, category)};
    });
    ASSERT_EQ(asked.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_EQ(asked.get(), (std::vector<int>{wxID_CANCEL, wxID_CANCEL, wxID_CANCEL}));
    pump_events();
    EXPECT_EQ(dialogs_run, 0);
    EXPECT_EQ(category, 7u);
}

TEST(WorkerRequests, AWindowThatGoesBeforeAnsweringDeclinesWhatWaits)
{
    window_env env;
    std::atomic<int> dialogs_run{0};
    fake_dialogs fake({[&](mainframe&, model&) { return ++dialogs_run, int(wxID_OK); }, nullptr, nullptr, nullptr});
    auto* frame = new mainframe;

    model m;
    auto asked = testing_support::bounded_async([&] { return send_worker_request(edit_model_event, m); });
    // The request is queued but not handled (nothing pumps); then the window goes.
    EXPECT_TRUE(testing_support::eventually([] { return wxTheApp->HasPendingEvents(); }));
    delete frame;
    ASSERT_EQ(asked.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_EQ(asked.get(), wxID_CANCEL);
    pump_events();
    EXPECT_EQ(dialogs_run, 0);
}

TEST(WorkerRequests, ASecondRequestOpensOverTheFirstAndIsAnsweredFirst)
{
    window_env env;
    open_frame open;
    std::vector<std::string> order;
    std::optional<testing_support::bounded_future<int>> second;
    unsigned category = 0;
    fake_dialogs fake({[&](mainframe&, model&) {
                           order.push_back("model dialog opens");
                           // While this dialog is open, another worker asks.
                           second.emplace(testing_support::bounded_async(
                               [&] { return send_worker_request(choose_category_event, category); }));
                           EXPECT_TRUE(wait_until([&] {
                               return second->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                           }));
                           order.push_back("model dialog closes");
                           return int(wxID_OK);
                       },
                       nullptr,
                       [&](unsigned& c) {
                           order.push_back("category dialog");
                           c = 6763;
                           return int(wxID_OK);
                       }, nullptr});
    model m;
    EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(edit_model_event, m); }), wxID_OK);
    ASSERT_TRUE(second) << "the second request was not made";
    EXPECT_EQ(second->get(), wxID_OK);
    EXPECT_EQ(category, 6763u);
    EXPECT_EQ(order, (std::vector<std::string>{"model dialog opens", "category dialog", "model dialog closes"}));
}

TEST(WorkerRequests, OlderCatalogueQuestionFromAWorkerIsAskedThroughTheWindow)
{
    window_env env;
    std::thread::id asked_on;
    fake_dialogs fake({nullptr, nullptr, nullptr, [&](worker_question& q) {
                           asked_on = std::this_thread::get_id();
                           EXPECT_EQ(q.text, "Move it?");
                           EXPECT_EQ(q.cancel, "Ask me &later");
                           return int(wxID_NO);
                       }});
    {
        open_frame open;
        EXPECT_EQ(testing_support::off_gui_thread([] { return ask_catalogue_move("Partwright", "Move it?"); }), catalogue_move_answer::no);
        EXPECT_EQ(asked_on, std::this_thread::get_id());   // the GUI thread asked
        // On the GUI thread the question is asked at once.
        asked_on = {};
        EXPECT_EQ(ask_catalogue_move("Partwright", "Move it?"), catalogue_move_answer::no);
        EXPECT_EQ(asked_on, std::this_thread::get_id());
    }
    // No window to ask: "Ask me later", without waiting.
    asked_on = {};
    EXPECT_EQ(testing_support::off_gui_thread([] { return ask_catalogue_move("Partwright", "Move it?"); }), catalogue_move_answer::later);
    EXPECT_EQ(asked_on, std::thread::id());
}
