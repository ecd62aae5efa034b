/*
 * Checks that an installed transfer set delivers a request's reply on one of its own threads. It
 * also checks that once the set is ended, a newly sent request fails inside send_async on the
 * sender's thread with the stopped error, and that its completion handler never runs.
 */
#include "platform/httprequest.h"
#include "platform/httptransfers.h"
#include "support/deadline.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

// The set a test owns, installed for the test's length.
struct installed_set {
    platform::http_transfers set;
    // Installing in the constructor and installing nullptr in the destructor ties the global
    // registration to this object's lifetime, so a later test never finds a pointer to a destroyed
    // set.
    installed_set() { platform::http_transfers::install(&set); }
    ~installed_set() { platform::http_transfers::install(nullptr); }
};

}

// A set runs requests on its own threads, and once ended lets none wait:
// a request sent later fails at once, as stopped, on its sender's thread.
TEST(HttpTransfers, AnEndedSetFailsALaterRequestAsStoppedAtOnce)
{
    testing_support::loopback_server srv;
    srv.http().Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("a", "text/plain"); });
    const int port = srv.start();
    installed_set owner;

    std::promise<std::thread::id> answered;
    auto* first = new HttpRequest("127.0.0.1", "/a", true);
    first->port = port;
    first->send_async([&](HttpRequest*, const std::string& reply) {
        EXPECT_EQ(reply, "a");
        answered.set_value(std::this_thread::get_id());
    });
    auto delivered = answered.get_future();
    ASSERT_EQ(delivered.wait_for(testing_support::fault_deadline), std::future_status::ready);
    // A reply arriving on the test's own thread would mean the request ran synchronously rather
    // than on the set's threads.
    EXPECT_NE(delivered.get(), std::this_thread::get_id());
    EXPECT_TRUE(owner.set.wait_idle(testing_support::fault_deadline));

    owner.set.end();
    EXPECT_TRUE(owner.set.stopped());
    bool completed = false;
    std::string failure;
    std::thread::id failed_on;
    auto* later = new HttpRequest("127.0.0.1", "/a", true);
    later->port = port;
    later->send_async([&](HttpRequest*, const std::string&) { completed = true; },
                      [&](HttpRequest*, const std::string& error) {
                          failure = error;
                          failed_on = std::this_thread::get_id();
                      });
    // These checks run right after send_async returns, with no waiting. That only works because
    // the failure is expected to be reported synchronously, before send_async returns.
    EXPECT_FALSE(completed);
    EXPECT_EQ(failure, platform::transfer_stopped().what());
    EXPECT_EQ(failed_on, std::this_thread::get_id());
    // A zero timeout still succeeds because the refused request never became a transfer the set
    // has to wait for.
    EXPECT_TRUE(owner.set.wait_idle(std::chrono::milliseconds(0)));
}
