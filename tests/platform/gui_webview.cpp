// Web views from the web engine module, loaded on the first one: what the
// page does reaches the view's callbacks, and the view keeps its cookies in
// the file the HTTP client reads.
#include "platform/cookiestore.h"
#include "platform/httprequest.h"
#include "platform/modaldialogs.h"
#include "platform/webview.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/window.h>

#include <string>
#include <vector>

using testing_support::wait_until;

namespace {

struct web_env {
    testing_support::temp_home home;
    testing_support::loopback_server server;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "web");

    web_env()
    {
        server.http().Get("/verify", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "human=yes; Path=/; Max-Age=3600");
            res.set_content("<html><head><title>verified</title></head><body>ok</body></html>", "text/html");
        });
        server.http().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        // One request a connection: no idle connection of the web view (its
        // favicon's) holds a worker of the test server from the client.
        server.http().set_keep_alive_max_count(1);
        server.start();
        frame->SetSize(400, 300);
        frame->Show();
    }
    ~web_env() { frame->Destroy(); }
};

}

TEST(WebView, TellsTitlesNavigationAndLoadsAndRunsScripts)
{
    web_env env;
    platform::web_view* view = platform::new_web_view(env.frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->GetParent(), env.frame);
    std::vector<std::string> titles, asked, settled;
    view->on_title = [&](const wxString& title) { titles.push_back(title.utf8_string()); };
    view->on_navigating = [&](const wxString& url) {
        asked.push_back(url.utf8_string());
        // The page itself and the verification; anything else stays where it is.
        return url == "https://page.invalid/" || url.Contains("/verify");
    };
    view->on_settled = [&](const wxString& url) { settled.push_back(url.utf8_string()); };
    view->set_page("<html><head><title>first</title></head><body id='b'>x</body></html>", "https://page.invalid/");
    ASSERT_TRUE(wait_until([&] { return !titles.empty() && titles.back() == "first" && !view->is_busy(); }));
    wxString result;
    ASSERT_TRUE(view->run_script("document.getElementById('b').textContent", &result));
    EXPECT_EQ(result, "x");
    EXPECT_FALSE(view->run_script("no_such_function()"));

    // A navigation the page asks for is put to on_navigating: refused, the
    // page stays.
    view->run_script("window.location.href = 'https://page.invalid/elsewhere';");
    ASSERT_TRUE(wait_until([&] { return !asked.empty() && asked.back() == "https://page.invalid/elsewhere"; }));
    wait_until([] { return false; }, 300);   // an absence has no condition: a while in which nothing may load
    EXPECT_EQ(titles.back(), "first");

    const std::string verify = env.server.base_url() + "/verify";
    view->load_url(wxString::FromUTF8(verify));
    // The new page's title may come before or after its load is told.
    ASSERT_TRUE(wait_until([&] {
        return !settled.empty() && settled.back() == verify && !view->is_busy() && titles.back() == "verified";
    }, 20000)) << titles.back();
    EXPECT_EQ(view->current_url(), wxString::FromUTF8(verify));
    EXPECT_NE(view->page_source().Find("ok"), wxNOT_FOUND);
}

// The engine answers a script or a page read while the program's events
// run: each such wait is a nested loop, so a close that comes meanwhile
// waits for it, and the window the waiting code goes on with is still there.
TEST(WebView, ItsWaitsForTheEngineAreCountedAsNestedLoops)
{
    web_env env;
    platform::web_view* view = platform::new_web_view(env.frame);
    ASSERT_NE(view, nullptr);
    bool shown = false;
    view->on_title = [&](const wxString& title) { shown = title == "page"; };
    view->set_page("<html><head><title>page</title></head><body>x</body></html>", "https://page.invalid/");
    ASSERT_TRUE(wait_until([&] { return shown && !view->is_busy(); }));

    const struct {
        const char* name;
        std::function<void()> wait;
    } waits[] = {
        {"a script's result", [view] { view->run_script("document.title"); }},
        {"the page's source", [view] { view->page_source(); }},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(platform::nested_loops_open(), 0);
        // The engine may answer before the wait runs a queued event: tried
        // again until one runs inside it. The event is queued at the main
        // loop's high priority, so that the wait's first turn of the loop
        // runs it: the toolkit's own queued events wait for an idle turn,
        // which a loaded machine's engine may answer before.
        struct seen {
            bool waiting = false;
            bool ran = false;
            bool ran_inside = false;
            int open_inside = -1;
        };
        auto state = std::make_shared<seen>();
        for (int attempt = 0; attempt < 100 && !state->ran_inside; ++attempt) {
            state->ran = false;
            g_idle_add_full(
                G_PRIORITY_HIGH,
                [](gpointer data) -> gboolean {
                    auto& s = **static_cast<std::shared_ptr<seen>*>(data);
                    s.ran = true;
                    s.ran_inside = s.waiting;
                    s.open_inside = platform::nested_loops_open();
                    return G_SOURCE_REMOVE;
                },
                new std::shared_ptr<seen>(state), [](gpointer data) { delete static_cast<std::shared_ptr<seen>*>(data); });
            state->waiting = true;
            w.wait();
            state->waiting = false;
            EXPECT_EQ(platform::nested_loops_open(), 0);
            ASSERT_TRUE(wait_until([&] { return state->ran; }));
        }
        ASSERT_TRUE(state->ran_inside) << "no event ran inside the engine's wait";
        EXPECT_EQ(state->open_inside, 1) << "an event ran inside the wait, which no count held";
    }
}

// A proof the web view receives (a cookie) holds for the client's later
// requests: both keep their cookies in one file.
TEST(WebView, KeepsItsCookiesWhereTheClientReadsThem)
{
    web_env env;
    const std::string file = platform::cookie_file();
    ASSERT_TRUE(platform::prepare_cookie_file(file));
    platform::web_view* view = platform::new_web_view(env.frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->keep_cookies_in(file));
    view->load_url(wxString::FromUTF8(env.server.base_url() + "/verify"));
    ASSERT_TRUE(wait_until([&] { return testing_support::read_file(file).find("human\tyes") != std::string::npos; },
                           20000));
    HttpRequest echo("127.0.0.1", "/echo", true);
    echo.port = env.server.port();
    echo.cookies = true;
    // Sent as the program sends: off the GUI thread.
    EXPECT_EQ(std::async(std::launch::async, [&echo] { return echo.send(); }).get(), "human=yes")
        << testing_support::read_file(file);
}

// A web view dies with its window, callbacks and all: a page going on after
// the window has gone reaches nobody.
TEST(WebView, GoesWithItsWindow)
{
    web_env env;
    wxWindow* panel = new wxWindow(env.frame, wxID_ANY);
    platform::web_view* view = platform::new_web_view(panel);
    ASSERT_NE(view, nullptr);
    bool told = false;
    view->on_title = [&](const wxString&) { told = true; };
    view->set_page("<html><head><title>t</title></head></html>", "https://page.invalid/");
    panel->Destroy();
    wait_until([] { return false; }, 300);   // an absence has no condition: a while for a late event
    EXPECT_FALSE(told);
}

// While the check is on, a synchronous request on the GUI thread is refused
// and the hook hears its address without its query; off the GUI thread the
// request goes out.
TEST(GuiThreadRequests, ARequestSentOnTheGuiThreadIsRefusedWhileTheCheckIsOn)
{
    const int port = testing_support::unused_port();
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/anything";
    std::vector<std::string> found;
    auto previous = platform::set_gui_thread_request_hook([&found](const std::string& text) { found.push_back(text); });
    HttpRequest request("127.0.0.1", "/anything?token=secret", true);
    request.port = port;
    try {
        request.send();
        ADD_FAILURE() << "sent on the GUI thread";
    } catch (const platform::gui_thread_request_error& e) {
        EXPECT_EQ(e.address(), address);
        EXPECT_THAT(e.what(), testing::HasSubstr("did not send a request for " + address + ":"));
        EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("secret")));
    }
    EXPECT_EQ(found, std::vector<std::string>{address});
    // Off the GUI thread it goes out (and fails here only for want of a server).
    EXPECT_THROW(std::async(std::launch::async, [&request] { return request.send(); }).get(), std::runtime_error);
    EXPECT_EQ(found.size(), 1u);
    platform::set_gui_thread_request_hook(previous);
}
