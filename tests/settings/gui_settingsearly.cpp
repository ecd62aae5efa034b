// Settings opened first right after start-up, as the program starts: the web
// engine begins loading before there is a main window, makes no web view
// without one, and once the main window is up a view waits, hidden, with its
// web process; the first Settings opening takes it as its preview (no web
// process of its own to wait for), and the main window's end takes the
// waiting view and its web process with it. The loading happens once in a
// program: this test runs alone (a GUI group of its own).
#include "core/settingkeys.h"
#include "platform/webview.h"
#include "settings/settingsdlg.h"
#include "support/guitest.h"
#include "support/tempsettings.h"
#include "support/webprocesses.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <set>

using testing_support::wait_until;

TEST(SettingsAfterStartUp, TheFirstOpeningTakesTheViewMadeReadyAsTheMainWindowCameUp)
{
    testing_support::temp_home home;
    setting::template_html.set("<p id=\"t\">stored</p>");

    // The program's start: no main window yet.
    platform::begin_loading_web_engine();
    ASSERT_TRUE(wait_until([] { return platform::web_engine_loading_ended(); }));
    int idle_turns = 0;
    wait_until([&] { return ++idle_turns > 20; });
    EXPECT_FALSE(platform::web_view_waiting());
    EXPECT_TRUE(testing_support::web_processes_of(::getpid()).empty());

    wxWeakRef<wxFrame> main_window = new wxFrame(nullptr, wxID_ANY, "main");
    main_window->SetSize(600, 400);
    main_window->Show();
    platform::warm_web_engine(main_window);
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    const std::set<pid_t> waiting = testing_support::web_processes_of(::getpid());
    ASSERT_EQ(waiting.size(), 1u);

    {
        settingsdlg dialog(main_window);
        dialog.Show();
        ASSERT_TRUE(wait_until([&] { return dialog.preview && dialog.builder; }));
        EXPECT_FALSE(platform::web_view_waiting());
        wxLogNull quiet;   // scripts run before the page is there fail
        wxString text;
        ASSERT_TRUE(wait_until([&] {
            return !dialog.preview->is_busy() && dialog.preview->current_url() == dialog.preview_address &&
                   dialog.preview->run_script("document.getElementById('t').textContent", &text) &&
                   text == "stored";
        }));
        // The preview runs in the process that waited; the builder started
        // the only other one.
        const std::set<pid_t> now = testing_support::web_processes_of(::getpid());
        EXPECT_EQ(now.size(), 2u);
        EXPECT_EQ(now.count(*waiting.begin()), 1u);
        dialog.Hide();
    }
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));

    // The program's end: the waiting view and its web process go with the
    // main window.
    main_window->Destroy();
    EXPECT_TRUE(wait_until([&] {
        return !main_window && testing_support::web_processes_of(::getpid()).empty();
    }));
    EXPECT_FALSE(platform::web_view_waiting());
}
