#include "app/uploadwindow.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <future>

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
    auto answer = std::async(std::launch::async, [&gui] { return gui.ask(refusal_question()); });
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

TEST(UploadWindow, WithoutATopWindowQuestionsAreDeclinedAtOnce)
{
    testing_support::pump_events();
    ASSERT_TRUE(wxTopLevelWindows.empty());
    window_upload_gui gui;
    auto answer = std::async(std::launch::async, [&gui] { return gui.ask(refusal_question()); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), wxID_CANCEL);
}
