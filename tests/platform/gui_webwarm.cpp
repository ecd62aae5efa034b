// The web engine made ready ahead (platform::warm_web_engine). It happens
// once in a program's life, so this program runs these tests alone (a GUI
// group of its own), in order, the way the program's one main window does:
// the engine loads while the GUI thread goes on taking GLib's module lock
// as the toolkit does; a view then waits with its web process started; the
// next web view is that view; another is made ready once it has closed;
// and the waiting view and its web process go with the main window.
#include "platform/webview.h"
#include "support/guitest.h"
#include "support/webprocesses.h"

#include <gmodule.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

using testing_support::wait_until;

namespace {

std::set<pid_t> web_processes()
{
    return testing_support::web_processes_of(::getpid());
}

// The program's main window, for the program's life (these tests in order).
wxWeakRef<wxFrame> main_window;

}

TEST(WebEngineWarmUp, LoadsBesideTheToolkitsModuleLookupsThenAViewWaitsWithItsWebProcess)
{
    // In the sanitized build the engine's libraries are loaded at start
    // (see CMakeLists.txt): there the lock order below is not put to the
    // test, the rest is.
    void* loaded_before = ::dlopen(platform::web_engine_library, RTLD_LAZY | RTLD_NOLOAD);
    if (loaded_before)
        ::dlclose(loaded_before);
    main_window = new wxFrame(nullptr, wxID_ANY, "main");
    main_window->SetSize(600, 400);
    main_window->Show();
    ASSERT_TRUE(wait_until([] { return main_window->IsShownOnScreen(); }));
    EXPECT_TRUE(web_processes().empty());
    EXPECT_FALSE(platform::web_view_waiting());

    platform::warm_web_engine(main_window);
    // What GtkBuilder does on the GUI thread as it builds a widget: GLib's
    // module lock, then the system loader's (a symbol lookup). The engine's
    // libraries loading on a thread take them in the same order; in the
    // other order (the system loader called directly, and libsoup's
    // constructor then asking for GLib's lock) the two threads wait for
    // each other for ever.
    long lookups = 0;
    ASSERT_TRUE(wait_until([&] {
        GModule* self = g_module_open(nullptr, G_MODULE_BIND_LAZY);
        gpointer symbol = nullptr;
        EXPECT_TRUE(g_module_symbol(self, "g_module_open", &symbol));
        g_module_close(self);
        ++lookups;
        return platform::web_view_waiting();
    }));
    if (loaded_before)
        std::printf("The engine's libraries were loaded at start: %ld lookups ran, none against their loading.\n",
                    lookups);
    // The waiting view's page has loaded: its web process runs.
    EXPECT_EQ(web_processes().size(), 1u);
}

TEST(WebEngineWarmUp, TheNextWebViewIsTheWaitingOneAndAnotherWaitsOnceItHasClosed)
{
    ASSERT_TRUE(main_window);
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    const std::set<pid_t> before = web_processes();
    ASSERT_EQ(before.size(), 1u);

    wxWindow* panel = new wxWindow(main_window, wxID_ANY);
    platform::web_view* view = platform::new_web_view(panel);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->GetParent(), panel);
    EXPECT_FALSE(platform::web_view_waiting());
    // It works where it is now, in the web process that was waiting.
    std::string title;
    view->on_title = [&](const wxString& t) { title = t.utf8_string(); };
    view->set_page("<html><head><title>here</title></head><body id='b'>x</body></html>", "https://page.invalid/");
    ASSERT_TRUE(wait_until([&] { return title == "here" && !view->is_busy(); }));
    wxString text;
    ASSERT_TRUE(view->run_script("document.getElementById('b').textContent", &text));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(web_processes(), before);

    // None is made while a web view is open (it would share the machine
    // with that page)...
    wait_until([] { return false; }, 500);   // an absence has no condition: a while for one to come
    EXPECT_FALSE(platform::web_view_waiting());
    EXPECT_EQ(web_processes(), before);
    // ...and once it has closed, another waits, in a web process of its
    // own, while the closed view's has ended.
    panel->Destroy();
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    EXPECT_TRUE(wait_until([&] {
        const std::set<pid_t> now = web_processes();
        return now.size() == 1 && now != before;
    }));
}

TEST(WebEngineWarmUp, TheWaitingViewAndItsWebProcessGoWithTheMainWindow)
{
    ASSERT_TRUE(main_window);
    ASSERT_TRUE(wait_until([] { return platform::web_view_waiting(); }));
    ASSERT_FALSE(web_processes().empty());
    main_window->Destroy();
    ASSERT_TRUE(wait_until([] { return !main_window; }));
    EXPECT_FALSE(platform::web_view_waiting());
    EXPECT_TRUE(wait_until([] { return web_processes().empty(); })) << web_processes().size();
    // No view is made ready for a main window that has gone.
    wait_until([] { return false; }, 500);   // an absence has no condition: a while for one to come
    EXPECT_TRUE(web_processes().empty());
    EXPECT_FALSE(platform::web_view_waiting());
}
