// One outage, one message: requests that name their server report to the
// outage place, which tells the first failure and nothing more until the
// server answers again.
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace {

using testing_support::notice_recorder;

// An asynchronous request to the server that names it; returns once it ended.
void fetch_async(int port, bool quiet)
{
    auto ended = std::make_shared<std::promise<void>>();
    auto* r = new HttpRequest("127.0.0.1", "/picture", true);
    r->port = port;
    r->quiet = quiet;
    r->server_name = "The maker's server";
    r->not_done = "the parts' pictures were not loaded";
    r->send_async([ended](HttpRequest*, const std::string&) { ended->set_value(); },
                  [ended](HttpRequest*, const std::string&) { ended->set_value(); });
    ASSERT_EQ(ended->get_future().wait_for(testing_support::fault_deadline), std::future_status::ready);
}

std::string fetch(int port)
{
    HttpRequest r("127.0.0.1", "/nextnumber", true);
    r.port = port;
    r.server_name = "The maker's server";
    r.not_done = "the stock number was not loaded";
    return r.send();
}

TEST(Outages, AnOutageIsOneMessageAndTheNextAnswerEndsIt)
{
    platform::forget_outages();
    notice_recorder notices;
    const int port = testing_support::unused_port();
    const std::string address = "127.0.0.1:" + std::to_string(port);

    // Pictures, quiet or not, and the stock number, all while nothing listens.
    fetch_async(port, true);
    fetch_async(port, false);
    EXPECT_THROW(fetch(port), platform::unreachable_error);
    fetch_async(port, true);
    EXPECT_TRUE(platform::server_in_outage("The maker's server"));
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_EQ(notices.texts()[0].rfind("The maker's server at " + address +
                                           " cannot be reached: the parts' pictures were not loaded.\n",
                                       0),
              0u)
        << notices.texts()[0];
    EXPECT_TRUE(notices.notices()[0].error_icon);

    // The server answers: the outage is over, and the next failure is a new one.
    httplib::Server server;
    server.set_socket_options([](socket_t s) { testing_support::share_held_port(s); });
    server.Get("/nextnumber", [](const httplib::Request&, httplib::Response& res) { res.set_content("42", "text/plain"); });
    ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    EXPECT_EQ(fetch(port), "42");
    EXPECT_FALSE(platform::server_in_outage("The maker's server"));
    server.stop();
    serving.join();
    EXPECT_THROW(fetch(port), platform::unreachable_error);
    ASSERT_EQ(notices.texts().size(), 2u);
    EXPECT_EQ(notices.texts()[1].rfind("The maker's server at " + address + " cannot be reached: the stock number was not loaded.", 0),
              0u)
        << notices.texts()[1];
    platform::forget_outages();
}

TEST(Outages, ServersWithoutANameKeepTheirOwnNotices)
{
    platform::forget_outages();
    notice_recorder notices;
    const int port = testing_support::unused_port();
    HttpRequest r("127.0.0.1", "/x", true);
    r.port = port;
    try {
        r.send();
        ADD_FAILURE() << "sent";
    } catch (const platform::unreachable_error&) {
        ADD_FAILURE() << "an outage of a server without a name";
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(platform::server_in_outage(""));
    EXPECT_TRUE(notices.texts().empty());
}

}

namespace {

// Work of a press on a thread of its own: a failure after an outage began in
// it, its notice raised where it was met.
std::string press_meets(bool outage_first, const std::string& failure)
{
    platform::press_scope press;
    if (outage_first)
        platform::server_unreachable("eBay", "127.0.0.1:9", "the MPN data were not loaded", "It is out of service.");
    platform::show_message(failure);
    platform::show_message(failure);   // a second time: said once
    return press.take();
}

}

// A notice the work of a press raises once an outage began in it joins the
// outage's held notice: the press ends in one word. Before any outage, and
// as a notification, it goes out as raised.
TEST(Outages, ANoticeBesideAnOutageTheWorkBeganJoinsItsWord)
{
    platform::forget_outages();
    {
        notice_recorder notices;
        const std::string held =
            std::async(std::launch::async, press_meets, true, "Failed to load MPN database: refused.").get();
        EXPECT_TRUE(notices.texts().empty()) << notices.texts().front();
        EXPECT_EQ(held.rfind("eBay at 127.0.0.1:9 cannot be reached: the MPN data were not loaded.", 0), 0u) << held;
        EXPECT_EQ(held.find("Failed to load MPN database: refused."), held.rfind("Failed to load MPN database: refused."));
        EXPECT_NE(held.find("\n\nFailed to load MPN database: refused."), std::string::npos) << held;
    }
    platform::forget_outages();
    {
        notice_recorder notices;
        const std::string held = std::async(std::launch::async, press_meets, false, "Refused.").get();
        EXPECT_TRUE(held.empty()) << held;
        EXPECT_EQ(notices.texts().size(), 2u);
    }
    platform::forget_outages();
}
