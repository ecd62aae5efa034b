// main() of the GUI test programs: a wxApp under the display (Xvfb in CI), an
// active event loop that the tests pump, then GoogleTest; exits with its
// result.
#include "guitest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

std::mutex exceptions_mutex;
std::vector<std::string> handler_exceptions;

void record_current_exception()
{
    std::string text = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    std::lock_guard lock(exceptions_mutex);
    handler_exceptions.push_back(text);
}

class test_app : public wxApp {
public:
    bool OnInit() override
    {
        // Tests open and close windows at will; the last one going is no exit.
        SetExitOnFrameDelete(false);
        return true;
    }
    bool OnExceptionInMainLoop() override
    {
        record_current_exception();
        return true;
    }
    void OnUnhandledException() override { record_current_exception(); }
};

}

namespace testing_support {

void pump_events()
{
    for (int round = 0; round < 3; ++round) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop) {
            while (loop->Pending())
                loop->Dispatch();
        }
        try {
            wxTheApp->ProcessPendingEvents();
        } catch (...) {
            record_current_exception();
        }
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
    // A failed toolkit assertion is a test failure, never a dialog.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << msg.utf8_string() << ") in "
                      << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
    });
    wxApp::SetInstance(new test_app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start the toolkit (is there a display?)\n");
        return 2;
    }
    wxLog::SetLogLevel(wxLOG_Info);
    int result = 1;
    {
        wxTheApp->CallOnInit();
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
        // Windows the tests left behind go before the toolkit does.
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        testing_support::pump_events();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
