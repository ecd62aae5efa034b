// The Settings dialog with the web engine warmed (the warm-up begun before
// the main window existed, then given the main window): the preview is the web view that waited, moved into
// the preview page and filling it, showing the template served, and the
// preview waits again, with its web process, once the dialog has closed. The warm-up happens once in a
// program: this test runs alone (a GUI group of its own).
#include "core/settingkeys.h"
#include "platform/webview.h"
#include "settings/settingsdlg.h"
#include "support/guitest.h"
#include "support/tempsettings.h"
#include "support/webprocesses.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <set>

using testing_support::wait_until;

TEST(SettingsDialogWarmed, ThePreviewIsTheViewThatWaitedAndShowsTheTemplateServed)
{
    testing_support::temp_home home;
    setting::template_html.set("<p id=\"t\">stored</p>");
    // Begun with no host: the view waits, its web process started, before
    // the main window is made.
    platform::warm_web_engine(nullptr);
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    const std::set<pid_t> waiting = testing_support::web_processes_of(::getpid());
    ASSERT_EQ(waiting.size(), 1u);
    auto* main_window = new wxFrame(nullptr, wxID_ANY, "main");
    main_window->SetSize(600, 400);
    main_window->Show();
    platform::warm_web_engine(main_window);
    ASSERT_TRUE(wait_until([&] { return main_window->IsShownOnScreen(); }));
    EXPECT_TRUE(platform::web_view_waiting());
    EXPECT_EQ(testing_support::web_processes_of(::getpid()), waiting);
    // A weak reference: a view made anew may take the address of one that went.
    wxWeakRef<wxWindow> kept;
    pid_t kept_process = 0;
    {
        settingsdlg dialog(main_window);
        dialog.Show();
        // The builder's web view comes once the preview has loaded the
        // template, so that its web process does not start beside the
        // preview's.
        bool preview_loaded_first = false;
        ASSERT_TRUE(wait_until([&] {
            if (dialog.builder)
                preview_loaded_first = dialog.preview && !dialog.preview->is_busy() &&
                                       dialog.preview->current_url() == dialog.preview_address;
            return dialog.preview && dialog.builder;
        }));
        EXPECT_TRUE(preview_loaded_first);
        EXPECT_FALSE(platform::web_view_waiting());
        wxWindow* page = dialog.FindWindow("preview page");
        ASSERT_NE(page, nullptr);
        wxWindow* view = dialog.preview->window();
        EXPECT_EQ(view->GetParent(), page);
        wxLogNull quiet;   // scripts run before the page is there fail
        wxString text;
        ASSERT_TRUE(wait_until([&] {
            return !dialog.preview->is_busy() && dialog.preview->current_url() == dialog.preview_address &&
                   dialog.preview->run_script("document.getElementById('t').textContent", &text) &&
                   text == "stored";
        }));
        EXPECT_TRUE(wait_until([&] {
            return view->IsShownOnScreen() && view->GetSize() == page->GetClientSize() &&
                   view->GetSize().GetWidth() > 100 && view->GetSize().GetHeight() > 100;
        })) << view->GetSize().GetWidth() << "x" << view->GetSize().GetHeight();
        // The preview runs in the web process that waited; only the builder
        // started one of its own.
        const std::set<pid_t> now = testing_support::web_processes_of(::getpid());
        EXPECT_TRUE(std::includes(now.begin(), now.end(), waiting.begin(), waiting.end()));
        EXPECT_EQ(now.size(), waiting.size() + 1);
        dialog.Hide();
        kept = view;
        kept_process = *std::find_if(now.begin(), now.end(), [&](pid_t p) { return waiting.count(p) > 0; });
    }
    EXPECT_TRUE(wait_until([] { return platform::web_view_waiting(); }));

    // Opened again at once: the preview is the view of the dialog before,
    // given back as it closed, in the web process it had; it shows the
    // template served.
    {
        settingsdlg again(main_window);
        again.Show();
        ASSERT_TRUE(wait_until([&] { return again.preview != nullptr; }));
        ASSERT_TRUE(kept);
        EXPECT_EQ(again.preview->window(), kept.get());
        EXPECT_EQ(kept->GetParent(), again.FindWindow("preview page"));
        EXPECT_TRUE(testing_support::web_processes_of(::getpid()).count(kept_process));
        wxLogNull quiet;
        wxString text;
        ASSERT_TRUE(wait_until([&] {
            return !again.preview->is_busy() && again.preview->current_url() == again.preview_address &&
                   again.preview->run_script("document.getElementById('t').textContent", &text) &&
                   text == "stored";
        }));
        again.Hide();
    }
    EXPECT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    main_window->Destroy();
    EXPECT_TRUE(wait_until([] { return testing_support::web_processes_of(::getpid()).empty(); }));
}
