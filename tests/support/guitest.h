#pragma once
// Helpers for GUI tests (test programs linked with gui_main.cpp, run under
// Xvfb). Tests run on the GUI thread; nothing is dispatched unless a test
// pumps. A request sent there is refused and fails the test
// (platform/httprequest.h): a test's own set-up that asks a server goes
// through off_gui_thread.
#include <wx/modalhook.h>

#include "support/deadline.h"

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

class wxCheckBox;
class wxWindow;

namespace testing_support {

// Ticks or clears the box as a click would: sets it and sends its
// wxEVT_CHECKBOX to its handlers.
void set_check(wxCheckBox* box, bool value);

// Dispatches what is pending: queued events and calls (CallAfter), toolkit
// events, idle processing and pending deletions.
void pump_events();

// Pumps until the condition holds or the time is up; true when it held.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = fault_deadline_ms);

// Pumps until GTK has drawn `frames` frames of the window's top-level window
// since the call: by then it has laid out and allocated every widget whose
// size changed before it, which nothing else tells. False when the window
// is not shown or no frame came in time.
bool wait_for_drawn_frames(wxWindow* window, int frames = 2, int timeout_ms = fault_deadline_ms);

// Pumps until every piece of work run off the GUI thread has ended, then
// runs the outcomes it handed back; true when it ended in time. The work may
// itself wait for the GUI thread meanwhile.
bool wait_for_background_outcomes(int timeout_ms = fault_deadline_ms);

// Texts of the exceptions that escaped event handlers while pumping, oldest
// first; clears the list. Each such exception also took the program's road
// (the "Exception" message, answered OK unless the test's own dialog hook
// answers it, and the loop going on). One that the test did not take by its
// end fails the test.
std::vector<std::string> take_handler_exceptions();

// Answers every modal dialog with OK while it lives and keeps "caption: text"
// of each message box (the title alone for other dialogs), oldest first.
// With only_messages, other dialogs are neither answered nor kept: they run
// as they are (tests that show a dialog modally and drive it).
// Answers the program's questions from a list (No when it runs out) and
// keeps their texts (a dialog's title for other dialogs), oldest first. With
// only_messages, other dialogs are neither answered nor kept: they show.
class question_answers : public wxModalDialogHook {
public:
    explicit question_answers(bool only_messages = false) : only_messages_(only_messages) { Register(); }
    ~question_answers() override { Unregister(); }
    std::vector<int> answers;
    std::vector<std::string> asked;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    bool only_messages_;
};

// Tells that work run off the GUI thread never ended and ends the test
// program with a failure.
[[noreturn]] void end_for_work_that_never_ended();

// Work a test starts on a thread of its own and looks at as it runs (a
// worker's request, an upload), as std::async(std::launch::async) starts it,
// except that its end is never waited for for ever: the future's
// destruction (also after an ASSERT that returned early) pumps the GUI
// thread until the work ended (the work may wait for it), and work that
// has not ended by the fault deadline ends the test program with a failure
// (end_for_work_that_never_ended). GUI thread.
template <class T>
class bounded_future {
public:
    explicit bounded_future(std::future<T> future) : future_(std::move(future)) {}
    bounded_future(bounded_future&&) = default;
    bounded_future& operator=(bounded_future&&) = delete;
    ~bounded_future()
    {
        if (future_.valid())
            finish();
    }
    template <class Rep, class Period>
    std::future_status wait_for(const std::chrono::duration<Rep, Period>& limit) const
    {
        return future_.wait_for(limit);
    }
    // What the work returned, or what it threw, once it ended (get waits as
    // the destruction does).
    T get()
    {
        finish();
        return future_.get();
    }

private:
    void finish()
    {
        if (!wait_until([this] { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
            end_for_work_that_never_ended();
    }
    std::future<T> future_;
};

template <class F>
auto bounded_async(F&& work) -> bounded_future<decltype(work())>
{
    return bounded_future<decltype(work())>(std::async(std::launch::async, std::forward<F>(work)));
}

// Runs work (a test's own download or save, as the program's workers make
// them) on a thread of its own, pumping the GUI thread meanwhile (work may
// wait for it) until it ends; returns what work returned or throws what it
// threw.
// Work that has not ended by the fault deadline cannot be abandoned (its
// thread would outlive what it uses): the test program then says so and
// ends at once, a failure, rather than wait for ever.
template <class F>
auto off_gui_thread(F&& work) -> decltype(work())
{
    auto result = std::async(std::launch::async, std::forward<F>(work));
    if (!wait_until([&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
        end_for_work_that_never_ended();
    return result.get();
}

class box_recorder : public wxModalDialogHook {
public:
    explicit box_recorder(bool only_messages = false) : only_messages_(only_messages) { Register(); }
    ~box_recorder() override { Unregister(); }
    std::vector<std::string> boxes;

protected:
    int Enter(wxDialog* dialog) override;

private:
    bool only_messages_;
};

}
