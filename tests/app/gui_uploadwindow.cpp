#include "app/uploadwindow.h"
#include "core/runninguploads.h"
#include "listing/uploadthread.h"
#include "platform/contextmenu.h"
#include "platform/guithread.h"
#include "support/guitest.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using testing_support::pump_events;

namespace {

// Answers every dialog with No and keeps what the message dialogs showed.
class answer_no : public wxModalDialogHook {
public:
    answer_no() { Register(); }
    ~answer_no() override { Unregister(); }
    std::vector<std::string> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* m = dynamic_cast<wxMessageDialog*>(dialog))
            seen.push_back(m->GetTitle().utf8_string() + "|" + m->GetMessage().utf8_string() + "|" +
                           m->GetYesLabel().utf8_string() + "|" + m->GetNoLabel().utf8_string());
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}
};

upload_question refusal_question()
{
    upload_question q;
    q.text = "eBay category selected for the part is not valid";
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no_cancel;
    q.yes_label = "&List in \"Other Parts\" category";
    q.no_label = "&Edit part";
    return q;
}

}

TEST(UploadWindow, QuestionsOfAWorkerAreAskedOnTheGuiThreadAndAnswered)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    answer_no hook;
    window_upload_gui gui;
    auto answer = testing_support::bounded_async([&gui] { return gui.ask(refusal_question()); });
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), wxID_NO);
    ASSERT_EQ(hook.seen.size(), 1u);
    // GTK keeps the mnemonics with '_'.
    EXPECT_EQ(hook.seen[0], "Partwright|eBay category selected for the part is not valid|"
                            "_List in \"Other Parts\" category|_Edit part");

    // Ending the program closes the main window on the GUI thread and
    // leaves the exit code for the application.
    std::thread([&gui] { gui.end_process(-1); }).join();
    EXPECT_TRUE(testing_support::wait_until([] { return wxTopLevelWindows.empty(); }));
    EXPECT_EQ(last_exit_request(), -1);
    note_exit_request(0);
}

// A question still queued when the application begins to end is declined at
// once: the upload is not left waiting for a loop that will not run it.
TEST(UploadWindow, AQuestionWaitingWhenTheApplicationBeginsToEndIsDeclined)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    answer_no hook;
    window_upload_gui gui;
    auto answer = testing_support::bounded_async([&gui] { return gui.ask(refusal_question()); });
    // Queued; nothing runs the GUI thread's queue before the end begins.
    EXPECT_TRUE(testing_support::eventually([] { return wxTheApp->HasPendingEvents(); }));
    platform::begin_application_end();
    const bool released = answer.wait_for(testing_support::fault_deadline) == std::future_status::ready;
    platform::end_application_end();
    if (!released)
        pump_events();   // answers the question, so the upload is not left waiting
    ASSERT_TRUE(released);
    EXPECT_EQ(answer.get(), wxID_CANCEL);
    pump_events();
    EXPECT_TRUE(hook.seen.empty());   // no dialog was shown
    frame->Destroy();
    pump_events();
}

TEST(UploadWindow, WithoutATopWindowQuestionsAreDeclinedAtOnce)
{
    testing_support::pump_events();
    ASSERT_TRUE(wxTopLevelWindows.empty());
    window_upload_gui gui;
    auto answer = testing_support::bounded_async([&gui] { return gui.ask(refusal_question()); });
    ASSERT_EQ(answer.wait_for(testing_support::fault_deadline), std::future_status::ready);
    EXPECT_EQ(answer.get(), wxID_CANCEL);
}

// An upload that ends the program returns at once; the window closes once
// the other uploads have ended and the open dialogs and menus have returned (the seller
// ends them: an editor is never cancelled under the seller's hands), never
// under a dialog's running loop (that took the program down).
TEST(UploadWindow, EndingTheProgramWaitsForOtherUploadsAndOpenDialogs)
{
    window_upload_gui gui;
    {
        SCOPED_TRACE("another upload");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        wxWeakRef<wxWindow> window(frame);
        wxTheApp->SetTopWindow(frame);
        auto other = std::make_unique<running_upload_entry>("Honda mirror");
        auto ended = testing_support::bounded_async([&gui] { gui.end_process(-1); });
        ASSERT_EQ(ended.wait_for(testing_support::fault_deadline), std::future_status::ready);
        pump_events();
        EXPECT_TRUE(window);
        other.reset();
        EXPECT_TRUE(testing_support::wait_until([&] { return !window; }));
    }
    {
        SCOPED_TRACE("an open dialog");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        wxWeakRef<wxWindow> window(frame);
        wxTheApp->SetTopWindow(frame);
        bool stayed = false;
        auto* dialog = new wxDialog(frame, wxID_ANY, "question");
        dialog->CallAfter([&] {
            std::thread([&gui] { gui.end_process(-1); }).join();
            stayed = !testing_support::wait_until([&] { return !window || window->IsBeingDeleted(); }, 1500);
            dialog->EndModal(wxID_OK);
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        dialog->Destroy();
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(testing_support::wait_until([&] { return !window; }));
    }
    {
        SCOPED_TRACE("an open popup menu");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        wxWeakRef<wxWindow> window(frame);
        wxTheApp->SetTopWindow(frame);
        bool stayed = false;
        const auto previous = platform::set_menu_chooser([&](const std::vector<wxString>&) {
            std::thread([&gui] { gui.end_process(-1); }).join();
            stayed = !testing_support::wait_until([&] { return !window || window->IsBeingDeleted(); }, 1500);
            return -1;
        });
        platform::popup_choice(frame, {"&Edit"});
        platform::set_menu_chooser(previous);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(testing_support::wait_until([&] { return !window; }));
    }
    EXPECT_EQ(last_exit_request(), -1);
    note_exit_request(0);
}
