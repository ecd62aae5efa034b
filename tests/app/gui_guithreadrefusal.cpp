// The program's own start refuses a request started on the GUI thread: it
// is not sent, the seller hears of it once in their words, and the standard
// error names the address for the program's maker. The GUI test programs
// fail the test instead (support/gui_main.cpp); here the program's check is
// in place for one test at a time.
#include "app/programsinks.h"
#include "core/cataloguemove.h"
#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "ebay/accesstoken.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <wx/app.h>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// What the program's start installs (install_program_sinks), for the life of
// the object; then the test program's own again.
class program_sinks {
public:
    program_sinks()
    {
        notices_ = platform::set_notice_sink(nullptr);
        platform::set_notice_sink(notices_);
        move_prompt_ = set_catalogue_move_prompt({});
        set_catalogue_move_prompt(move_prompt_);
        test_hook_ = platform::set_gui_thread_request_hook({});
        install_program_sinks();
    }
    ~program_sinks()
    {
        testing_support::pump_events();
        platform::set_gui_thread_request_hook(test_hook_);
        platform::set_notice_sink(notices_);
        set_catalogue_move_prompt(move_prompt_);
        set_access_token_source({});
        set_store_categories_source({});
    }

private:
    platform::notice_sink notices_;
    catalogue_move_prompt move_prompt_;
    platform::gui_thread_request_hook test_hook_;
};

// What the process writes to its standard error while the object lives.
class stderr_capture {
public:
    stderr_capture() : file_(std::tmpfile())
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~stderr_capture()
    {
        restore();
        std::fclose(file_);
    }
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            out.append(buffer, n);
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// A maker's server that counts what reaches it, as the "Server URL", with a
// good eBay token: `handler` reads a catalogue list that is not at hand, which
// would download it (or wait for another thread's download) on the GUI
// thread. Returns the address the refusal names.
std::string catalogue_read(std::function<void()>& handler, std::atomic<int>& sent, std::function<void()> read,
                           const char* path)
{
    auto server = std::make_shared<testing_support::loopback_server>();
    server->http().Get(path, [&sent](const httplib::Request&, httplib::Response& reply) {
        ++sent;
        reply.set_content("[]", "application/json");
    });
    server->start();
    write_registry_string(wxString::FromUTF8(server->base_url()), "Server URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    reset_database();
    reset_parts_for_tests();
    handler = [server, read] { read(); };
    return path;
}

struct refused_request {
    const char* name;
    // What a handler does on the GUI thread; `sent` counts what reached the
    // peer. Returns the address the refusal names.
    std::function<std::string(std::function<void()>& handler, std::atomic<int>& sent)> make;
};

}

TEST(ProgramStart, RefusesARequestStartedOnTheGuiThreadOnceWithoutSendingIt)
{
    const refused_request rows[] = {
        {"a request to a server",
         [](std::function<void()>& handler, std::atomic<int>& sent) {
             auto server = std::make_shared<testing_support::loopback_server>();
             server->http().Get("/models.json", [&sent](const httplib::Request&, httplib::Response& reply) {
                 ++sent;
                 reply.set_content("[]", "application/json");
             });
             const int port = server->start();
             handler = [server, port] {
                 HttpRequest request("127.0.0.1", "/models.json?token=secret", false);
                 request.port = port;
                 request.send();
             };
             return "http://127.0.0.1:" + std::to_string(port) + "/models.json";
         }},
        {"the renewal of an expired eBay token",
         [](std::function<void()>& handler, std::atomic<int>& sent) {
             set_ebay_access_token("expired-token");
             write_registry_dword("eBay Access Token Expires At", 1000);
             set_ebay_refresh_token("refresh-token");
             write_registry_dword("eBay Refresh Token Expires At", 2000000000);
             ebay::set_token_refresher_for_tests([&sent](const std::string&) {
                 ++sent;
                 return ebay::accesstoken{"renewed", 2000000000};
             });
             handler = [] { get_ebay_access_token(); };
             return std::string("the renewal of the eBay access token");
         }},
        {"the part templates not at hand",
         [](std::function<void()>& handler, std::atomic<int>& sent) {
             return catalogue_read(handler, sent, [] { (void)get_parts(false); }, "/parts.json");
         }},
        {"the vehicle models not at hand",
         [](std::function<void()>& handler, std::atomic<int>& sent) {
             return catalogue_read(handler, sent, [] { (void)get_models(); }, "/models.json");
         }},
        {"a tag list not at hand",
         [](std::function<void()>& handler, std::atomic<int>& sent) {
             return catalogue_read(handler, sent, [] { (void)get_tags(); }, "/tags.json");
         }},
    };
    for (const refused_request& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::temp_home home;
        std::atomic<int> sent{0};
        std::function<void()> handler;
        const std::string address = row.make(handler, sent);
        program_sinks program;
        testing_support::box_recorder boxes;
        std::vector<std::string> told;
        {
            stderr_capture log;
            wxTheApp->CallAfter(handler);
            ASSERT_TRUE(testing_support::wait_until([&] {
                for (auto& text : testing_support::take_handler_exceptions())
                    told.push_back(text);
                return !told.empty();
            }));
            testing_support::pump_events();
            const std::string logged = log.text();
            EXPECT_THAT(logged, testing::HasSubstr(address));
            EXPECT_THAT(logged, testing::HasSubstr("started on the GUI thread"));
            EXPECT_THAT(logged, testing::Not(testing::HasSubstr("secret")));
        }
        EXPECT_EQ(sent.load(), 0) << "the request went out";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(told[0], testing::HasSubstr("was not done"));
        EXPECT_THAT(told[0], testing::HasSubstr("report this to the program's maker"));
        EXPECT_THAT(told[0], testing::Not(testing::HasSubstr("GUI thread")));
        ASSERT_EQ(boxes.boxes.size(), 1u) << "one message for the seller";
        EXPECT_THAT(boxes.boxes[0], testing::StartsWith("Exception: "));
        ebay::set_token_refresher_for_tests({});
        reset_database();
        reset_parts_for_tests();
    }
}
