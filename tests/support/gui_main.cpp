// main() of the GUI test programs: the program's own guarded application
// object under the display (Xvfb in CI), an active event loop that the tests
// pump, then GoogleTest; exits with its result. A request sent on the GUI
// thread fails the test that made the program send it.
#include "guitest.h"

#include "pictures/copiesahead.h"
#include "platform/background.h"
#include "platform/handlerexceptions.h"
#include "platform/httprequest.h"
#include "platform/librarystart.h"
#include "platform/outages.h"
#include "platform/quietdropdowns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/toplevel.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// The sanitizers' symbolized stack, when the program has them.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

// A request the program started on the GUI thread (refused there): fails the
// running test with its address and the stack that started it.
void fail_gui_thread_request(const std::string& address)
{
    std::string stack;
    if (__sanitizer_print_stack_trace) {
        std::fprintf(stderr, "A request for %s was started on the GUI thread here:\n", address.c_str());
        __sanitizer_print_stack_trace();
        stack = " (its stack is on the standard error)";
    } else {
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        if (char** names = ::backtrace_symbols(frames, count)) {
            stack = ", from:";
            for (int i = 0; i < count; ++i)
                stack += std::string("\n  ") + names[i];
            std::free(names);
        }
    }
    ADD_FAILURE() << "a request for " << address << " was started on the GUI thread, where it was refused" << stack;
}

std::mutex exceptions_mutex;
std::vector<std::string> handler_exceptions;

void record_current_exception()
{
    std::string text = platform::current_exception_text();
    std::lock_guard lock(exceptions_mutex);
    handler_exceptions.push_back(text);
}

// Handler exceptions take the program's own road (the message with the
// caption "Exception", the loop going on); the test program keeps their texts
// as well, for the test to take or for the end of the test to report.
class test_app : public platform::guarded_app {
public:
    bool OnInit() override
    {
        // Tests open and close windows at will; the last one going is no exit.
        SetExitOnFrameDelete(false);
        // As the program's own application object does.
        platform::quiet_closed_dropdowns();
        return true;
    }
    void OnUnhandledException() override { record_current_exception(); }

protected:
    void report_handler_exception() override
    {
        record_current_exception();
        guarded_app::report_handler_exception();
    }
};

// Answers the "Exception" message in place of the user. Registered first, it
// is asked last: a test's own hook sees the message before it.
class exception_box_answerer : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        return box && box->GetCaption() == "Exception" ? wxID_OK : wxID_NONE;
    }
};

// A handler exception that no test took fails the test it happened in.
class unexpected_exceptions : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        testing_support::pump_events();
        for (const auto& text : testing_support::take_handler_exceptions())
            ADD_FAILURE() << "an event handler threw: " << text;
    }
};

}

namespace testing_support {

void set_check(wxCheckBox* box, bool value)
{
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(value);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

void pump_events()
{
    for (int round = 0; round < 3; ++round) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop) {
            while (loop->Pending())
                loop->Dispatch();
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pump_events();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool wait_for_background_outcomes(int timeout_ms)
{
    const bool ended = wait_until([] { return platform::background_work_idle(); }, timeout_ms);
    pump_events();
    return ended;
}

void end_for_work_that_never_ended()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s%s%s: work run off the GUI thread did not end within %d ms; the tests stop here.\n",
                 test ? test->test_suite_name() : "", test ? "." : "", test ? test->name() : "", fault_deadline_ms);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

int question_answers::Enter(wxDialog* dialog)
{
    // Boxes of a failure told as an outage are answered unseen by the program.
    if (platform::failure_already_told())
        return wxID_NONE;
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box && only_messages_)
        return wxID_NONE;
    asked.push_back(box ? box->GetMessage().utf8_string() : dialog->GetTitle().utf8_string());
    if (answers.empty())
        return wxID_NO;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

int box_recorder::Enter(wxDialog* dialog)
{
    if (platform::failure_already_told())
        return wxID_NONE;
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (only_messages_ && !box)
        return wxID_NONE;
    std::string text = dialog->GetTitle().utf8_string();
    if (box)
        text += ": " + box->GetMessage().utf8_string();
    boxes.push_back(text);
    return wxID_OK;
}

std::vector<std::string> take_handler_exceptions()
{
    std::lock_guard lock(exceptions_mutex);
    std::vector<std::string> taken;
    taken.swap(handler_exceptions);
    return taken;
}

}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    // As the program starts them: on the main thread, before any other runs.
    platform::start_libraries();
    // Appended after the printer, so it reports before the printer's verdict.
    testing::UnitTest::GetInstance()->listeners().Append(new unexpected_exceptions);
    // A failed toolkit assertion is a test failure, never a dialog.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << msg.utf8_string() << ") in "
                      << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
    });
    // The GL vendor library that the web engine's compositor opens is
    // unloaded when the display closes; LeakSanitizer then takes what its
    // globals held for leaks. It stays loaded.
    ::dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
    // The program refuses a request sent on the GUI thread (it would hold
    // every window); the test that made it do so fails.
    platform::set_gui_thread_request_hook(fail_gui_thread_request);
    wxApp::SetInstance(new test_app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start the toolkit (is there a display?)\n");
        return 2;
    }
    wxLog::SetLogLevel(wxLOG_Info);
    // Toolkit log messages go to the test's output: a log window would hold
    // the test like any modal box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    exception_box_answerer answer_exception_boxes;
    answer_exception_boxes.Register();
    int result = 1;
    {
        wxTheApp->CallOnInit();
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
        // The upload copies the photo lists had made go with the tests.
        copies_ahead::finish();
        // Windows the tests left behind go before the toolkit does.
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        testing_support::pump_events();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
